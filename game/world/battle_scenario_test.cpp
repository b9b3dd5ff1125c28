// A whole battle of three tanks with scripted controls, run tick by tick and
// compared with what the rules give when worked out by hand:
//
//   map 400 x 300: object 0 a destructible wall (195,100)-(205,200) with 2
//   hit points, object 1 team 2's base (40,10)-(80,30) with 1 hit point.
//   Speed 5 (shells 10 px, sniper 20 px a tick), NOA 3, HP 2, Comm 40.
//   A (id 0, team 0) at (100.5,150.5) faces east; B (id 1, team 1) at
//   (300.5,150.5) faces west, its barrel turned back east; C (id 2, team 2)
//   at (60.5,200.5) faces north.
//
//   tick 1    A fires (slot 0), B fires a spread east (slots 1-3; all three
//             pellets leave the map by tick 11)
//   tick 2, 3 A fires (slots 4 and 5): A's magazine is empty
//   tick 4    A starts a reload: 75 ticks, done in tick 78
//   tick 10   shell 0 reaches x 200.5, box 198-203: the wall drops to 1
//   tick 11   shell 4 does the same: the wall is down
//   tick 21   shell 5 passes the wall and, at 290.5 (box 288-293), meets B's
//             hit box 288-312: B drops to 1
//   ticks 30-49 C drives north 20 x 5 pixels to (60.5,100.5)
//   tick 80   A turns on sniper mode
//   tick 81   A fires a sniper shell (slot 0, damage 3)
//   tick 90   it reaches 300.5 (box 295-305): B is destroyed
//   tick 91   B explodes: team 1 is the first of three to fall, rank 3
//   tick 100  C fires north at its own base (slot 0 again)
//   tick 106  the shell at y 30.5 (box top 28) hits the base: it falls and
//             takes C with it
//   tick 107  C explodes: team 2 gets rank 2, and the battle is over
#include <gtest/gtest.h>

#include <utility>

#include "game/world/testing/world_fixtures.h"
#include "game/world/tick.h"

