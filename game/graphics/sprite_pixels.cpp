#include "game/graphics/sprite_pixels.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/world/angle.h"

namespace bkm {

FixedTrig FixedCosSin(int32_t degrees) {
  const double radians = degrees * kRadiansPerDegree;
  return {static_cast<int32_t>(std::cos(radians) * kFixedOne), static_cast<int32_t>(std::sin(radians) * kFixedOne)};
}

FrameSize TurnedFrameSize(int32_t w, int32_t h, int32_t degrees) {
  const FixedTrig t = FixedCosSin(360 - degrees);
  const int32_t c = std::abs(t.c), s = std::abs(t.s);
  return {(w * c + h * s) >> kFixedShift, (w * s + h * c) >> kFixedShift};
}

void TurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride, int32_t angleDegrees,
                const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStride) {
  const FixedTrig t = FixedCosSin(angleDegrees);
  const int32_t halfW = srcWidth >> 1, halfH = srcHeight >> 1;
  for (int32_t j = 0; j < dstHeight; ++j) {
    const int32_t v = j - (dstHeight >> 1);
    uint8_t* row = dst + static_cast<std::ptrdiff_t>(j) * dstStride;
    // u x c and u x s grow by c and s per column: no multiplication inside.
    int32_t u = -(dstWidth >> 1);
    int32_t xs = u * t.c - v * t.s;
    int32_t ys = u * t.s + v * t.c;
    for (int32_t i = 0; i < dstWidth; ++i, xs += t.c, ys += t.s) {
      const int32_t sx = (xs >> kFixedShift) + halfW;
      const int32_t sy = (ys >> kFixedShift) + halfH;
      if (sx < 0 || sx >= srcWidth || sy < 0 || sy >= srcHeight) continue;
      std::memcpy(row + i * 3, src + static_cast<std::ptrdiff_t>(sy) * srcStride + sx * 3, 3);
    }
  }
}

namespace {

void Copy3(uint8_t* d, const uint8_t* s) {
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

// One pixel as one 4-byte move: the fourth byte written belongs to the next
// pixel, which is written after it, and the fourth byte read lies inside the
// block as long as the pixel is neither the first nor the last of its row.
void Copy4(uint8_t* d, const uint8_t* s) {
  uint32_t v;
  std::memcpy(&v, s, 4);
  std::memcpy(d, &v, 4);
}

}  // namespace

void QuarterTurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride, const uint8_t* src,
                       int32_t, int32_t, int32_t srcStride) {
  for (int32_t j = 0; j < dstHeight; ++j) {
    // Destination row j is source column j, read from the top source row down.
    uint8_t* d = dst + static_cast<std::ptrdiff_t>(j) * dstStride;
    const uint8_t* s = src + static_cast<std::ptrdiff_t>(dstWidth - 1) * srcStride + j * 3;
    Copy3(d, s);
    for (int32_t i = 1; i < dstWidth - 1; ++i) Copy4(d + i * 3, s - static_cast<std::ptrdiff_t>(i) * srcStride);
    if (dstWidth > 1) Copy3(d + (dstWidth - 1) * 3, s - static_cast<std::ptrdiff_t>(dstWidth - 1) * srcStride);
  }
}

}  // namespace bkm
