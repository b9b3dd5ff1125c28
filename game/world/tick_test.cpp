/*
 * Plays small battles through RunTick and checks the players, shells, damage log and announced
 * sounds afterwards. The fixture keeps one event recorder for the whole test, so sounds add up
 * over its ticks and over the worlds it runs. Press sets a player's whole control word before each
 * tick; Run leaves it alone, so held bits go on acting. The expected distances count the tick that
 * fires a shell as its first step, taken from the tank's centre.
 */
#include "game/world/tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Battle;
using testing::Map;
using testing::Object;
using testing::RecordingEvents;
using testing::Tank;

constexpr GameSetting Setting(uint8_t speed, uint8_t noa, uint8_t rotate = 7) {
  return {kViewWidth, kViewHeight, kTankHalfSize, speed, noa, 10, rotate};
}

// Category and variant of each announced sound, in order.
std::vector<std::pair<int, int>> Sounds(const RecordingEvents& e) {
  std::vector<std::pair<int, int>> out;
  for (const SoundEvent& s : e.sounds) out.emplace_back(s.category, s.variant);
  return out;
}

int Flying(const World& w) {
  int n = 0;
  for (const Shot& s : w.shots.slots) n += s.state == kShotFlying;
  return n;
}

class TickTest : public ::testing::Test {
 protected:
  void Run(World& w, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) RunTick(w, events, hostKeys);
  }
  // The word is set anew before each tick because RunTick clears the one-shot bits; with ticks
  // above 1 this is one press per tick. Held bits stay set after the last.
  void Press(World& w, size_t player, ControlState c, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      w.players[player].controls = c;
      Run(w);
    }
  }
  RecordingEvents events;
  ControlState hostKeys = 0;
};

TEST_F(TickTest, WithoutAShotTableNothingHappens) {
  World w;
  w.map = Map(400, 300);
  w.players = {Tank(0, 0, 100.5, 100.5)};
  w.players[0].controls = control::kForward | control::kFire;
  hostKeys = control::kFire;
  Run(w);
  EXPECT_EQ(+w.players[0].x, 100.5);
  EXPECT_EQ(+w.players[0].controls, control::kForward | control::kFire);
  EXPECT_EQ(hostKeys, control::kFire);
  EXPECT_TRUE(events.sounds.empty());
}

// Three ticks run on one press: the first clears the fire bit, while the barrel bit stays. The
// host's word is cleared in the same way, though the tick does not act on it.
TEST_F(TickTest, FireActsOncePerPress) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5)});
  w.players[0].controls = control::kFire | control::kBarrelLeft;
  hostKeys = control::kFire | control::kReload | control::kShotMode | control::kForward;
  Run(w, 3);
  EXPECT_EQ(Flying(w), 1);
  EXPECT_EQ(+w.players[0].shellsUsed, 1);
  EXPECT_EQ(+w.players[0].controls, control::kBarrelLeft);  // held bits stay
  EXPECT_EQ(hostKeys, control::kForward);
  EXPECT_EQ(events.sounds, (std::vector<SoundEvent>{{2, 0, 0, 0, 100, 150}}));
  EXPECT_EQ(+w.shots.slots[0].direction, 7);  // the barrel had turned before the shot
}

TEST_F(TickTest, NoShotWhileReloadingOrWithTheMagazineEmpty) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 50.5), Tank(1, 1, 100.5, 250.5)}, Setting(7, 3));
  // Tank 0 still has 9 ticks left when it tries to fire; tank 1 has used 3 shells of 3. Neither
  // refusal makes a sound.
  w.players[0].reload = 10;
  w.players[1].shellsUsed = 3;
  w.players[0].controls = w.players[1].controls = control::kFire;
  Run(w);
  EXPECT_EQ(Flying(w), 0);
  EXPECT_TRUE(events.sounds.empty());
}

TEST_F(TickTest, AFullMagazineReloadsOnRequestAndBlocksFiringUntilDone) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5)}, Setting(7, 5));
  w.comm = 40;
  Press(w, 0, control::kReload);
  EXPECT_EQ(+w.players[0].reload, 74);  // 3000 / 40 = 75, counted down once at once
  // Asking again during a reload changes nothing: 73 more ticks bring 74 down to 1, and only one
  // start is announced.
  Press(w, 0, control::kFire | control::kReload, 73);
  EXPECT_EQ(Flying(w), 0);
  EXPECT_EQ(+w.players[0].reload, 1);
  Press(w, 0, control::kFire);  // the 75th tick completes the reload, then fires
  EXPECT_EQ(+w.players[0].reload, 0);
  EXPECT_EQ(Flying(w), 1);
  EXPECT_EQ(Sounds(events), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}}));
}

