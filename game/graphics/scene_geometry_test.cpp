#include "game/graphics/scene_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Tank;

World TwoTanks(uint8_t ownLife) {
  World world;
  world.players = {Tank(0, 0, 100, 100), Tank(1, 1, 300, 300)};
  world.players[0].life = ownLife;
  world.ownPlayerId = 0;
  world.watchedPlayerId = 1;
  return world;
}

TEST(SceneGeometry, CameraFollowsTheOwnTankOrTheWatchedOneWhileOutOfTheBattle) {
  struct Case {
    SessionState state;
    int32_t countDown;
    uint8_t ownLife;
    int expected;  // player id, -1 for none
  };
  const Case cases[] = {
      {SessionState::kIdle, 0, kAlive, 0},         {SessionState::kRunning, 0, kAlive, 0},
      {SessionState::kRunning, 0, kDestroyed, 1},  {SessionState::kRunning, 0, kDead, 1},
      {SessionState::kGameResult, 0, kDead, 0},    {SessionState::kInRoom, 0, kAlive, -1},
      {SessionState::kCountDown, 0, kAlive, -1},
  };
  for (const Case& c : cases) {
    const World world = TwoTanks(c.ownLife);
    const Player* camera = CameraPlayer(world, {c.state, c.countDown});
    EXPECT_EQ(camera ? camera->id : -1, c.expected) << int(c.state) << " life " << int(c.ownLife);
  }
  World stranger = TwoTanks(kAlive);
  stranger.ownPlayerId = 7;
  EXPECT_EQ(CameraPlayer(stranger, {SessionState::kRunning, 0}), nullptr);
  World lostWatch = TwoTanks(kDead);
  lostWatch.watchedPlayerId = 9;
  EXPECT_EQ(CameraPlayer(lostWatch, {SessionState::kRunning, 0}), nullptr);

  EXPECT_TRUE(ShowsCountDown({SessionState::kCountDown, 3}));
  EXPECT_FALSE(ShowsCountDown({SessionState::kCountDown, 0}));
  EXPECT_FALSE(ShowsCountDown({SessionState::kRunning, 3}));
}

TEST(SceneGeometry, NormalViewCentresTheCameraTank) {
  EXPECT_EQ(NormalViewArea(500.7, 300.2, 480, 360), (Rect{260, 120, 740, 480}));
  EXPECT_EQ(NormalViewArea(10.5, 5.5, 480, 360), (Rect{-229, -174, 251, 186}));
}

// Winding-rule membership of a point in a convex or star polygon.
bool Inside(const std::array<Point, 5>& poly, double x, double y) {
  int winding = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point a = poly[i], b = poly[(i + 1) % poly.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y && b.y > y && cross > 0) ++winding;
    if (a.y > y && b.y <= y && cross < 0) --winding;
  }
  return winding != 0;
}

TEST(SceneGeometry, VisionConeShowsAheadOfTheBarrelAndHidesBehindIt) {
  for (int32_t aim : {0, 90, 225, 359, 400}) {
    const VisionCone cone = MakeVisionCone(aim, 480, 360);
    const auto at = [&](int32_t offset, double distance) {
      const double r = (aim + offset) * 3.141592654 / 180;
      return std::pair{240 + distance * std::cos(r), 180 - distance * std::sin(r)};
    };
    for (auto [offset, visible] : {std::pair{0, true}, {45, true}, {-45, true}, {90, false}, {-90, false},
                                   {180, false}, {160, false}}) {
      const auto [x, y] = at(offset, 100);
      EXPECT_EQ(Inside(cone.visible, x, y), visible) << "aim " << aim << " offset " << offset;
      EXPECT_EQ(Inside(cone.hidden, x, y), !visible) << "aim " << aim << " offset " << offset;
    }
  }
  // The apex lies 22 pixels behind the centre along the barrel.
  EXPECT_EQ(MakeVisionCone(0, 480, 360).visible[0], (Point{218, 180}));
  EXPECT_EQ(MakeVisionCone(90, 480, 360).visible[0], (Point{240, 202}));
}

TEST(SceneGeometry, SniperScopeShowsTheQuarterViewAroundTheAimPoint) {
  const SniperView v = MakeSniperView(1000, 800, 0, 300, 480, 360);
  EXPECT_EQ(v.area, (Rect{1180, 710, 1420, 890}));  // 240 x 180 around (1300, 800)
  EXPECT_EQ(v.clip, (Rect{120, 90, 360, 270}));
  const LineOfFire line = MakeLineOfFire(v, 0, 480, 360);
  EXPECT_EQ(line.to, (Point{120, 90}));     // the aim point is the middle of the scope
  EXPECT_EQ(line.from, (Point{-480, 90}));  // 600 pixels back, leftwards

  const SniperView up = MakeSniperView(1000, 800, 90, 400, 480, 360);
  // cos 90 degrees with the game's pi is a hair below 0, and positions truncate.
  EXPECT_EQ(up.area, (Rect{879, 310, 1119, 490}));
  EXPECT_EQ(MakeLineOfFire(up, 90, 480, 360).from, (Point{121, 690}));
}

TEST(SceneGeometry, TankAndShellRectangles) {
  Player p = Tank(0, 0, -0.5, 20.9);
  EXPECT_EQ(TankTestRect(p), (Rect{-15, 5, 15, 35}));
  EXPECT_EQ(TankCentre(p, {-100, 10, 380, 370}), (Point{100, 10}));
  Shot s{};
  s.x = 50.9;
  s.y = 40;
  s.width = 5;
  s.height = 8;
  EXPECT_EQ(ShotRect(s), (Rect{48, 36, 53, 44}));
}

// Records from a host or a file may hold anything: the arithmetic stays
// defined (the sanitizers of the native build watch it) and shows nothing odd.
TEST(SceneGeometry, HostileCoordinatesStayDefinedAndOutOfView) {
  const Rect area = NormalViewArea(500, 500, 480, 360);
  for (double v : {std::nan(""), 1e300, -1e300, 3e9, -3e9}) {
    Player p = Tank(1, 0, v, v);
    EXPECT_FALSE(Intersects(TankTestRect(p), area)) << v;
    Shot s{};
    s.x = s.y = v;
    s.width = s.height = 255;
    EXPECT_FALSE(Intersects(ShotRect(s), area)) << v;
    const Rect far = NormalViewArea(v, v, 480, 360);
    EXPECT_EQ(far.Width(), 480);
    MakeSniperView(v, v, 0, 1200, 480, 360);
  }
}

}  // namespace
}  // namespace bkm
