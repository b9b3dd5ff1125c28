#include "game/world/collision.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Map;
using testing::Object;
using testing::Tank;

Sweep Still(double x, double y, int size = kTankBoxSize) { return Sweep({x, y}, {x, y}, size, size); }

TEST(BoxAt, TruncatesTowardsZeroAroundTheIntegerHalf) {
  Box b = BoxAt({100.9, 50.2}, 5, 5);
  EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}),
            (std::vector<int32_t>{98, 48, 103, 53}));
  // Near the left edge truncation rounds up, not down: -0.5 becomes 0.
  EXPECT_EQ(BoxAt({1.5, 1.5}, 5, 5).left, 0);
  Box hit = TankHitBox({100.5, 100.5});
  EXPECT_EQ((std::vector<int32_t>{hit.left, hit.top, hit.right, hit.bottom}),
            (std::vector<int32_t>{88, 88, 112, 112}));
}

// A map's width, height and objects are taken as a file or a host gives them,
// anywhere in 32 bits, and a tank may be placed or pushed to their edges.
TEST(BoxAt, EdgesBeyond32BitsAreClampedAndSuchABoxLeavesEveryMap) {
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  struct Case {
    Position centre;
    int size;
    Box box;
  } cases[] = {
      {{2147483639.0, 100.0}, 30, {2147483624, 85, kMax, 115}},
      {{-2147483640.0, -2147483640.0}, 30, {kMin, kMin, -2147483625, -2147483625}},
      {{1e300, -1e300}, 30, {kMax, kMin, kMax, kMin}},
      {{std::nan(""), 0.5}, 24, {0, -11, 24, 13}},
  };
  for (const Case& c : cases) {
    const Box b = BoxAt(c.centre, c.size, c.size);
    EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}),
              (std::vector<int32_t>{c.box.left, c.box.top, c.box.right, c.box.bottom}))
        << c.centre.x << "," << c.centre.y;
    const Box hit = TankHitBox(c.centre);
    EXPECT_LE(hit.left, hit.right);
  }
  EXPECT_EQ(Truncated({1e300, -1e300}).x, kMax);
  EXPECT_EQ(Truncated({1e300, -1e300}).y, kMin);
  EXPECT_EQ(Truncated({-2147483648.9, 2147483647.9}).x, kMin);
  EXPECT_EQ(Truncated({-2147483648.9, 2147483647.9}).y, kMax);

  // The widest map: a box reaching past its right edge leaves it, though
  // the edge it reaches cannot be written in 32 bits.
  const MapData wide = Map(kMax, kMax);
  EXPECT_EQ(ObjectTest(wide, Still(2147483639.0, 1000), false), kOutsideMap);
  EXPECT_EQ(ObjectTest(wide, Still(1000, 2147483632.9), false), kNothingHit);
  EXPECT_EQ(ObjectTest(wide, Still(1000, 2147483633.0), false), kOutsideMap);
  EXPECT_EQ(ObjectTest(wide, Still(std::nan(""), 1000), false), kOutsideMap);
  EXPECT_EQ(ObjectTest(wide, Still(1e300, 1000), false), kOutsideMap);
}

TEST(Overlap, TouchingBoxesDoNotOverlap) {
  Box a{0, 0, 10, 10};
  EXPECT_FALSE(Overlap(a, {10, 0, 20, 10}));
  EXPECT_FALSE(Overlap(a, {0, 10, 10, 20}));
  EXPECT_FALSE(Overlap(a, {-10, -10, 0, 0}));
  EXPECT_TRUE(Overlap(a, {9, 9, 20, 20}));
  EXPECT_TRUE(Overlap(a, {2, 2, 3, 3}));  // inside
}

