// The three collision tests: a box against the map (object test), a moving
// shell against the other shells (shell test) and a box against the living
// tanks (tank test). Each combines a rectangle overlap with a sweep of the
// straight path from the old to the new centre, so that a fast shell cannot
// jump over a thin wall.
#pragma once

#include <cstdint>
#include <vector>

#include "common/map_file.h"
#include "game/base/game_setting.h"
#include "game/world/records.h"
#include "game/world/shot_table.h"

namespace bkm {

// Integer rectangle, right and bottom exclusive.
struct Box {
  int32_t left, top, right, bottom;
};

// A whole-pixel map point (a truncated centre, a corner).
struct PixelPoint {
  int32_t x, y;
};

// A centre in map pixels.
struct Position {
  double x, y;
};

constexpr int kTankBoxSize = 2 * kTankHalfSize;  // 30: moving and spawning

// The w x h box centred on `centre`: edges truncated towards zero, worked
// out in 64 bits and clamped into 32; `beyond32Bits`, when given, says
// whether an edge had to be clamped (such a box lies outside every map).
Box BoxAt(Position centre, int w, int h, bool* beyond32Bits = nullptr);
// The 24 x 24 square in which a tank is hit and blocks other tanks.
Box TankHitBox(Position centre);
// Truncated towards zero and clamped into 32 bits (NaN gives 0).
PixelPoint Truncated(Position p);

// Boxes that only touch do not overlap.
bool Overlap(const Box& a, const Box& b);
// Whether segments AB and CD meet; touching counts.
bool SegmentsCross(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d);
// Whether segment AB meets either diagonal of `box`.
bool SweepHitsBox(PixelPoint a, PixelPoint b, const Box& box);

// A w x h box moving from `from` to `to`: what every test checks.
struct Sweep {
  Sweep(Position to, Position from, int w, int h);
  // Overlaps `box` at its new place, or its path crosses it.
  bool Hits(const Box& box) const;

  bool beyond32Bits = false;  // an edge of `box` was clamped
  Box box;
  PixelPoint head, tail;  // truncated new and old centres
  Box hull;          // closed bounds of box and path, for a quick reject
};

constexpr int32_t kNothingHit = -1;
constexpr int32_t kOutsideMap = -2;
constexpr uint16_t kNoHit = 65535;

// The rectangle of a live object.
Box ObjectBox(const MapObject& object);
// Whether `box` reaches outside the map's width and height.
bool LeavesMap(const MapData& map, const Box& box);
// The same for the box at the sweep's new centre, which may lie beyond 32 bits.
bool LeavesMap(const MapData& map, const Sweep& sweep);

// Whether a live object in its present state stops a tank, or in shell mode a
// shell: hollows stop only tanks, destroyed obstacles and bases without a team
// stop nothing.
bool Blocks(const MapObject& object, bool shellMode);

// Index of the first blocking live object that the sweep hits, kNothingHit,
// or kOutsideMap when the box at the new centre leaves the map. In shell mode
// hollows let the box pass.
int32_t ObjectTest(const MapData& map, const Sweep& sweep, bool shellMode);

// The first flying slot of another owner that the sweep hits, or kNoHit.
uint16_t ShellTest(const ShotTable& shots, const Sweep& sweep, uint16_t owner);

// List index of the first living tank other than `excluded` whose hit box the
// sweep hits, or kNoHit.
uint16_t TankTest(const std::vector<Player>& players, const Sweep& sweep, uint16_t excluded);

}  // namespace bkm