TEST_F(TickTest, ReloadLengthFollowsComm) {
  struct Case {
    int comm, ticks;
  } cases[] = {{40, 75}, {33, 90}, {500, 6}, {12, 250}, {10, 255}};  // 3000 / 10 is more than a byte
  for (const Case& c : cases) {
    World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5)});
    w.comm = static_cast<uint16_t>(c.comm);
    w.players[0].shellsUsed = 5;
    Press(w, 0, control::kReload);
    // Press has already run the first tick of the reload. The limit of 1000 ends the loop should
    // the reload never finish.
    int ticks = 1;
    while (w.players[0].shellsUsed != 0 && ticks < 1000) {
      Run(w);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << "Comm " << c.comm;
  }
}

TEST_F(TickTest, ASpreadFiresTheRestOfTheMagazineWithinTwentyTwoDegrees) {
  World w = Battle(Map(2000, 2000), {Tank(0, 0, 1000.5, 1000.5, 350), Tank(1, 1, 100.5, 100.5)},
                   Setting(7, 5));
  w.players[0].barrelAngle = 20;  // aims at 10 degrees
  w.players[0].shellsUsed = 2;
  w.random.Seed(7);
  // A second generator with the same seed repeats the world's draws, so each pellet's direction
  // can be predicted in slot order.
  Random expected(7);
  Press(w, 0, control::kFire | control::kShift);
  EXPECT_EQ(+w.players[0].shellsUsed, 5);
  ASSERT_EQ(Flying(w), 3);
  for (int slot = 0; slot < 3; ++slot) {
    const Shot& s = w.shots.slots[slot];
    int d = 10 + expected.Next() % 45 - 22;
    EXPECT_EQ(+s.direction, d < 0 ? d + 360 : d);
    EXPECT_EQ(+s.damage, 2);
    EXPECT_EQ(+s.speed, 14);
    EXPECT_EQ(+s.rangeLeft, 120 - 14);  // it already flew once
    EXPECT_EQ(+s.picture, kShellPicture);
    EXPECT_EQ(+s.owner, 0);
  }
  EXPECT_EQ(Sounds(events), (std::vector<std::pair<int, int>>{{2, 2}}));
}

TEST_F(TickTest, ASpreadStopsWhenTheTableIsFull) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5), Tank(1, 1, 100.5, 250.5)}, Setting(7, 5));
  // Two players with 5 shells each make 10 slots, of which 8 are claimed here. Firing looks at the
  // owner, so just two are open, although the magazine would allow five.
  for (int slot = 0; slot < 8; ++slot) w.shots.slots[slot].owner = 1;  // taken, not flying
  Press(w, 0, control::kFire | control::kShift);
  EXPECT_EQ(Flying(w), 2);
  EXPECT_EQ(+w.players[0].shellsUsed, 2);
}

TEST_F(TickTest, SniperShotTakesTheMagazineAndSniperModeStays) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5)}, Setting(7, 5));
  Press(w, 0, control::kShotMode);
  EXPECT_EQ(+w.players[0].sniperMode, 1);
  // Sniper mode is tested before shift, so this gives one shell and no spread: speed 4 x 7 = 28,
  // damage equal to the magazine of 5.
  Press(w, 0, control::kFire | control::kShift);
  const Shot& s = w.shots.slots[0];
  EXPECT_EQ(Flying(w), 1);
  EXPECT_EQ(+s.picture, kSniperShellPicture);
  EXPECT_EQ(+s.damage, 5);
  EXPECT_EQ(+s.speed, 28);
  EXPECT_EQ(+s.width, 10);
  EXPECT_EQ(+s.height, 10);
  EXPECT_EQ(+w.players[0].shellsUsed, 5);
  Press(w, 0, control::kReload);
  Press(w, 0, 0, 80);
  EXPECT_EQ(+w.players[0].shellsUsed, 0);
  EXPECT_EQ(+w.players[0].sniperMode, 1);
  EXPECT_EQ(Sounds(events), (std::vector<std::pair<int, int>>{{2, 1}, {1, 0}, {1, 1}}));
}

