#include "game/world/angle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bkm {
namespace {

TEST(DirectionOf, TableHoldsTheExtendedCosineAndSineOfEveryWholeDegree) {
  const long double kTwoUnits = std::ldexp(1.0L, -63);
  for (int d = 0; d <= 360; ++d) {
    long double radians = static_cast<long double>(d) * kRadiansPerDegree;
    Direction t = DirectionOf(d);
    // Within two units in the last place of the 64-bit significand.
    EXPECT_LE(std::fabs(t.cos - std::cos(radians)), kTwoUnits) << d;
    EXPECT_LE(std::fabs(t.sin - std::sin(radians)), kTwoUnits) << d;
  }
  // The factor is not exactly pi / 180: a quarter turn leaves a trace of x.
  EXPECT_LT(DirectionOf(90).cos, -2e-10L);
  EXPECT_GT(DirectionOf(90).cos, -2.1e-10L);
  // Angles outside the table are worked out.
  EXPECT_LE(std::fabs(DirectionOf(-90).cos - DirectionOf(90).cos), kTwoUnits);
  EXPECT_LE(std::fabs(DirectionOf(-90).sin + DirectionOf(90).sin), kTwoUnits);
}

}  // namespace
}  // namespace bkm
