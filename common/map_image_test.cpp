#include "common/map_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace bkm {
namespace {

TEST(MapImageFit, TheMapKeepsItsAspectAndIsCentred) {
  const struct {
    int32_t cw, ch, w, h;
    Rect rect;
  } cases[] = {
      {260, 260, 1000, 500, {0, 65, 260, 195}},   // fills the width, centred vertically
      {260, 260, 500, 2000, {97, 0, 162, 260}},   // fills the height: 65 wide, centred
      {300, 300, 500, 1000, {75, 0, 225, 300}},
      {160, 170, 1500, 1500, {0, 5, 160, 165}},
      {100, 100, 0, 500, {0, 0, 0, 0}},            // no area: nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitMapImage(c.cw, c.ch, c.w, c.h).rect, c.rect) << c.w << " x " << c.h;
  }
  EXPECT_DOUBLE_EQ(FitMapImage(260, 260, 1000, 500).scale, 0.26);
  EXPECT_DOUBLE_EQ(FitMapImage(260, 260, 500, 2000).scale, 0.13);
}

TEST(MapImageChunks, BlocksOf500CoverTheMapAndTheirShareOfTheTarget) {
  std::vector<MapImageChunk> chunks;
  ForEachMapImageChunk({0, 0, 240, 130}, 1200, 650, [&](const MapImageChunk& c) { chunks.push_back(c); });
  ASSERT_EQ(chunks.size(), 6u);
  EXPECT_EQ(chunks[0].area, (Rect{0, 0, 500, 500}));
  EXPECT_EQ(chunks[0].target, (Rect{0, 0, 100, 100}));
  EXPECT_EQ(chunks[2].area, (Rect{1000, 0, 1200, 500})) << "the last column is cut at the map's edge";
  EXPECT_EQ(chunks[2].target, (Rect{200, 0, 240, 100}));
  EXPECT_EQ(chunks[5].area, (Rect{1000, 500, 1200, 650}));
  EXPECT_EQ(chunks[5].target, (Rect{200, 100, 240, 130}));

  // Offset targets move every block.
  chunks.clear();
  ForEachMapImageChunk({10, 20, 110, 120}, 500, 500, [&](const MapImageChunk& c) { chunks.push_back(c); });
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].target, (Rect{10, 20, 110, 120}));
}

TEST(MapImageChunks, MapsWithoutAreaOrOfAbsurdSizeDrawNothing) {
  int count = 0;
  const auto counting = [&](const MapImageChunk&) { ++count; };
  ForEachMapImageChunk({0, 0, 100, 100}, 0, 500, counting);
  ForEachMapImageChunk({0, 0, 100, 100}, 500, -1, counting);
  ForEachMapImageChunk({0, 0, 100, 100}, INT32_MAX, INT32_MAX, counting);
  EXPECT_EQ(count, 0);
  ForEachMapImageChunk({0, 0, 100, 100}, 20'001, 20'000, counting);
  EXPECT_EQ(count, 0) << "one column more than the largest map drawn";
  ForEachMapImageChunk({0, 0, 100, 100}, 20'000, 20'000, counting);
  EXPECT_EQ(count, 1'600) << "the largest map still drawn";
}

}  // namespace
}  // namespace bkm