TEST_F(TickTest, InSniperModeDrivingMovesTheScopeAndTurningStillWorks) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5, 10)}, Setting(20, 5, 30));
  Press(w, 0, control::kShotMode);
  // Three ticks add 3 x 20 to the scope, 300 to 360, and 3 x 30 to the body, 10 to 100.
  Press(w, 0, control::kForward | control::kBodyLeft, 3);
  EXPECT_EQ(+w.players[0].scopeDistance, 360);
  EXPECT_EQ(+w.players[0].bodyAngle, 100);
  // 50 x 20 more would reach 1360, so the scope is held at 1200; the 60 ticks back would reach 0
  // and are held at 300.
  Press(w, 0, control::kForward, 50);
  EXPECT_EQ(+w.players[0].scopeDistance, 1200);
  Press(w, 0, control::kBack, 60);
  EXPECT_EQ(+w.players[0].scopeDistance, 300);
  EXPECT_EQ(+w.players[0].x, 100.5);
  EXPECT_EQ(+w.players[0].y, 150.5);
  Press(w, 0, control::kShotMode | control::kForward);  // turned off after the move
  EXPECT_EQ(+w.players[0].sniperMode, 0);
  EXPECT_EQ(+w.players[0].y, 150.5);
  Press(w, 0, control::kForward);  // at 100 degrees
  EXPECT_NEAR(w.players[0].x, 100.5 + 20 * std::cos(100 * std::numbers::pi / 180), 1e-6);
  EXPECT_NEAR(w.players[0].y, 150.5 - 20 * std::sin(100 * std::numbers::pi / 180), 1e-6);
}

TEST_F(TickTest, TurningWrapsAndRightWinsOverLeft) {
  // Each case turns by 7, or by 1 with shift: 3 - 7 = -4 becomes 356, 355 + 7 = 362 becomes 2, and
  // 353 + 7 = 360 becomes 0.
  struct Case {
    int16_t body, barrel;
    ControlState c;
    int16_t bodyAfter, barrelAfter;
  } cases[] = {
      {3, 0, control::kBodyRight, 356, 0},
      {355, 0, control::kBodyLeft, 2, 0},
      {355, 0, control::kBodyLeft | control::kShift, 356, 0},
      {10, 0, control::kBodyLeft | control::kBodyRight, 3, 0},
      {0, 0, control::kBarrelRight | control::kBarrelLeft | control::kShift, 0, 359},
      {0, 353, control::kBarrelLeft | control::kBodyLeft, 7, 0},
  };
  for (const Case& t : cases) {
    World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5, t.body)});
    w.players[0].barrelAngle = t.barrel;
    Press(w, 0, t.c);
    EXPECT_EQ(+w.players[0].bodyAngle, t.bodyAfter);
    EXPECT_EQ(+w.players[0].barrelAngle, t.barrelAfter);
  }
}

TEST_F(TickTest, ATankSlidesAlongAWallItMeetsAtAnAngle) {
  World w = Battle(Map(400, 300, {Object(ObjectKind::kObstacle, 0, 0, 400, 40)}),
                   {Tank(0, 0, 100.5, 57.5, 45)});
  Press(w, 0, control::kForward, 5);  // box top 42; a full step would reach 37
  // The full step is refused on all five ticks and its x part taken, 7 x cos 45 = 4.95 each, while
  // y does not move at all.
  EXPECT_NEAR(w.players[0].x, 100.5 + 5 * 7 * std::cos(std::numbers::pi / 4), 1e-6);
  EXPECT_EQ(+w.players[0].y, 57.5);
  Press(w, 0, control::kBack | control::kBodyRight, 1);  // turned to 38 degrees, backs away
  EXPECT_GT(+w.players[0].y, 57.5);
}

TEST_F(TickTest, ATankStopsAtTheMapEdgeAndAtOtherTanks) {
  World w = Battle(Map(400, 300), {Tank(0, 0, 380.5, 150.5), Tank(1, 1, 100.5, 150.5, 0),
                                   Tank(2, 2, 140.5, 150.5)});
  Press(w, 0, control::kForward);  // 387.5 would put the box's right edge at 402
  EXPECT_EQ(+w.players[0].x, 380.5);
  // Forward is a held bit, so tank 0 would go on pushing through tank 1's ticks.
  w.players[0].controls = 0;
  // Tank 1's box reaches 125.5 + 15 = 140 after one step: tank 2's hit box starts at 128.
  Press(w, 1, control::kForward);
  EXPECT_EQ(+w.players[1].x, 100.5 + 7);
  Press(w, 1, control::kForward);
  // The second step would put the centre at 114.5 and the box edge at 114 + 15 = 129, past 128, so
  // the tank stays.
  EXPECT_EQ(+w.players[1].x, 107.5);
}

