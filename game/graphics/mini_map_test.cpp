#include "game/graphics/mini_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using testing::Tank;

// A 1000 x 500 map in a 200 x 200 mini map: scale 0.2, the image at
// (0, 50)-(200, 150). The watched tank (team 0) stands at (502.5, 252.5),
// where no scaled edge falls on a whole pixel.
struct Battle {
  Battle() {
    world.players = {Tank(0, 0, 502.5, 252.5), Tank(1, 0, 100, 100), Tank(2, 1, 900, 400), Tank(3, 0, 800, 60)};
    world.players[3].life = kDead;
    world.ownPlayerId = world.watchedPlayerId = 0;
  }
  MiniMapOverlay Overlay(SessionState state = SessionState::kRunning) const {
    return MakeMiniMapOverlay(world, state, fit);
  }
  World world;
  MapImageFit fit = FitMapImage(200, 200, 1000, 500);
};

TEST(MiniMapOverlay, ViewFrameAndTheTeamsLivingIdsInARunningBattleAndItsResult) {
  Battle b;
  ASSERT_EQ(b.fit.rect, (Rect{0, 50, 200, 150}));
  for (SessionState state : {SessionState::kRunning, SessionState::kGameResult}) {
    const MiniMapOverlay o = b.Overlay(state);
    // 480 x 360 around the tank, scaled by 0.2 and moved down by 50.
    EXPECT_EQ(o.viewFrame, (Rect{52, 64, 148, 136}));
    EXPECT_FALSE(o.scopeFrame.has_value());
    // Team 0 alive: the watched tank and player 1, not the opponent nor the dead.
    EXPECT_THAT(o.labels, ElementsAre(Field(&MiniMapLabel::text, "00"), Field(&MiniMapLabel::text, "01")));
    EXPECT_EQ(o.labels[0].x, 100);
    EXPECT_EQ(o.labels[0].top, 92);
    EXPECT_EQ(o.labels[1].x, 20);
    EXPECT_EQ(o.labels[1].top, 62);
  }
}

TEST(MiniMapOverlay, OnlyTheMapOutsideABattleOrWithoutAWatchedPlayer) {
  Battle b;
  for (SessionState state : {SessionState::kIdle, SessionState::kInRoom, SessionState::kCountDown}) {
    const MiniMapOverlay o = b.Overlay(state);
    EXPECT_FALSE(o.viewFrame || o.scopeFrame || !o.labels.empty()) << int(state);
  }
  b.world.watchedPlayerId = 9;
  EXPECT_FALSE(b.Overlay().viewFrame.has_value());
}

TEST(MiniMapOverlay, TheScopeFrameLiesInTheBarrelsDirection) {
  Battle b;
  Player& p = b.world.players[0];
  p.sniperMode = 1;
  p.scopeDistance = 300;
  p.barrelAngle = 90;  // the body points right, the barrel up
  // Aim point (502.5, -47.5): 240 x 180 around it, scaled and moved.
  EXPECT_EQ(b.Overlay().scopeFrame, (Rect{76, 23, 124, 59}));
  p.bodyAngle = 180;  // barrel down
  EXPECT_EQ(b.Overlay().scopeFrame, (Rect{76, 142, 124, 178}));
}

TEST(MiniMapOverlay, PositionsFromAHostFarOutsideStayInRange) {
  Battle b;
  b.world.players[0].x = 1e300;
  b.world.players[0].y = -1e300;
  b.world.players[0].sniperMode = 1;
  const MiniMapOverlay o = b.Overlay();
  ASSERT_TRUE(o.viewFrame && o.scopeFrame);
  EXPECT_GE(o.viewFrame->left, 0);
  EXPECT_LE(o.viewFrame->top, 0);
  EXPECT_EQ(o.labels[0].x, 1'000'000'000);
}

}  // namespace
}  // namespace bkm