TEST(SegmentsCross, Cases) {
  struct Case {
    PixelPoint a, b, c, d;
    bool meet;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},     // an X
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true},        // touching at an end
      {{0, 0}, {10, 0}, {11, -5}, {11, 5}, false},    // beyond B on the x axis
      {{10, 0}, {0, 0}, {-1, -5}, {-1, 5}, false},    // A right of B: beyond B
      {{0, 0}, {10, 0}, {3, 1}, {7, 5}, false},       // both above the line
      {{0, 0}, {10, 10}, {0, 1}, {9, 10}, false},     // parallel
      {{0, 0}, {10, 0}, {12, 0}, {20, 0}, false},     // collinear, apart
      {{0, 0}, {10, 0}, {8, 0}, {20, 0}, true},       // collinear, overlapping
      {{3, 3}, {3, 3}, {0, 0}, {6, 6}, true},         // a point on the segment
      {{3, 4}, {3, 4}, {0, 0}, {6, 6}, false},        // a point beside it
      // Coordinates that overflow the product of the two 64-bit cross terms.
      {{-2000000000, 0}, {2000000000, 1}, {0, -2000000000}, {1, 2000000000}, true},
      {{-2000000000, 0}, {2000000000, 10}, {0, 8}, {1000000000, 2000000000}, false},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(SegmentsCross(t.a, t.b, t.c, t.d), t.meet)
        << "(" << t.a.x << "," << t.a.y << ")-(" << t.b.x << "," << t.b.y << ") vs (" << t.c.x << ","
        << t.c.y << ")-(" << t.d.x << "," << t.d.y << ")";
    EXPECT_EQ(SegmentsCross(t.c, t.d, t.a, t.b), t.meet);
  }
}

TEST(SweepHitsBox, AnyPathThroughTheBoxCrossesADiagonal) {
  Box wall{110, 0, 115, 300};
  EXPECT_TRUE(SweepHitsBox({128, 150}, {100, 150}, wall));
  EXPECT_TRUE(SweepHitsBox({112, 10}, {112, 290}, wall));   // along the wall
  EXPECT_FALSE(SweepHitsBox({108, 10}, {100, 290}, wall));  // beside it
}

TEST(ObjectTest, BoxesTouchingAnObstacleOrTheMapEdgeAreFree) {
  MapData map = Map(400, 300, {Object(ObjectKind::kObstacle, 200, 0, 210, 300)});
  EXPECT_EQ(ObjectTest(map, Still(185.5, 150.5), false), kNothingHit);  // box right 200
  EXPECT_EQ(ObjectTest(map, Still(186.5, 150.5), false), 0);           // one pixel more
  EXPECT_EQ(ObjectTest(map, Still(385.5, 150.5), false), kNothingHit);  // right = map width
  EXPECT_EQ(ObjectTest(map, Still(386.5, 150.5), false), kOutsideMap);
  EXPECT_EQ(ObjectTest(map, Still(15.5, 15.5), false), kNothingHit);
  EXPECT_EQ(ObjectTest(map, Still(14.0, 100.0), false), kOutsideMap);   // left -1
  EXPECT_EQ(ObjectTest(map, Still(100.5, 285.5), false), kNothingHit);
  EXPECT_EQ(ObjectTest(map, Still(100.5, 286.5), false), kOutsideMap);
}

TEST(ObjectTest, WhichKindsBlockTanksAndShells) {
  struct Case {
    MapObject object;
    bool blocksTank, blocksShell;
  } cases[] = {
      {Object(ObjectKind::kObstacle, 40, 40, 60, 60), true, true},
      {Object(ObjectKind::kDestructible, 40, 40, 60, 60, 3), true, true},
      {Object(ObjectKind::kDestructible, 40, 40, 60, 60, 0), false, false},
      {Object(ObjectKind::kHollow, 40, 40, 60, 60), true, false},
      {Object(ObjectKind::kTerrain, 40, 40, 60, 60), false, false},
      {Object(ObjectKind::kBackground, 40, 40, 60, 60), false, false},
      {Object(ObjectKind::kTeamArea, 40, 40, 60, 60, 0, 1), false, false},
      {Object(ObjectKind::kTeamBase, 40, 40, 60, 60, 5, 1), true, true},
      {Object(ObjectKind::kTeamBase, 40, 40, 60, 60, 5, kNoTeam), false, false},
      {Object(ObjectKind::kTeamBase, 40, 40, 60, 60, 0, 1), false, false},
      {Object(static_cast<ObjectKind>(9), 40, 40, 60, 60), true, true},
  };
  for (const Case& c : cases) {
    MapData map = Map(200, 200, {c.object});
    SCOPED_TRACE("kind " + std::to_string(c.object.kind) + " hp " + std::to_string(c.object.hp));
    EXPECT_EQ(ObjectTest(map, Still(50, 50), false) == 0, c.blocksTank);
    EXPECT_EQ(ObjectTest(map, Still(50, 50, 5), true) == 0, c.blocksShell);
  }
}

