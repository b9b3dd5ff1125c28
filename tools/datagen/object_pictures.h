// The object pictures "PIC\%d.bmp": 0 to 3 have the meanings the game gives
// them; the rest are the pieces map makers build battlefields from.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

// Numbers of the object pictures. Tiles repeat seamlessly; the others are
// drawn once, centred in their object.
enum ObjectPicture : int {
  kFloor = 0,         // 128 × 128 tile, dry earth
  kSurroundings = 1,  // 64 × 64 tile, deep water around the map
  kShell = 2,         // 5 × 5
  kSniperShell = 3,   // 10 × 10
  kBrickWall = 4,     // 32 × 32 tile, obstacle
  kConcrete = 5,      // 32 × 32 tile, obstacle
  kRock = 6,          // 48 × 48, obstacle
  kCrate = 7,         // 32 × 32, destructible obstacle
  kBarrel = 8,        // 32 × 32, destructible obstacle
  kTeamBase = 9,      // 64 × 64, team base
  kTeamArea = 10,     // 32 × 32 tile, team area (shown by the editor only)
  kSand = 11,         // 32 × 32 tile, terrain
  kPaving = 12,       // 32 × 32 tile, terrain
  kGrass = 13,        // 32 × 32 tile, terrain
  kShallowWater = 14, // 32 × 32 tile, hollow
  kCrater = 15,       // 64 × 64, hollow
  kBush = 16,         // 32 × 32, background in front of the tanks
  kTree = 17,         // 64 × 64, background in front of the tanks
  kSandbags = 18,     // 32 × 32 tile, obstacle
  kRubble = 19,       // 32 × 32, background behind the tanks
  kObjectPictureCount
};

struct NamedPicture {
  std::string name;
  Canvas canvas;
};

// All object pictures in number order.
std::vector<NamedPicture> MakeObjectPictures();

}  // namespace bkm::datagen
