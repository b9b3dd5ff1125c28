#include "game/session/battle_setup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "game/world/player_list.h"
#include "game/session/testing/recording_ports.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Map;
using testing::Object;
using testing::Tank;

World WorldWith(MapData map, std::initializer_list<std::pair<uint16_t, uint8_t>> idsAndTeams, uint32_t seed) {
  World w;
  w.map = std::move(map);
  for (auto [id, team] : idsAndTeams) w.players.push_back(Tank(id, team, 0, 0));
  w.teamsAtStart = TeamCount(w.players);
  w.random.Seed(seed);
  RebuildTeamLists(w);
  return w;
}

bool Inside(const MapObject& o, const Player& p) { return o.left <= p.x && p.x < o.right && o.top <= p.y && p.y < o.bottom; }

// Checks that the tank's 30 x 30 box is on the map, clear of blocking objects
// and of the other tanks.
void ExpectFreeSpot(const World& w, const Player& p) {
  const Sweep box({p.x, p.y}, {p.x, p.y}, kTankBoxSize, kTankBoxSize);
  EXPECT_EQ(ObjectTest(w.map, box, false), kNothingHit) << "player " << p.id;
  EXPECT_EQ(TankTest(w.players, box, p.id), kNoHit) << "player " << p.id;
}

TEST(SetUpBattle, FourTeamsGetOneBaseEachAndStartInTheAreaOverlappingIt) {
  // Bases in the four corners, each inside a larger area; an obstacle in the
  // middle of the first area.
  MapData map = Map(2000, 2000,
                    {Object(ObjectKind::kTeamArea, 50, 50, 400, 400), Object(ObjectKind::kTeamBase, 100, 100, 160, 160, 40),
                     Object(ObjectKind::kTeamArea, 1600, 50, 1950, 400), Object(ObjectKind::kTeamBase, 1800, 100, 1860, 160, 40),
                     Object(ObjectKind::kTeamArea, 50, 1600, 400, 1950), Object(ObjectKind::kTeamBase, 100, 1800, 160, 1860, 40),
                     Object(ObjectKind::kTeamArea, 1600, 1600, 1950, 1950), Object(ObjectKind::kTeamBase, 1800, 1800, 1860, 1860, 40),
                     Object(ObjectKind::kObstacle, 200, 200, 300, 300)});
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    World w = WorldWith(map, {{0, 0}, {1, 3}, {2, 5}, {3, 3}, {4, 7}, {5, 0}}, seed);
    testing::RecordingSessionPorts senders;
    SetUpBattle(w, senders);

    std::set<uint8_t> baseTeams;
    for (size_t b : w.teamBases) baseTeams.insert(w.map.objects[b].team);
    EXPECT_EQ(baseTeams, (std::set<uint8_t>{0, 3, 5, 7})) << "seed " << seed;
    for (size_t a = 0; a < 4; ++a) {
      EXPECT_EQ(w.map.objects[w.teamAreas[a]].team, w.map.objects[w.teamBases[a]].team) << "seed " << seed;
    }
    for (const Player& p : w.players) {
      bool inOwnArea = false;
      for (size_t a : w.teamAreas) inOwnArea |= w.map.objects[a].team == p.team && Inside(w.map.objects[a], p);
      EXPECT_TRUE(inOwnArea) << "seed " << seed << " player " << p.id << " at " << +p.x << "," << +p.y;
      ExpectFreeSpot(w, p);
      EXPECT_EQ(+p.x, static_cast<int>(p.x));
      EXPECT_GE(p.bodyAngle, 0);
      EXPECT_LT(p.bodyAngle, 360);
      EXPECT_EQ(p.rank, kNoRank);
      EXPECT_EQ(+p.scopeDistance, 300);
      EXPECT_EQ(p.hitPoints, w.setting.hp);
    }
    EXPECT_EQ(senders.calls, std::vector<std::string>{"forget divided"});
    EXPECT_EQ(w.shots.slots.size(), 6u * w.setting.noa);
  }
}

TEST(SetUpBattle, ThreeTeamsOnTwoBasesAndAreasLeaveThemAllWithoutATeam) {
  MapData map = Map(1000, 800,
                    {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40, 0), Object(ObjectKind::kTeamArea, 50, 50, 300, 300, 0, 1),
                     Object(ObjectKind::kTeamBase, 800, 600, 850, 650, 40, 2), Object(ObjectKind::kTeamArea, 700, 500, 950, 750, 0, 3)});
  World w = WorldWith(map, {{0, 0}, {1, 1}, {2, 2}}, 7);
  testing::RecordingSessionPorts senders;
  SetUpBattle(w, senders);
  for (const MapObject& o : w.map.objects) EXPECT_EQ(o.team, kNoTeam);
  for (const Player& p : w.players) {
    const Box r = StartRegion(w, p.team);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.right, 985);
    EXPECT_EQ(r.bottom, 785);
    EXPECT_GE(+p.x, 15);
    EXPECT_LT(+p.x, 985);
    EXPECT_GE(+p.y, 15);
    EXPECT_LT(+p.y, 785);
  }
}