TEST_F(TickTest, ANormalShellAtSpeedSevenFliesTwentyOneTimes) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 50.5, 150.5)}, Setting(7, 5));
  Press(w, 0, control::kFire);
  // With the firing tick that makes 21 steps of 14, or 294 pixels. The range left is 300 - 294 =
  // 6, too little for another step.
  Run(w, 20);
  const Shot& s = w.shots.slots[0];
  EXPECT_EQ(+s.state, kShotFlying);
  EXPECT_NEAR(s.x, 50.5 + 294, 1e-6);
  EXPECT_EQ(+s.rangeLeft, 6);
  Run(w);
  EXPECT_EQ(+s.state, kShotFree);
  EXPECT_EQ(+s.owner, kFreeShotOwner);
  EXPECT_NEAR(s.x, 50.5 + 294, 1e-6);  // freed where it was
  EXPECT_EQ(events.sounds.size(), 1u);  // only the shot
}

TEST_F(TickTest, ShellsOfDifferentOwnersMeetingHeadOnBothVanish) {
  for (uint16_t secondOwner : {uint16_t{1}, uint16_t{0}}) {
    World w = Battle(Map(400, 300), {Tank(0, 0, 100.5, 250.5), Tank(1, 1, 300.5, 250.5)});
    // Puts a shell straight into a slot, leaving size 5 x 5 and damage 1 from the fresh record.
    // The tanks stand 100 pixels lower, clear of its path.
    auto fly = [&](int slot, uint16_t owner, double x, int16_t direction) {
      Shot& s = w.shots.slots[slot];
      s.owner = owner;
      s.state = kShotFlying;
      s.x = x;
      s.y = 150.5;
      s.direction = direction;
      s.speed = 14;
      s.rangeLeft = 300;
    };
    fly(0, 0, 100.5, 0);
    fly(1, secondOwner, 200.5, 180);
    // Closing at 28 pixels a tick over 100, the shells meet by the fourth tick; shells of one
    // owner fly all ten, 140 pixels each.
    Run(w, 10);
    if (secondOwner != 0) {
      EXPECT_EQ(Flying(w), 0);
    } else {  // a player's own shells pass through each other
      EXPECT_EQ(Flying(w), 2);
      EXPECT_NEAR(w.shots.slots[0].x, 240.5, 1e-6);
      EXPECT_NEAR(w.shots.slots[1].x, 60.5, 1e-6);
    }
    EXPECT_TRUE(events.sounds.empty());
    EXPECT_TRUE(w.damageLog.empty());
  }
}

TEST_F(TickTest, ObstaclesAbsorbShellsAndDestructiblesTakeDamage) {
  World w = Battle(Map(2000, 300, {Object(ObjectKind::kObstacle, 200, 20, 210, 80),
                                   Object(ObjectKind::kDestructible, 200, 220, 210, 280, 3)}),
                   {Tank(0, 0, 100.5, 50.5), Tank(3, 1, 100.5, 250.5)}, Setting(7, 5));
  Press(w, 0, control::kFire);
  w.players[1].controls = control::kShotMode;
  Run(w);
  w.players[1].controls = control::kFire;
  // The sniper shell is fired two ticks after the normal one but flies 28 against 14 a tick, so it
  // hits first and its sound comes first.
  Run(w, 10);
  EXPECT_EQ(Flying(w), 0);
  EXPECT_EQ(+w.map.objects[1].hp, 0);  // 3 - 5, held at 0
  // Attacker 3 is the player's id, not its place in the list; target 1 is the object's index. The
  // obstacle's hit leaves no record.
  EXPECT_EQ(w.damageLog, (std::vector<DamageRecord>{{3, damage_target::kDestructible + 128, 1, 5}}));
  EXPECT_EQ(events.changedObjects, (std::vector<size_t>{1}));
  std::vector<SoundEvent> hits(events.sounds.end() - 2, events.sounds.end());
  EXPECT_EQ(hits, (std::vector<SoundEvent>{{3, 1, 1, 0, 205, 250}, {3, 2, 0, 0, 205, 50}}));

  // The destroyed obstacle now lets shells through.
  Press(w, 1, control::kReload);
  Press(w, 1, 0, 80);
  Press(w, 1, control::kFire);
  // Nine steps of 28 from 100.5 reach 352.5, well past the object's right edge at 210.
  Run(w, 8);
  EXPECT_GT(+w.shots.slots[0].x, 300);
}

