#include "game/graphics/panel_geometry.h"

#include <gtest/gtest.h>

namespace bkm {
namespace {

TEST(PanelRowTest, RowsOfSixteenPixelsFromFiveRightOfTheView) {
  struct Case {
    int x, y, viewWidth;
    size_t players;
    int row;
  } cases[] = {
      {480, 5, 480, 3, 0},    {639, 20, 480, 3, 0},    {500, 21, 480, 3, 1},  {500, 52, 480, 3, 2},
      {500, 53, 480, 3, -1},  {500, 4, 480, 3, -1},    {479, 10, 480, 3, -1}, {500, 324, 480, 20, 19},
      {500, 325, 480, 20, -1}, {500, 5, 480, 0, -1},   {600, 5, 640, 3, -1},  {640, 5, 640, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PanelRowAt(c.x, c.y, c.viewWidth, c.players), c.row) << c.x << "," << c.y << " view " << c.viewWidth;
}

}  // namespace
}  // namespace bkm
