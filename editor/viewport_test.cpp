// The arithmetic between view pixels and map pixels at every zoom, zooming
// around a point, the grid's snapping and the mini map's clicks.
#include "editor/viewport.h"

#include <gtest/gtest.h>

namespace bkm::editor {
namespace {

TEST(ViewportTest, ViewPointsAndMapPointsAtEveryZoom) {
  struct Case {
    Viewport v;
    Point view, map;
  } cases[] = {
      {{0, 0, 100}, {37, 23}, {37, 23}},
      {{-150, 180, 100}, {15, 25}, {-135, 205}},
      {{0, 0, 200}, {37, 23}, {18, 11}},
      {{0, 0, 400}, {3, 4}, {0, 1}},
      {{100, 100, 50}, {37, 23}, {174, 146}},
      {{100, 100, 25}, {1, 0}, {104, 100}},
      {{0, 0, 150}, {3, 2}, {2, 1}},
      {{0, 0, 200}, {-1, -3}, {-1, -2}},  // left of and above the view: the pixel there
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewToMap(c.view, c.v), c.map) << c.v.zoom << "% at " << c.view.x << "," << c.view.y;
  }
  // A map rectangle drawn at a zoom covers exactly the view pixels that
  // show its map pixels.
  for (int32_t zoom : kZoomLevels) {
    const Viewport v{-37, 55, zoom};
    const Rect r = MapRectToView({10, 60, 33, 91}, v);
    for (int32_t x = r.left - 2; x < r.right + 2; ++x) {
      const bool inside = x >= r.left && x < r.right;
      const int32_t mx = ViewToMap({x, 0}, v).x;
      EXPECT_EQ(inside, mx >= 10 && mx < 33) << zoom << "% view x " << x;
    }
  }
}

TEST(ViewportTest, ZoomStepsStayWithinTheLevelsAndKeepThePointUnderThePointer) {
  EXPECT_EQ(SteppedZoom(100, 1), 150);
  EXPECT_EQ(SteppedZoom(100, -1), 75);
  EXPECT_EQ(SteppedZoom(100, -3), 25);
  EXPECT_EQ(SteppedZoom(25, -1), 25);
  EXPECT_EQ(SteppedZoom(400, 2), 400);
  EXPECT_EQ(SteppedZoom(120, 1), 150) << "from between the levels to the next";
  const Viewport start{300, -40, 100};
  const Point pointer{211, 137};
  const Point held = ViewToMap(pointer, start);
  Viewport v = start;
  for (int32_t zoom : {400, 25, 150, 50, 100}) {
    v = ZoomAround(v, pointer, zoom);
    EXPECT_EQ(v.zoom, zoom);
    EXPECT_EQ(ViewToMap(pointer, v), held) << zoom << "%";
  }
  EXPECT_EQ(v, start) << "back at 100 %, the view is where it was";
}

TEST(ViewportTest, MapLengthsOfViewPixels) {
  EXPECT_EQ(MapLength(40, 100), 40);
  EXPECT_EQ(MapLength(40, 400), 10);
  EXPECT_EQ(MapLength(40, 25), 160);
  EXPECT_EQ(MapLength(1, 400), 1) << "never less than a pixel";
  EXPECT_EQ(MapLength(0, 400), 0);
}

TEST(ViewportTest, SnappingGoesToTheNearestGridLine) {
  struct Case {
    int64_t v;
    int32_t grid;
    int32_t snapped;
  } cases[] = {
      {0, 50, 0},     {24, 50, 0},    {25, 50, 50},   {74, 50, 50},    {-24, 50, 0},
      {-26, 50, -50}, {-25, 50, 0},   {7, 5, 5},      {8, 5, 10},      {249, 500, 0},
      {250, 500, 500}, {37, 0, 37},   {int64_t{INT32_MAX} + 10, 50, INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapToGrid(c.v, c.grid), c.snapped) << c.v << " on " << c.grid;
  EXPECT_EQ((Grid{false, 50}).Snap(), 0);
  EXPECT_EQ((Grid{true, 20}).Snap(), 20);
}

TEST(ViewportTest, AClickInTheMiniMapNamesTheMapPointThereAndCentresTheView) {
  // A 1000 x 500 map in a 260 x 260 mini map: an image of 260 x 130 at y 65.
  const Rect image{0, 65, 260, 195};
  EXPECT_EQ(MiniMapToMap({130, 130}, image, 1000, 500), (Point{500, 250}));
  EXPECT_EQ(MiniMapToMap({0, 65}, image, 1000, 500), (Point{0, 0}));
  EXPECT_EQ(MiniMapToMap({300, 0}, image, 1000, 500), (Point{1000, 0})) << "outside the image: its edge";
  EXPECT_EQ(MiniMapToMap({5, 5}, {0, 0, 0, 0}, 1000, 500), (Point{0, 0}));
  // The view's area framed on the picture, held within it.
  EXPECT_EQ(MapAreaToMiniMap({-150, -150, 250, 250}, image, 1000, 500), (Rect{0, 65, 65, 130}));
  EXPECT_EQ(MapAreaToMiniMap({500, 0, 2000, 500}, image, 1000, 500), (Rect{130, 65, 260, 195}));
  const Viewport centred = CentredOn({0, 0, 200}, {500, 250}, 430, 480);
  EXPECT_EQ(ViewToMap({215, 240}, centred), (Point{500, 250}));
  EXPECT_EQ(centred.zoom, 200);
}

}  // namespace
}  // namespace bkm::editor
