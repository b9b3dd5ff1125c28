// The whole map drawn scaled into a rectangle of a device. Half-tone
// stretching averages differently on each platform, so colours are compared
// in the middle of large single-coloured parts, loosely.
#include "common/win32/map_image.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/testing/map_fixtures.h"
#include "common/win32/testing/bitmaps.h"

namespace bkm {
namespace {

using namespace bkm::testing;

bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
}

constexpr Rgb kFloor{40, 160, 40}, kWater{30, 60, 200}, kRock{230, 220, 20}, kStripes{200, 0, 200};

// A 1000 x 500 map: a rock over the left quarter's top half, a team area over
// the right half, drawn into (20, 70)-(220, 170) of a black 240 x 240 canvas.
struct Rendered {
  Canvas canvas{240, 240, kBlack};
  Rendered() {
    Bitmap floor(16, 16, [](int32_t, int32_t) { return kFloor; });
    Bitmap water(16, 16, [](int32_t, int32_t) { return kWater; });
    MaskedPicture rock(50, 50, {0, 0, 50, 50}, kRock);
    Bitmap stripes(50, 50, [](int32_t, int32_t) { return kStripes; });
    const PictureList pictures = PictureListOf(floor, water, rock, stripes);
    const MapData map = MapOf(1000, 500,
                              {ObjectOver(ObjectKind::kObstacle, {0, 0, 250, 250}, 0, kNoTeam, 2),
                               ObjectOver(ObjectKind::kTeamArea, {500, 0, 1000, 500}, 0, 0, 3)});
    RenderMapImage(canvas.Dc(), 20, 70, 220, 170, map, pictures);
  }
};

TEST(MapImage, TheWholeMapLandsInItsRectangleWithoutTeamAreas) {
  Rendered r;
  EXPECT_TRUE(Near(r.canvas.At(120, 140), kFloor)) << r.canvas.At(120, 140);
  EXPECT_TRUE(Near(r.canvas.At(180, 120), kFloor)) << "team areas are not drawn: " << r.canvas.At(180, 120);
  EXPECT_TRUE(Near(r.canvas.At(40, 90), kRock)) << r.canvas.At(40, 90);
  // Outside the rectangle nothing is touched.
  for (auto [x, y] : {std::pair{10, 120}, {230, 120}, {120, 60}, {120, 180}, {0, 0}, {239, 239}}) {
    EXPECT_EQ(r.canvas.At(x, y), kBlack) << x << "," << y;
  }
}

TEST(MapImage, WithoutPicturesObjectsAreMissingBoxes) {
  Canvas canvas(100, 50, {9, 9, 9});
  const MapData map = MapOf(1000, 500, {ObjectOver(ObjectKind::kObstacle, {0, 0, 500, 500}, 0, kNoTeam, 0)});
  RenderMapImage(canvas.Dc(), 0, 0, 100, 50, map, PictureList{});
  EXPECT_TRUE(Near(canvas.At(25, 25), kWhite)) << "a missing picture is a white box: " << canvas.At(25, 25);
}

}  // namespace
}  // namespace bkm
