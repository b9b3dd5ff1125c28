// Whole-degree angles to directions. The factor is pi taken as 3.141592654
// over 180, and cosine and sine are taken in extended precision, so that host
// positions come out the same on every build of the game.
#pragma once

#include <cmath>

namespace bkm {

constexpr double kRadiansPerDegree = 0.017453292522222223;

inline long double CosDegrees(int degrees) {
  return std::cos(static_cast<long double>(degrees) * kRadiansPerDegree);
}
inline long double SinDegrees(int degrees) {
  return std::sin(static_cast<long double>(degrees) * kRadiansPerDegree);
}

}  // namespace bkm
