#include "common/map_drawing.h"

#include <gtest/gtest.h>

#include <iterator>

#include "common/testing/map_fixtures.h"

namespace bkm {
namespace {

TEST(MapDrawing, MapObjectLayersSkipTeamAreasBaselessTeamsAndRuins) {
  const Rect area{0, 0, 480, 360};
  const auto object = [](ObjectKind kind, uint8_t hp, uint8_t team = 0, uint8_t front = 0,
                         int32_t left = 10) {
    return testing::ObjectOver(kind, {left, 10, left + 50, 60}, hp, team, 0, front);
  };
  struct Case {
    MapObject object;
    bool front, withTeamAreas, drawn;
  };
  const Case cases[] = {
      {object(ObjectKind::kObstacle, 0), false, false, true},
      {object(ObjectKind::kObstacle, 0), true, false, false},
      {object(ObjectKind::kTerrain, 0, 0, 1), true, false, true},
      {object(ObjectKind::kTerrain, 0, 0, 5), false, false, false},
      {object(ObjectKind::kTeamArea, 0), false, false, false},
      {object(ObjectKind::kTeamArea, 0), false, true, true},
      {object(ObjectKind::kTeamBase, 5, 255), false, false, false},
      {object(ObjectKind::kTeamBase, 5, 3), false, false, true},
      {object(ObjectKind::kTeamBase, 0, 3), false, false, false},
      {object(ObjectKind::kDestructible, 0), false, false, false},
      {object(ObjectKind::kDestructible, 1), false, false, true},
      {object(ObjectKind::kHollow, 0), false, false, true},
      {object(ObjectKind::kObstacle, 0, 0, 0, 480), false, false, false},  // just right of the view
      {object(ObjectKind::kObstacle, 0, 0, 0, 430), false, false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(DrawsMapObject(c.object, area, c.front, c.withTeamAreas), c.drawn) << "case " << i;
  }
}

TEST(MapDrawing, PicturesAreCentredWithTruncatingHalves) {
  EXPECT_EQ(CentredPicture({10, 20, 110, 70}, 32, 32), (Point{44, 29}));
  EXPECT_EQ(CentredPicture({0, 0, 10, 10}, 15, 15), (Point{-2, -2}));
}

// Map objects from a file or a host may lie anywhere in 32 bits: moving them
// to the device and centring pictures in them stays defined (the sanitizers
// of the native build watch it).
TEST(MapDrawing, HostileCoordinatesStayDefined) {
  const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_EQ(ToDevice(huge, {1000, 1000, 1480, 1360}).left, INT32_MIN);
  EXPECT_EQ(ToDevice(huge, {-1000, -1000, -520, -640}).right, INT32_MAX);
  const Point centre = CentredPicture(huge, 32, 32);
  EXPECT_EQ(centre.x, -17);
}

}  // namespace
}  // namespace bkm
