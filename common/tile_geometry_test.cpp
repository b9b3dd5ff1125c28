#include "common/tile_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkm {
namespace {

TEST(TileGeometry, HundredPixelsOfA32PixelPictureFromEachEnd) {
  const std::vector<TileSpan> fromLeft = TileSpans(32, 0, 100, -500, 500, false);
  EXPECT_EQ(fromLeft, (std::vector<TileSpan>{{0, 32, 0}, {32, 32, 0}, {64, 32, 0}, {96, 4, 0}}));
  // From the right the strip is at the left end and shows the picture's right part.
  const std::vector<TileSpan> fromRight = TileSpans(32, 0, 100, -500, 500, true);
  EXPECT_EQ(fromRight, (std::vector<TileSpan>{{68, 32, 0}, {36, 32, 0}, {4, 32, 0}, {0, 4, 28}}));
}

TEST(TileGeometry, OnlyCellsInViewStayOnTheAnchoredGrid) {
  // View 50-150 of a rectangle 0-1000: cells from 32 to 160, none earlier.
  EXPECT_EQ(TileSpans(32, 0, 1000, 50, 150, false),
            (std::vector<TileSpan>{{32, 32, 0}, {64, 32, 0}, {96, 32, 0}, {128, 32, 0}}));
  // Tiling from the bottom: the grid ends at 1000, so cells end at 1000 - 32k.
  EXPECT_EQ(TileSpans(32, 0, 1000, 850, 950, true),
            (std::vector<TileSpan>{{936, 32, 0}, {904, 32, 0}, {872, 32, 0}, {840, 32, 0}}));
  // Nothing in view.
  EXPECT_TRUE(TileSpans(32, 0, 100, 200, 300, false).empty());
  EXPECT_TRUE(TileSpans(32, 0, 100, -300, -200, true).empty());
  EXPECT_TRUE(TileSpans(0, 0, 100, 0, 100, false).empty());
  // An object as wide as 32 bits allow: only the cells in view.
  EXPECT_EQ(TileSpans(32, INT32_MIN, INT32_MAX, 0, 40, false).size(), 2u);
  EXPECT_EQ(TileSpans(32, INT32_MIN, INT32_MAX, 0, 40, true).size(), 2u);
}

TEST(TileGeometry, CellsAreRowsOfColumnsWithTheirCutOffsets) {
  const std::vector<TileCell> cells = TileCells(32, 20, {-1000, -1000, 1000, 1000}, {-40, -30, 0, 0}, true, true);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].target, (Rect{-32, -20, 0, 0}));
  EXPECT_EQ(cells[3].target, (Rect{-40, -30, -32, -20}));
  EXPECT_EQ(cells[3].srcX, 24);
  EXPECT_EQ(cells[3].srcY, 10);
}

// Every pixel of the view gets exactly one background cell, and every cell
// lies on the grid of its region's anchor edge: the patterns meet the map's
// border without gaps, overlaps or shifts, wherever the view is.
TEST(TileGeometry, BackgroundCoversEveryViewOnceAndLinesUpWithTheBorder) {
  const int32_t mapW = 100, mapH = 70, tile = 32;
  const Rect views[] = {
      {-600, -500, -120, -140},  // wholly above left of the map
      {-400, 20, -200, 60},      // wholly left, beside the map
      {-50, -40, 430, 320},      // around the top-left corner and beyond
      {10, 10, 90, 60},          // inside
      {60, 40, 540, 400},        // around the bottom-right corner
  };
  for (const Rect& view : views) {
    std::vector<int> hits(static_cast<size_t>(view.Width()) * view.Height());
    for (const BackgroundRegion& region : BackgroundRegions(mapW, mapH)) {
      for (const TileCell& cell : TileCells(tile, tile, view, region.rect, region.fromRight, region.fromBottom)) {
        const Rect& t = cell.target;
        const int32_t gridX = region.fromRight ? region.rect.right - (t.left - cell.srcX) : t.left - cell.srcX - region.rect.left;
        const int32_t gridY = region.fromBottom ? region.rect.bottom - (t.top - cell.srcY) : t.top - cell.srcY - region.rect.top;
        EXPECT_EQ(((gridX % tile) + tile) % tile, 0) << t.left;
        EXPECT_EQ(((gridY % tile) + tile) % tile, 0) << t.top;
        for (int32_t y = std::max(t.top, view.top); y < std::min(t.bottom, view.bottom); ++y)
          for (int32_t x = std::max(t.left, view.left); x < std::min(t.right, view.right); ++x)
            ++hits[(y - view.top) * view.Width() + (x - view.left)];
      }
    }
    for (size_t i = 0; i < hits.size(); ++i) {
      ASSERT_EQ(hits[i], 1) << "view " << view.left << "," << view.top << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace bkm