TEST_F(TickTest, ShellsHitOtherTanksAndDestroyedTanksExplodeNextTick) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5, 0, 10), Tank(1, 1, 200.5, 150.5, 0, 5),
                                    Tank(2, 2, 1500.5, 150.5)},
                   Setting(7, 5));
  w.players[0].sniperMode = 1;
  Press(w, 0, control::kFire);  // the 10 x 10 box reaches past 188 on its third step (184.5)
  Run(w);
  EXPECT_EQ(+w.players[1].life, kAlive);
  Run(w);
  EXPECT_EQ(+w.players[1].hitPoints, 0);
  EXPECT_EQ(+w.players[1].life, kDestroyed);
  EXPECT_EQ(w.damageLog, (std::vector<DamageRecord>{{0, damage_target::kTank + 128, 1, 5}}));
  EXPECT_EQ(events.sounds.back(), (SoundEvent{3, 0, 1, 0, 200, 150}));
  w.players[1].sniperMode = 1;
  Run(w);
  EXPECT_EQ(+w.players[1].life, kDead);
  EXPECT_EQ(+w.players[1].sniperMode, 0);
  EXPECT_EQ(events.sounds.back(), (SoundEvent{4, 0, 0, 0, 200, 150}));
  EXPECT_EQ(+w.players[1].rank, 3);  // the first of three teams to fall
  EXPECT_EQ(w.teamsEliminated, 1);
  EXPECT_EQ(events.battleEnds, 0);
}

TEST_F(TickTest, TwoTeamsFallingInOneTickAreRankedInListOrder) {
  World w = Battle(Map(2000, 300), {Tank(5, 1, 100.5, 150.5), Tank(2, 0, 300.5, 150.5)});
  // Both wait to explode, and list order decides, not id or team: 2 - 0 = 2 for the first, 2 - 1 =
  // 1 for the second.
  w.players[0].life = w.players[1].life = kDestroyed;
  Run(w);
  EXPECT_EQ(+w.players[0].rank, 2);
  EXPECT_EQ(+w.players[1].rank, 1);
  EXPECT_EQ(w.teamsEliminated, 2);
  EXPECT_EQ(events.battleEnds, 1);
}

TEST_F(TickTest, ABattleOfOneTeamNeverEndsByItself) {
  World w = Battle(Map(2000, 300), {Tank(0, 0, 100.5, 150.5), Tank(1, 0, 300.5, 150.5)});
  w.players[0].life = w.players[1].life = kDestroyed;
  Run(w, 3);
  EXPECT_EQ(+w.players[0].rank, 1);  // 1 team - 0 eliminated
  // One team less one makes 0 eliminated teams enough, so only the demand for at least two teams
  // at the start keeps the end from being reported.
  EXPECT_EQ(events.battleEnds, 0);
}

TEST_F(TickTest, AShellAtItsOwnTeamsBaseDestroysTheWholeTeam) {
  World w = Battle(Map(2000, 300, {Object(ObjectKind::kTeamBase, 150, 140, 170, 160, 1, 0)}),
                   {Tank(0, 0, 100.5, 150.5), Tank(1, 1, 300.5, 50.5), Tank(2, 0, 300.5, 250.5)});
  Press(w, 0, control::kFire);
  // Three steps reach 142.5, so the shell's box still ends short of the base at 150.
  Run(w, 2);
  EXPECT_EQ(+w.map.objects[0].hp, 1);
  Run(w);  // the fourth step reaches 156.5: box 154-159
  EXPECT_EQ(+w.map.objects[0].hp, 0);
  EXPECT_EQ(w.damageLog, (std::vector<DamageRecord>{{0, damage_target::kTeamBase + 128, 0, 1}}));
  EXPECT_EQ(events.changedObjects, (std::vector<size_t>{0}));
  std::vector<SoundEvent> last(events.sounds.end() - 2, events.sounds.end());
  EXPECT_EQ(last, (std::vector<SoundEvent>{{3, 3, 0, 0, 160, 150}, {4, 2, 0, 0, 160, 150}}));
  EXPECT_EQ(+w.players[0].life, kDestroyed);
  EXPECT_EQ(+w.players[2].life, kDestroyed);
  EXPECT_EQ(+w.players[2].hitPoints, 0);
  EXPECT_EQ(+w.players[1].life, kAlive);

  Run(w);
  // Both tanks explode in this tick, yet the team is ranked once: 2 - 0 = 2. Counting it twice
  // would have left rank 1.
  EXPECT_EQ(+w.players[0].rank, 2);
  EXPECT_EQ(+w.players[2].rank, 2);
  EXPECT_EQ(events.battleEnds, 1);
}

}  // namespace
}  // namespace bkm
