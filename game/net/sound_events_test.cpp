// Which effect a sound event plays, how far it carries and who hears it.
#include "game/net/sound_events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/session/testing/recording_ports.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;

TEST(HearingOf, FollowsTheEffectTable) {
  struct Case {
    uint8_t category, variant, loud;
    std::optional<int> effect;
    int32_t width, height;
  };
  const Case cases[] = {
      {0, 0, 0, 2, 480, 360},  {0, 1, 0, {}, 0, 0},     {0, 2, 1, 2, 480, 360},  {0, 3, 0, {}, 0, 0},
      {1, 0, 0, 3, 240, 180},  {1, 1, 0, 4, 240, 180},  {1, 9, 0, 4, 240, 180},  {2, 0, 0, 5, 480, 360},
      {2, 1, 0, 6, 960, 720},  {2, 2, 0, 7, 384, 288},  {2, 3, 0, {}, 0, 0},     {3, 0, 0, 8, 480, 360},
      {3, 0, 1, 9, 480, 360},  {3, 1, 0, 10, 480, 360}, {3, 1, 1, 11, 480, 360}, {3, 2, 1, 13, 480, 360},
      {3, 3, 0, 14, 480, 360}, {3, 3, 1, 15, 480, 360}, {3, 4, 0, {}, 0, 0},     {4, 0, 0, 16, 480, 360},
      {4, 1, 0, 17, 480, 360}, {4, 2, 0, 18, 1920, 1440}, {4, 3, 0, {}, 0, 0},   {5, 0, 0, {}, 0, 0},
      {255, 0, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<Hearing> h = HearingOf({c.category, c.variant, c.loud, 0, 0, 0}, 480, 360);
    SCOPED_TRACE(::testing::Message() << int{c.category} << "/" << int{c.variant} << "/" << int{c.loud});
    ASSERT_EQ(h.has_value(), c.effect.has_value());
    if (!h) continue;
    EXPECT_EQ(h->effect, *c.effect);
    EXPECT_EQ(h->width, c.width);
    EXPECT_EQ(h->height, c.height);
  }
}

TEST(Hears, LeftAndTopInclusiveRightAndBottomExclusiveHalvesRoundedDown) {
  const Hearing h{5, 5, 3};  // halves 2 and 1
  const SoundEvent e{2, 0, 0, 0, -10, 20};
  EXPECT_TRUE(Hears(h, e, -12, 19));
  EXPECT_TRUE(Hears(h, e, -8, 21));
  EXPECT_FALSE(Hears(h, e, -13, 20));
  EXPECT_FALSE(Hears(h, e, -7, 20));
  EXPECT_FALSE(Hears(h, e, -10, 22));
  EXPECT_FALSE(Hears(h, e, -10, 18));
  // Points at the edges of the 32-bit range neither overflow nor wrap.
  EXPECT_FALSE(Hears({18, 1920, 1440}, {4, 2, 0, 0, INT32_MAX, INT32_MIN}, 0, 0));
  EXPECT_TRUE(Hears({18, 1920, 1440}, {4, 2, 0, 0, INT32_MAX, 0}, INT32_MAX - 5, 0));
}

TEST(PlaySoundEvent, TheOwnTankListensUnlessItIsOutOfARunningBattle) {
  World world;
  world.players = {testing::Tank(0, 0, 100, 100), testing::Tank(1, 1, 2000, 2000)};
  world.ownPlayerId = 0;
  world.watchedPlayerId = 1;
  testing::RecordingSessionPorts sound;
  const SoundEvent nearOwn{2, 0, 0, 0, 110, 100}, nearWatched{2, 0, 0, 0, 2010, 2000};
  for (SessionState s : {SessionState::kInRoom, SessionState::kCountDown}) PlaySoundEvent(nearOwn, world, s, sound);
  EXPECT_TRUE(sound.effects.empty());
  PlaySoundEvent(nearOwn, world, SessionState::kRunning, sound);
  PlaySoundEvent(nearWatched, world, SessionState::kRunning, sound);
  world.players[0].life = kDead;
  PlaySoundEvent(nearOwn, world, SessionState::kRunning, sound);
  PlaySoundEvent(nearWatched, world, SessionState::kRunning, sound);
  // On the result screen the own player listens again, wherever its tank is.
  PlaySoundEvent(nearOwn, world, SessionState::kGameResult, sound);
  world.ownPlayerId = 7;
  PlaySoundEvent(nearOwn, world, SessionState::kIdle, sound);
  EXPECT_THAT(sound.effects, ElementsAre(5, 5, 5));
}

}  // namespace
}  // namespace bkm
