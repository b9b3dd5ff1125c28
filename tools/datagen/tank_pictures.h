// The tank types "PIC\body_%d.bmp" and "PIC\barrel_%d.bmp": seen from above,
// facing +x, in light greys so that the team colour AND-ed over them shows
// clearly. The barrel picture holds the turret and gun and turns about its
// centre, where the game writes the player's number.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

constexpr int kBodySize = 32;
constexpr int kBarrelSize = 44;

struct TankType {
  std::string name;
  Canvas body;    // kBodySize square
  Canvas barrel;  // kBarrelSize square
};

std::vector<TankType> MakeTankTypes();

}  // namespace bkm::datagen
