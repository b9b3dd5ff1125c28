// Whole-degree angles to directions. The factor is pi taken as 3.141592654
// over 180, and cosine and sine are taken in extended precision, so that host
// positions come out the same on every build of the game.
#pragma once

#include <array>
#include <cmath>

namespace bkm {

constexpr double kRadiansPerDegree = 0.017453292522222223;

struct Direction {
  long double cos, sin;
};

inline Direction ComputeDirection(int degrees) {
  long double radians = static_cast<long double>(degrees) * kRadiansPerDegree;
  return {std::cos(radians), std::sin(radians)};
}

// Every tank and shell needs one each tick; angles are 0-359 (a spread pellet
// may fly at 360), so those are worked out once.
inline Direction DirectionOf(int degrees) {
  static const std::array<Direction, 361> table = [] {
    std::array<Direction, 361> t;
    for (int d = 0; d <= 360; ++d) t[d] = ComputeDirection(d);
    return t;
  }();
  return degrees >= 0 && degrees <= 360 ? table[degrees] : ComputeDirection(degrees);
}

}  // namespace bkm