TEST(ObjectTest, AFastShellCannotJumpAThinWall) {
  // A sniper shell at Speed 7 moves 28 pixels: its 10 x 10 box is at 95-105
  // before the step and at 123-133 after it, both clear of the wall at 110-115.
  MapData map = Map(400, 300, {Object(ObjectKind::kObstacle, 110, 100, 115, 200)});
  EXPECT_EQ(ObjectTest(map, Still(100.5, 150.5, 10), true), kNothingHit);
  EXPECT_EQ(ObjectTest(map, Still(128.5, 150.5, 10), true), kNothingHit);
  EXPECT_EQ(ObjectTest(map, Sweep({128.5, 150.5}, {100.5, 150.5}, 10, 10), true), 0);
}

TEST(ObjectTest, TheFirstBlockingObjectInMapOrderIsReported) {
  MapData map = Map(400, 300, {Object(ObjectKind::kTerrain, 0, 0, 400, 300),
                               Object(ObjectKind::kDestructible, 120, 100, 125, 200, 0),
                               Object(ObjectKind::kDestructible, 130, 100, 135, 200, 2),
                               Object(ObjectKind::kObstacle, 110, 100, 115, 200)});
  EXPECT_EQ(ObjectTest(map, Sweep({140.5, 150.5}, {100.5, 150.5}, 5, 5), true), 2);
}

TEST(TankTest, AMovingBoxMeetsTheOthersHitBoxOnlyAmongTheLiving) {
  std::vector<Player> players = {Tank(0, 0, 100.5, 100.5), Tank(1, 1, 200.5, 100.5),
                                 Tank(2, 2, 300.5, 100.5)};
  players[2].life = kDestroyed;
  // Tank 1's hit box is 188-212: a 30 x 30 box is blocked when its right edge
  // passes 188, not when it meets the 30 x 30 box at 185.
  EXPECT_EQ(TankTest(players, Still(173.5, 100.5), 0), kNoHit);  // box 158-188
  EXPECT_EQ(TankTest(players, Still(174.5, 100.5), 0), 1);
  EXPECT_EQ(TankTest(players, Still(200.5, 100.5), 1), kNoHit);  // itself excluded
  EXPECT_EQ(TankTest(players, Still(300.5, 100.5), 0), kNoHit);  // destroyed tanks block nothing
  // A shell passing through tank 1 between two positions is caught by the sweep.
  EXPECT_EQ(TankTest(players, Sweep({225.5, 100.5}, {175.5, 100.5}, 5, 5), 0), 1);
}

TEST(ShellTest, MeetsOnlyFlyingShellsOfOtherOwners) {
  ShotTable shots;
  ASSERT_TRUE(AllocateShotTable(shots, 4));
  auto fly = [&](int slot, uint16_t owner, double x) {
    shots.slots[slot].owner = owner;
    shots.slots[slot].state = kShotFlying;
    shots.slots[slot].x = x;
    shots.slots[slot].y = 50.5;
  };
  fly(0, 1, 100.5);  // the same owner
  fly(1, 2, 100.5);
  fly(2, 2, 90.5);
  Sweep through({102.5, 50.5}, {80.5, 50.5}, 5, 5);
  EXPECT_EQ(ShellTest(shots, through, 1), 1);
  EXPECT_EQ(ShellTest(shots, through, 2), 0);
  shots.slots[1].state = 1;  // treated like free
  EXPECT_EQ(ShellTest(shots, through, 1), 2);
  EXPECT_EQ(ShellTest(ShotTable{}, through, 1), kNoHit);
}

}  // namespace
}  // namespace bkm
