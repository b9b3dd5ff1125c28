#include "game/world/collision_scan.h"

#include <gtest/gtest.h>

#include "common/random.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

// Random small maps and sweeps, where objects crowd, overlap, come in every
// kind (also unknown ones and rectangles given right to left) and sweeps
// often reach past the edges: the scans must answer exactly as the plain tests.
class ScanAgreement : public ::testing::Test {
 protected:
  int Coordinate(int range) { return (random.Next() % range - 10) * scale; }

  // At scale 1 a few cells of the scan's grid, objects within one or a few;
  // at larger scales many cells, and objects that reach too many of them to
  // be filed by cell.
  MapData RandomMap(int objects) {
    MapData map = testing::Map(300 * scale, 200 * scale);
    for (int i = 0; i < objects; ++i) {
      MapObject o = testing::Object(static_cast<ObjectKind>(random.Next() % 9), 0, 0, 0, 0,
                                    static_cast<uint8_t>(random.Next() % 3),
                                    random.Next() % 2 ? kNoTeam : 1);
      o.left = Coordinate(320);
      o.top = Coordinate(220);
      const int reach = random.Next() % 8 == 0 ? 200 : 60;
      o.right = o.left + (random.Next() % reach - 5) * scale;
      o.bottom = o.top + (random.Next() % reach - 5) * scale;
      map.objects.push_back(o);
    }
    return map;
  }

  Sweep RandomSweep() {
    Position to{Coordinate(320) + random.Next() % 100 / 100.0, Coordinate(220) + random.Next() % 100 / 100.0};
    Position from = random.Next() % 3 ? Position{to.x + Coordinate(80), to.y + Coordinate(80)} : to;
    int size = random.Next() % 2 ? 5 : 30;
    return Sweep(to, from, size, size);
  }

  Random random{99};
  int scale = 1;
};

TEST_F(ScanAgreement, ObjectScanAnswersAsTheObjectTest) {
  int hits = 0;
  for (int round = 0; round < 300; ++round) {
    scale = 1 + round % 3 * 10;
    MapData map = RandomMap(random.Next() % 40);
    ObjectScan scan(map);
    for (int i = 0; i < 50; ++i) {
      Sweep sweep = RandomSweep();
      for (bool shellMode : {false, true}) {
        int32_t expected = ObjectTest(map, sweep, shellMode);
        ASSERT_EQ(scan.Test(map, sweep, shellMode), expected) << "round " << round;
        hits += expected >= 0;
      }
    }
    // Hit points and teams may change under the scan.
    for (MapObject& o : map.objects) o.hp = 0;
    Sweep sweep = RandomSweep();
    ASSERT_EQ(scan.Test(map, sweep, true), ObjectTest(map, sweep, true));
  }
  EXPECT_GT(hits, 1000);  // the cases are not all misses
}

TEST_F(ScanAgreement, ObjectScanKnowsTheMapItWasMadeFrom) {
  MapData map = RandomMap(30);
  const ObjectScan scan(map);
  EXPECT_TRUE(scan.MadeFrom(map));
  MapData battle = map;
  for (MapObject& o : battle.objects) {
    o.hp = 0;
    o.team = 3;
  }
  EXPECT_TRUE(scan.MadeFrom(battle));
  const auto changed = [&](auto change) {
    MapData other = map;
    change(other);
    return !scan.MadeFrom(other);
  };
  EXPECT_TRUE(changed([](MapData& m) { m.objects[7].right += 1; }));
  EXPECT_TRUE(changed([](MapData& m) { m.objects[0].kind ^= 1; }));
  EXPECT_TRUE(changed([](MapData& m) { m.objects.pop_back(); }));
  EXPECT_TRUE(changed([](MapData& m) { m.width += 1; }));
}

TEST_F(ScanAgreement, ShellScanAnswersAsTheShellTestWhenToldOfEveryChange) {
  int hits = 0;
  for (int round = 0; round < 100; ++round) {
    ShotTable shots;
    AllocateShotTable(shots, static_cast<uint16_t>(1 + random.Next() % 40));
    for (Shot& s : shots.slots) {
      if (random.Next() % 4 == 0) continue;
      s.owner = static_cast<uint16_t>(random.Next() % 3);
      s.state = random.Next() % 5 ? kShotFlying : 1;
      s.x = Coordinate(320) + 0.5;
      s.y = Coordinate(220) + 0.5;
      s.width = s.height = random.Next() % 2 ? 5 : 10;
    }
    ShellScan scan(shots);
    for (int i = 0; i < 50; ++i) {
      size_t slot = random.Next() % shots.slots.size();
      if (random.Next() % 2) {
        FreeShot(shots.slots[slot]);
      } else {
        shots.slots[slot].x += Coordinate(40);
      }
      scan.Update(shots, slot);
      Sweep sweep = RandomSweep();
      uint16_t owner = static_cast<uint16_t>(random.Next() % 3);
      uint16_t expected = ShellTest(shots, sweep, owner);
      ASSERT_EQ(scan.Test(shots, sweep, owner), expected) << "round " << round;
      hits += expected != kNoHit;
    }
  }
  EXPECT_GT(hits, 200);
}

}  // namespace
}  // namespace bkm
