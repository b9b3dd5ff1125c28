// The pixel arithmetic of turning sprites: 24-bit bottom-up pixel blocks (3
// bytes per pixel in the order blue, green, red, rows padded to 4 bytes),
// turned by whole degrees in 10-bit fixed point or by exact quarter turns.
#pragma once

#include <cstdint>

namespace bkm {

// 1.0 in the fixed-point factors of a turn.
constexpr int32_t kFixedOne = 1024;
constexpr int kFixedShift = 10;

// Bytes per row of a 24-bit block: width x 3 rounded up to a multiple of 4.
constexpr int32_t DibStride(int32_t width) { return (width * 3 + 3) & ~3; }

// An angle in whole degrees brought into 0-359.
constexpr int ReduceAngle(int32_t degrees) {
  const int r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

// trunc(cos(a) x 1024) and trunc(sin(a) x 1024) of an angle in degrees.
struct FixedTrig {
  int32_t c;
  int32_t s;
};
FixedTrig FixedCosSin(int32_t degrees);

struct FrameSize {
  int32_t width;
  int32_t height;

  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The size of a w x h picture turned `degrees` counter-clockwise (1-89): the
// bounding box in fixed point, rounded down.
FrameSize TurnedFrameSize(int32_t w, int32_t h, int32_t degrees);

// Fills `dst` (W x H) with `src` (w x h) turned `angleDegrees` clockwise on
// the screen about the centres of both, nearest pixel by inverse mapping.
// Destination pixels that map outside the source keep their value.
void TurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride, int32_t angleDegrees,
                const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStride);

// Fills `dst` (h x w) with `src` (w x h) turned a quarter counter-clockwise on
// the screen; every destination pixel is written.
void QuarterTurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride, const uint8_t* src,
                       int32_t srcWidth, int32_t srcHeight, int32_t srcStride);

}  // namespace bkm
