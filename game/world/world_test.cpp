/*
 * Checks that restoring undoes battle damage, that team lists are refilled in map order, and how
 * shot slots are allocated, searched and freed. Each test builds its own world or table, so none
 * depends on another.
 */
#include "game/world/world.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/world/shot_table.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Map;
using testing::Object;

bool SameObjects(const std::vector<MapObject>& a, const std::vector<MapObject>& b) {
  // The size test comes first so that memcmp never reads past the shorter list; the comparison is
  // of raw bytes, any padding included.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(MapObject)) == 0;
}

TEST(MapObjects, RestoringGivesBackDestroyedObstaclesAndBases) {
  World w;
  w.map = Map(400, 300, {Object(ObjectKind::kDestructible, 0, 0, 10, 10, 4),
                         Object(ObjectKind::kTeamBase, 20, 20, 40, 40, 6, kNoTeam),
                         Object(ObjectKind::kTeamArea, 0, 0, 50, 50)});
  RefreshPristineCopy(w);
  // A separate copy, so the final check does not rely on pristineObjects itself.
  const std::vector<MapObject> loaded = w.map.objects;

  w.map.objects[0].hp = 0;  // as a battle leaves them
  w.map.objects[1].hp = 0;
  w.map.objects[1].team = 3;
  w.map.objects[2].team = 3;
  EXPECT_FALSE(SameObjects(w.pristineObjects, w.map.objects));
  RestoreLiveObjects(w);
  EXPECT_TRUE(SameObjects(w.map.objects, loaded));
}

TEST(MapObjects, TeamListsFollowMapOrder) {
  World w;
  w.map = Map(400, 300, {Object(ObjectKind::kTeamArea, 0, 0, 1, 1), Object(ObjectKind::kTeamBase, 0, 0, 1, 1),
                         Object(ObjectKind::kObstacle, 0, 0, 1, 1), Object(ObjectKind::kTeamBase, 0, 0, 1, 1),
                         Object(ObjectKind::kTeamArea, 0, 0, 1, 1)});
  // Without the clear, the result would be 7, 8, 9, 1, 3.
  w.teamBases = {7, 8, 9};  // left from an earlier map
  RebuildTeamLists(w);
  EXPECT_EQ(w.teamBases, (std::vector<size_t>{1, 3}));
  EXPECT_EQ(w.teamAreas, (std::vector<size_t>{0, 4}));
}

TEST(ShotTable, AllocatedSlotsAreFreeAndFreeingKeepsTheRest) {
  ShotTable table;
  ASSERT_TRUE(AllocateShotTable(table, 15));
  EXPECT_TRUE(table.allocated);
  ASSERT_EQ(table.slots.size(), 15u);
  const uint8_t expected[32] = {0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 5, 5};
  // Index 14 is the last of the 15 slots, so a fill that stops early fails here.
  EXPECT_EQ(std::memcmp(&table.slots[14], expected, 32), 0);

  table.slots[2].owner = 4;
  table.slots[2].state = kShotFlying;
  table.slots[2].x = 33.5;
  EXPECT_EQ(FirstFreeShotSlot(table), 0);
  // Only the owner is set here, yet the search passes both slots; with slot 2 still taken, 3 comes
  // next.
  table.slots[0].owner = 1;
  table.slots[1].owner = 1;
  EXPECT_EQ(FirstFreeShotSlot(table), 3);
  FreeShot(table.slots[2]);
  EXPECT_EQ(FirstFreeShotSlot(table), 2);
  // Unary plus yields a promoted copy, so EXPECT_EQ binds no reference to the field.
  EXPECT_EQ(+table.slots[2].state, kShotFree);
  EXPECT_EQ(+table.slots[2].x, 33.5);

  FreeShotTable(table);
  EXPECT_FALSE(table.allocated);
  EXPECT_EQ(FirstFreeShotSlot(table), -1);
}

}  // namespace
}  // namespace bkm
