#include "game/graphics/sprite_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace bkm {
namespace {

// A w x h 24-bit block whose pixel (column i, row j) holds (i, j, 7).
struct Block {
  int32_t w, h, stride;
  std::vector<uint8_t> bytes;

  Block(int32_t width, int32_t height, uint8_t fill = 0)
      : w(width), h(height), stride(DibStride(width)), bytes(static_cast<size_t>(stride) * height, fill) {}
  static Block Numbered(int32_t width, int32_t height) {
    Block b(width, height);
    for (int32_t j = 0; j < height; ++j)
      for (int32_t i = 0; i < width; ++i) b.Set(i, j, {uint8_t(i), uint8_t(j), 7});
    return b;
  }
  std::array<uint8_t, 3> At(int32_t i, int32_t j) const {
    const uint8_t* p = &bytes[j * stride + i * 3];
    return {p[0], p[1], p[2]};
  }
  void Set(int32_t i, int32_t j, std::array<uint8_t, 3> v) { std::copy(v.begin(), v.end(), &bytes[j * stride + i * 3]); }
};

Block QuarterTurn(const Block& src) {
  Block dst(src.h, src.w, 0xEE);
  QuarterTurnPixels(dst.bytes.data(), dst.w, dst.h, dst.stride, src.bytes.data(), src.w, src.h, src.stride);
  return dst;
}

TEST(SpritePixels, TurnedFrameSizesMatchTheFixedPointBoundingBox) {
  struct Case {
    int32_t w, h, degrees;
    FrameSize expected;
  };
  const Case cases[] = {
      {40, 40, 1, {40, 40}},  {40, 40, 30, {54, 54}}, {40, 40, 45, {56, 56}}, {40, 40, 60, {54, 54}},
      {40, 40, 89, {40, 40}}, {32, 48, 30, {51, 57}}, {32, 48, 45, {56, 56}}, {32, 48, 60, {57, 51}},
      {32, 48, 89, {48, 32}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TurnedFrameSize(c.w, c.h, c.degrees), c.expected) << c.w << "x" << c.h << " at " << c.degrees;
  }
  // cos 359 degrees in fixed point is 1023, not 1024: the 1-degree frame keeps its size.
  EXPECT_EQ(FixedCosSin(359).c, 1023);
}

TEST(SpritePixels, StrideAndAngleReduction) {
  EXPECT_EQ(DibStride(1), 4);
  EXPECT_EQ(DibStride(4), 12);
  EXPECT_EQ(DibStride(5), 16);
  const std::pair<int32_t, int> angles[] = {{-90, 270}, {720, 0}, {-360, 0}, {359, 359}, {-1, 359}, {361, 1}};
  for (auto [in, out] : angles) EXPECT_EQ(ReduceAngle(in), out) << in;
}

TEST(SpritePixels, QuarterTurnMovesTheTopEdgeToTheLeftEdge) {
  // Rows are bottom-up: row h-1 is the top of the picture on the screen.
  const Block src = Block::Numbered(5, 3);
  const Block q = QuarterTurn(src);
  ASSERT_EQ(q.w, 3);
  ASSERT_EQ(q.h, 5);
  for (int32_t j = 0; j < q.h; ++j)
    for (int32_t i = 0; i < q.w; ++i) EXPECT_EQ(q.At(i, j), src.At(j, src.h - 1 - i)) << i << "," << j;
  // The source's top-left corner (column 0, top row) is now bottom-left.
  EXPECT_EQ(q.At(0, 0), src.At(0, src.h - 1));
}

TEST(SpritePixels, TwoQuarterTurnsAreTheHalfTurn) {
  const Block src = Block::Numbered(5, 3);
  const Block half = QuarterTurn(QuarterTurn(src));
  ASSERT_EQ(half.w, 5);
  ASSERT_EQ(half.h, 3);
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(half.At(i, j), src.At(4 - i, 2 - j));
  // And four turns give the picture back, padding bytes aside.
  const Block full = QuarterTurn(QuarterTurn(half));
  for (int32_t j = 0; j < 3; ++j)
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(full.At(i, j), src.At(i, j));
}

TEST(SpritePixels, TurnByZeroCopiesAndTurnedCornersKeepTheFill) {
  const Block src = Block::Numbered(8, 6);
  Block same(8, 6, 0xEE);
  TurnPixels(same.bytes.data(), 8, 6, same.stride, 360, src.bytes.data(), 8, 6, src.stride);
  EXPECT_EQ(same.bytes, src.bytes);

  // A 45-degree frame of a 20 x 20 picture: the middle comes from the
  // middle, the corners lie outside the source and keep the caller's fill.
  const Block square = Block::Numbered(20, 20);
  const FrameSize size = TurnedFrameSize(20, 20, 45);
  Block turned(size.width, size.height, 0xEE);
  TurnPixels(turned.bytes.data(), turned.w, turned.h, turned.stride, 315, square.bytes.data(), 20, 20, square.stride);
  EXPECT_EQ(turned.At(turned.w / 2, turned.h / 2), square.At(10, 10));
  for (auto [i, j] : {std::pair{0, 0}, {turned.w - 1, 0}, {0, turned.h - 1}, {turned.w - 1, turned.h - 1}})
    EXPECT_EQ(turned.At(i, j), (std::array<uint8_t, 3>{0xEE, 0xEE, 0xEE}));
}

TEST(SpritePixels, SmallTurnIsCounterClockwiseOnTheScreen) {
  // A horizontal line through the middle of a 21 x 21 picture, turned 30
  // degrees counter-clockwise: its right end rises (towards higher rows,
  // since rows are bottom-up) and its left end sinks.
  Block src(21, 21);
  for (int32_t i = 0; i < 21; ++i) src.Set(i, 10, {255, 255, 255});
  const FrameSize size = TurnedFrameSize(21, 21, 30);
  Block dst(size.width, size.height);
  TurnPixels(dst.bytes.data(), dst.w, dst.h, dst.stride, 360 - 30, src.bytes.data(), 21, 21, src.stride);
  const auto whiteRow = [&](int32_t column) {
    for (int32_t j = 0; j < dst.h; ++j)
      if (dst.At(column, j)[0] == 255) return j;
    return -1;
  };
  const int32_t cx = dst.w / 2, cy = dst.h / 2;
  const int32_t right = whiteRow(cx + 8), left = whiteRow(cx - 8);
  EXPECT_GT(right, cy);
  EXPECT_LT(left, cy);
  EXPECT_NEAR(right - left, 16 * std::tan(30 * 3.141592654 / 180), 1.0);  // the slope of 30 degrees
}

TEST(SpritePixels, OpaqueBoundsHoldEveryByteThatIsNotTransparent) {
  struct Case {
    const char* what;
    uint8_t transparent;
    std::vector<std::pair<int32_t, int32_t>> opaque;  // pixels set to (9, 9, 9)
    BlockRect bounds;
  };
  const Case cases[] = {
      {"all transparent", 0, {}, {}},
      {"one pixel", 0, {{3, 2}}, {3, 2, 1, 1}},
      {"corners", 255, {{0, 0}, {6, 4}}, {0, 0, 7, 5}},
      {"a column and a row", 0, {{5, 1}, {2, 3}, {2, 1}}, {2, 1, 4, 3}},
  };
  for (const Case& c : cases) {
    Block b(7, 5, c.transparent);
    for (auto [i, j] : c.opaque) b.Set(i, j, {9, 9, 9});
    EXPECT_EQ(OpaqueBounds(b.bytes.data(), 7, 5, b.stride, c.transparent), c.bounds) << c.what;
  }
  // A mask pixel that is white but for one byte stops the light it lets through.
  Block mask(7, 5, 255);
  mask.Set(4, 4, {255, 254, 255});
  EXPECT_EQ(OpaqueBounds(mask.bytes.data(), 7, 5, mask.stride, 255), (BlockRect{4, 4, 1, 1}));
}

// The turn as written down pixel by pixel: each destination pixel is looked
// up at its inverse position and copied when that lies inside the source.
void ReferenceTurn(Block& dst, int32_t angle, const Block& src) {
  const FixedTrig t = FixedCosSin(angle);
  for (int32_t j = 0; j < dst.h; ++j)
    for (int32_t i = 0; i < dst.w; ++i) {
      const int32_t u = i - (dst.w >> 1), v = j - (dst.h >> 1);
      const int32_t sx = ((u * t.c - v * t.s) >> kFixedShift) + (src.w >> 1);
      const int32_t sy = ((u * t.s + v * t.c) >> kFixedShift) + (src.h >> 1);
      if (0 <= sx && sx < src.w && 0 <= sy && sy < src.h) dst.Set(i, j, src.At(sx, sy));
    }
}

TEST(SpritePixels, TurnsCopyWhatThePixelByPixelLookUpCopies) {
  for (auto [w, h] : {std::pair{44, 44}, {32, 48}, {7, 3}, {1, 1}}) {
    const Block src = Block::Numbered(w, h);
    for (int32_t angle = -90; angle <= 360; ++angle) {
      const FrameSize size = angle % 90 == 0 ? FrameSize{w + 2, h + 3} : TurnedFrameSize(w, h, ReduceAngle(angle) % 90);
      Block expected(size.width, size.height, 0xEE), turned(size.width, size.height, 0xEE);
      ReferenceTurn(expected, angle, src);
      TurnPixels(turned.bytes.data(), turned.w, turned.h, turned.stride, angle, src.bytes.data(), w, h, src.stride);
      ASSERT_EQ(turned.bytes, expected.bytes) << w << "x" << h << " at " << angle;
    }
  }
}

// A w x h frame whose pixels inside `part` are random and opaque, or
// transparent by chance, and transparent all around.
Block SparseFrame(int32_t w, int32_t h, const BlockRect& part, uint8_t transparent, uint32_t seed) {
  Block b(w, h, transparent);
  for (int32_t j = part.bottom; j < part.bottom + part.height; ++j)
    for (int32_t i = part.left; i < part.left + part.width; ++i) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 4 != 0) b.Set(i, j, {uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)});
    }
  return b;
}

