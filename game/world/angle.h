// Whole-degree angles to directions. An angle of d degrees is d times
// 0.017453292522222223 radians (pi taken as 3.141592654, over 180), and its
// cosine and sine are extended-precision values.
#pragma once

#include <cmath>

namespace bkm {

constexpr double kRadiansPerDegree = 0.017453292522222223;

struct Direction {
  long double cos, sin;
};

// 0 to 360 degrees (a spread pellet may fly at 360), from a table of
// constants; other angles, which the game does not make, from the C library.
inline Direction DirectionOf(int degrees) {
  static constexpr Direction kTable[361] = {
#include "game/world/direction_table.inc"
  };
  if (degrees >= 0 && degrees <= 360) return kTable[degrees];
  long double radians = static_cast<long double>(degrees) * kRadiansPerDegree;
  return {std::cos(radians), std::sin(radians)};
}

}  // namespace bkm