TEST(SetUpBattle, AnAreaOverlappingNoBaseStaysWithoutATeam) {
  MapData map = Map(1000, 1000,
                    {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40), Object(ObjectKind::kTeamArea, 50, 50, 300, 300),
                     Object(ObjectKind::kTeamBase, 800, 800, 850, 850, 40), Object(ObjectKind::kTeamArea, 400, 400, 500, 500)});
  World w = WorldWith(map, {{0, 0}, {1, 1}}, 3);
  testing::RecordingSessionPorts senders;
  SetUpBattle(w, senders);
  EXPECT_NE(w.map.objects[w.teamAreas[0]].team, kNoTeam);
  EXPECT_EQ(w.map.objects[w.teamAreas[1]].team, kNoTeam);
}

// Start regions that hold no free spot, or that are empty, must end the
// placement rather than loop or divide by zero.
TEST(PlacementSpot, DegenerateRegionsEndWithAFallback) {
  struct Case {
    const char* what;
    MapData map;
    bool free;  // a free spot exists somewhere on the map
  };
  const Case cases[] = {
      {"area of width 0, free map", Map(600, 600, {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40),
                                                   Object(ObjectKind::kTeamArea, 120, 50, 120, 300)}),
       true},
      {"area too small for a tank", Map(600, 600, {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40),
                                                   Object(ObjectKind::kTeamArea, 90, 90, 110, 110)}),
       true},
      {"map narrower than 31 pixels", Map(30, 600), false},
      {"map of size 0", Map(0, 0), false},
      {"map covered by an obstacle", Map(600, 600, {Object(ObjectKind::kObstacle, 0, 0, 600, 600)}), false},
  };
  for (const Case& c : cases) {
    World w = WorldWith(c.map, {{0, 0}}, 11);
    testing::RecordingSessionPorts senders;
    SetUpBattle(w, senders);
    const Player& p = w.players[0];
    if (c.free) {
      ExpectFreeSpot(w, p);
      EXPECT_GE(+p.x, 15) << c.what;
      EXPECT_LT(+p.x, 585) << c.what;
    } else {
      const Box r = StartRegion(w, 0);
      EXPECT_EQ(+p.x, r.left + (r.right - r.left) / 2.0) << c.what;
      EXPECT_EQ(+p.y, r.top + (r.bottom - r.top) / 2.0) << c.what;
    }
  }
}

// Maps and areas as wide as 32 bits go: the placement works in 64 bits.
TEST(PlacementSpot, RegionsAtTheEndsOf32BitsPlaceWithoutOverflow) {
  World everywhere = WorldWith(Map(INT32_MAX, INT32_MAX, {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40),
                                                          Object(ObjectKind::kTeamArea, INT32_MIN, INT32_MIN,
                                                                 INT32_MAX, INT32_MAX)}),
                               {{0, 0}}, 4);
  testing::RecordingSessionPorts senders;
  SetUpBattle(everywhere, senders);
  ExpectFreeSpot(everywhere, everywhere.players[0]);

  for (MapData map : {Map(INT32_MIN, INT32_MIN), Map(INT32_MAX, 20)}) {
    World w = WorldWith(map, {{0, 0}}, 4);
    SetUpBattle(w, senders);
    EXPECT_TRUE(std::isfinite(w.players[0].x)) << map.width;
    EXPECT_TRUE(std::isfinite(w.players[0].y)) << map.width;
  }
}

TEST(SetUpBattle, ATeamNumberOutsideTheTeamsGetsNoBaseAndEnds) {
  MapData map = Map(1000, 1000, {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40),
                                 Object(ObjectKind::kTeamArea, 50, 50, 300, 300)});
  World w = WorldWith(map, {{0, 0}, {1, 200}}, 5);
  ASSERT_EQ(w.teamsAtStart, 1);
  testing::RecordingSessionPorts senders;
  SetUpBattle(w, senders);
  EXPECT_EQ(w.map.objects[0].team, 0);
  EXPECT_EQ(w.map.objects[1].team, 0);
  EXPECT_TRUE(Inside(w.map.objects[1], w.players[0]));
}

TEST(SetUpBattle, TeamsBeyondAStaleCountFindNoFreeBaseAndTheSetupEnds) {
  MapData map = Map(1000, 1000, {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 40),
                                 Object(ObjectKind::kTeamArea, 50, 50, 300, 300),
                                 Object(ObjectKind::kTeamBase, 700, 700, 750, 750, 40),
                                 Object(ObjectKind::kTeamArea, 650, 650, 900, 900)});
  World w = WorldWith(map, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 9);
  w.teamsAtStart = 2;  // counted before two teams entered
  testing::RecordingSessionPorts senders;
  SetUpBattle(w, senders);
  EXPECT_EQ((std::set<uint8_t>{w.map.objects[0].team, w.map.objects[2].team}), (std::set<uint8_t>{0, 1}));
  for (const Player& p : w.players) ExpectFreeSpot(w, p);
}

}  // namespace
}  // namespace bkm