Block Part(const Block& frame, const BlockRect& rect) {
  Block part(rect.width, rect.height);
  CopyBlockPart(part.bytes.data(), part.stride, frame.bytes.data(), frame.stride, rect);
  return part;
}

// The turns of a frame's opaque part are the opaque parts of the turns of the
// whole frame, and around them the turned frame is transparent: a sprite may
// keep only its frames' opaque parts.
TEST(SpritePixels, TurnsOfTheOpaquePartAreTheTurnedFramesOpaqueParts) {
  const struct {
    int32_t w, h;
    BlockRect part;
  } shapes[] = {{44, 44, {13, 14, 26, 16}}, {32, 32, {1, 5, 30, 22}}, {20, 9, {0, 0, 20, 9}}, {9, 20, {8, 19, 1, 1}}};
  uint32_t seed = 1;
  for (const auto& shape : shapes) {
    for (uint8_t transparent : {uint8_t{0}, uint8_t{255}}) {
      const Block frame = SparseFrame(shape.w, shape.h, shape.part, transparent, ++seed);
      const BlockRect opaque = OpaqueBounds(frame.bytes.data(), frame.w, frame.h, frame.stride, transparent);
      const Block kept = Part(frame, opaque);
      for (int32_t angle = 1; angle <= 89; angle += 4) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " at " + std::to_string(angle));
        const FrameSize size = TurnedFrameSize(shape.w, shape.h, angle);
        Block whole(size.width, size.height, transparent);
        TurnPixels(whole.bytes.data(), whole.w, whole.h, whole.stride, 360 - angle, frame.bytes.data(), frame.w,
                   frame.h, frame.stride);
        const BlockRect written = TurnedOpaquePart(size.width, size.height, 360 - angle, kept.bytes.data(), opaque,
                                                   frame.w, frame.h, kept.stride, transparent);
        ASSERT_EQ(written, OpaqueBounds(whole.bytes.data(), whole.w, whole.h, whole.stride, transparent));
        Block fromPart(std::max(written.width, 1), std::max(written.height, 1), transparent);
        TurnPixels(fromPart.bytes.data(), written, fromPart.stride, size.width, size.height, 360 - angle,
                   kept.bytes.data(), opaque, frame.w, frame.h, kept.stride);
        for (int32_t j = 0; j < whole.h; ++j)
          for (int32_t i = 0; i < whole.w; ++i) {
            const bool inside = i >= written.left && i < written.left + written.width && j >= written.bottom &&
                                j < written.bottom + written.height;
            const std::array<uint8_t, 3> clear{transparent, transparent, transparent};
            ASSERT_EQ(whole.At(i, j), inside ? fromPart.At(i - written.left, j - written.bottom) : clear)
                << i << "," << j;
          }
      }
      const Block turned = QuarterTurn(frame);
      const BlockRect turnedOpaque = OpaqueBounds(turned.bytes.data(), turned.w, turned.h, turned.stride, transparent);
      ASSERT_EQ(QuarterTurnedRect(opaque, frame.h), turnedOpaque) << shape.w << "x" << shape.h;
      const Block keptTurned = QuarterTurn(kept);
      const Block turnedKept = Part(turned, turnedOpaque);
      for (int32_t j = 0; j < turnedKept.h; ++j)
        for (int32_t i = 0; i < turnedKept.w; ++i) ASSERT_EQ(keptTurned.At(i, j), turnedKept.At(i, j));
    }
  }
}

}  // namespace
}  // namespace bkm