namespace bkm {
namespace {

using testing::Map;
using testing::Object;
using testing::Tank;

struct TimedEvents : WorldEvents {
  void SoundEventAnnounced(const SoundEvent& e) override { sounds.emplace_back(tick, e); }
  void ObjectChanged(size_t index) override { changes.emplace_back(tick, index); }
  void BattleEnded() override {
    if (endTick == 0) endTick = tick;
  }
  int tick = 0;
  int endTick = 0;
  std::vector<std::pair<int, SoundEvent>> sounds;
  std::vector<std::pair<int, size_t>> changes;
};

ControlState Script(int tick, uint16_t id) {
  switch (id) {
    case 0:
      if (tick <= 3 || tick == 81) return control::kFire;
      if (tick == 4) return control::kReload;
      if (tick == 80) return control::kShotMode;
      return 0;
    case 1:
      return tick == 1 ? control::kFire | control::kShift : 0;
    default:
      if (tick >= 30 && tick <= 49) return control::kForward;
      return tick == 100 ? control::kFire : 0;
  }
}

World ScenarioWorld() {
  World w;
  w.map = Map(400, 300, {Object(ObjectKind::kDestructible, 195, 100, 205, 200, 2),
                         Object(ObjectKind::kTeamBase, 40, 10, 80, 30, 1, 2)});
  w.players = {Tank(0, 0, 100.5, 150.5, 0, 2), Tank(1, 1, 300.5, 150.5, 180, 2),
               Tank(2, 2, 60.5, 200.5, 90, 2)};
  w.players[1].barrelAngle = 180;
  w.setting = {kViewWidth, kViewHeight, kTankHalfSize, 5, 3, 2, 90};
  w.comm = 40;
  w.teamsAtStart = 3;
  w.random.Seed(12345);
  AllocateShotTable(w.shots, 9);
  return w;
}

TEST(BattleScenario, ThreeTanksFightToTheEnd) {
  World w = ScenarioWorld();
  TimedEvents events;
  ControlState hostKeys = 0;
  for (int tick = 1; tick <= 300 && events.endTick == 0; ++tick) {
    events.tick = tick;
    for (Player& p : w.players) p.controls = Script(tick, p.id);
    RunTick(w, events, hostKeys);
  }

  EXPECT_EQ(events.endTick, 107);
  const Player& a = w.players[0];
  const Player& b = w.players[1];
  const Player& c = w.players[2];
  EXPECT_EQ(+a.life, kAlive);
  EXPECT_EQ(+a.hitPoints, 2);
  EXPECT_EQ(+a.x, 100.5);
  EXPECT_EQ(+a.y, 150.5);
  EXPECT_EQ(+a.sniperMode, 1);
  EXPECT_EQ(+a.shellsUsed, 3);
  EXPECT_EQ(+a.reload, 0);
  EXPECT_EQ(+a.rank, kNoRank);  // the winner's rank is set when the battle ends
  EXPECT_EQ(+b.life, kDead);
  EXPECT_EQ(+b.hitPoints, 0);
  EXPECT_EQ(+b.rank, 3);
  EXPECT_EQ(+c.life, kDead);
  EXPECT_EQ(+c.hitPoints, 0);
  EXPECT_EQ(+c.rank, 2);
  EXPECT_NEAR(c.x, 60.5, 1e-6);
  EXPECT_NEAR(c.y, 100.5, 1e-6);
  EXPECT_EQ(w.teamsEliminated, 2);

  EXPECT_EQ(+w.map.objects[0].hp, 0);
  EXPECT_EQ(+w.map.objects[1].hp, 0);
  EXPECT_EQ(w.damageLog, (std::vector<DamageRecord>{{0, 0, 0, 1},
                                                    {0, 128, 0, 1},
                                                    {0, 1, 1, 1},
                                                    {0, 129, 1, 3},
                                                    {2, 130, 2, 1}}));
  EXPECT_EQ(events.changes, (std::vector<std::pair<int, size_t>>{{10, 0}, {11, 0}, {106, 1}}));
  const std::vector<std::pair<int, SoundEvent>> sounds = {
      {1, {2, 0, 0, 0, 100, 150}},   {1, {2, 2, 0, 0, 300, 150}},  {2, {2, 0, 0, 0, 100, 150}},
      {3, {2, 0, 0, 0, 100, 150}},   {4, {1, 0, 0, 0, 100, 150}},  {10, {3, 1, 0, 0, 200, 150}},
      {11, {3, 1, 0, 0, 200, 150}},  {21, {3, 0, 0, 0, 300, 150}}, {78, {1, 1, 0, 0, 100, 150}},
      {81, {2, 1, 0, 0, 100, 150}},  {90, {3, 0, 1, 0, 300, 150}}, {91, {4, 0, 0, 0, 300, 150}},
      {100, {2, 0, 0, 0, 60, 100}},  {106, {3, 3, 0, 0, 60, 20}},  {106, {4, 2, 0, 0, 60, 20}},
      {107, {4, 0, 0, 0, 60, 100}},
  };
  EXPECT_EQ(events.sounds, sounds);

  // Every shell is gone; freed slots keep where they were last.
  for (const Shot& s : w.shots.slots) EXPECT_EQ(+s.owner, kFreeShotOwner);
  const std::vector<Shot>& slots = w.shots.slots;
  EXPECT_EQ(+slots[0].direction, 90);  // C's shell, stopped one step below the base
  EXPECT_NEAR(slots[0].y, 40.5, 1e-6);
  EXPECT_EQ(+slots[0].rangeLeft, 230);
  EXPECT_NEAR(slots[4].x, 190.5, 1e-6);
  EXPECT_EQ(+slots[4].rangeLeft, 200);
  EXPECT_NEAR(slots[5].x, 280.5, 1e-6);
  EXPECT_EQ(+slots[5].rangeLeft, 110);
  // The pellets' directions: 7584, 19164 and 25795 from seed 12345, mod 45, less 22.
  EXPECT_EQ(+slots[1].direction, 2);
  EXPECT_EQ(+slots[2].direction, 17);
  EXPECT_EQ(+slots[3].direction, 348);
  // They were freed as their next step left the map: kept one step short of it.
  for (int i = 1; i <= 3; ++i) EXPECT_GT(+slots[i].x, 398.0 - 10);
}

}  // namespace
}  // namespace bkm
