#include "game/graphics/sprite_pixels.h"

#include <algorithm>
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

namespace {

// floor(a / b) and ceil(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The columns [from, to) of [0, n) for which lo <= x0 + i * step < hi.
struct Span {
  int32_t from, to;
};
Span Within(int64_t x0, int64_t step, int64_t lo, int64_t hi, int32_t n) {
  int64_t from = 0, to = n;
  if (step > 0) {
    from = CeilDiv(lo - x0, step);
    to = CeilDiv(hi - x0, step);
  } else if (step < 0) {
    from = FloorDiv(x0 - hi, -step) + 1;
    to = FloorDiv(x0 - lo, -step) + 1;
  } else if (x0 < lo || x0 >= hi) {
    return {0, 0};
  }
  from = std::clamp<int64_t>(from, 0, n);
  to = std::clamp<int64_t>(to, from, n);
  return {static_cast<int32_t>(from), static_cast<int32_t>(to)};
}

// The nearest-pixel inverse mapping of a turn, row by row: for destination
// row j of a W x H frame, the source position of column i is
// ((xs + i c) >> 10, (ys + i s) >> 10) relative to the part of the source
// frame that is held, and the columns that land inside the part form one
// span, worked out at once instead of tested pixel by pixel.
class TurnRows {
 public:
  TurnRows(int32_t dstWidth, int32_t dstHeight, int32_t angleDegrees, const BlockRect& part, int32_t srcWidth,
           int32_t srcHeight)
      : t_(FixedCosSin(angleDegrees)),
        width_(dstWidth),
        height_(dstHeight),
        halfW_((srcWidth >> 1) - part.left),
        halfH_((srcHeight >> 1) - part.bottom),
        part_(part) {}

  struct Row {
    Span span;
    int32_t xs, ys;  // fixed-point source position of column 0
  };
  Row At(int32_t j) const {
    const int32_t u = -(width_ >> 1), v = j - (height_ >> 1);
    Row r{{0, 0}, u * t_.c - v * t_.s, u * t_.s + v * t_.c};
    // (x >> 10) + half lies in [0, size) exactly when x lies in
    // [-half * 1024, (size - half) * 1024).
    const Span x = Within(r.xs, t_.c, -int64_t{halfW_} * kFixedOne, int64_t{part_.width - halfW_} * kFixedOne, width_);
    const Span y = Within(r.ys, t_.s, -int64_t{halfH_} * kFixedOne, int64_t{part_.height - halfH_} * kFixedOne, width_);
    const int32_t from = std::max(x.from, y.from);
    r.span = {from, std::max(from, std::min(x.to, y.to))};
    return r;
  }
  const uint8_t* Source(const uint8_t* src, int32_t srcStride, int32_t xs, int32_t ys) const {
    return src + static_cast<std::ptrdiff_t>((ys >> kFixedShift) + halfH_) * srcStride +
           ((xs >> kFixedShift) + halfW_) * 3;
  }
  FixedTrig Trig() const { return t_; }

 private:
  FixedTrig t_;
  int32_t width_, height_, halfW_, halfH_;
  BlockRect part_;
};

}  // namespace

void TurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride, int32_t angleDegrees,
                const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStride) {
  TurnPixels(dst, {0, 0, dstWidth, dstHeight}, dstStride, dstWidth, dstHeight, angleDegrees, src,
             {0, 0, srcWidth, srcHeight}, srcWidth, srcHeight, srcStride);
}

BlockRect TurnedOpaquePart(int32_t dstWidth, int32_t dstHeight, int32_t angleDegrees, const uint8_t* src,
                           const BlockRect& srcPart, int32_t srcWidth, int32_t srcHeight, int32_t srcStride,
                           uint8_t transparent) {
  if (srcPart.Empty()) return {};
  const TurnRows rows(dstWidth, dstHeight, angleDegrees, srcPart, srcWidth, srcHeight);
  const FixedTrig t = rows.Trig();
  const auto opaque = [&](const TurnRows::Row& r, int32_t i) {
    const uint8_t* p = rows.Source(src, srcStride, r.xs + i * t.c, r.ys + i * t.s);
    return p[0] != transparent || p[1] != transparent || p[2] != transparent;
  };
  int32_t left = dstWidth, right = 0, bottom = dstHeight, top = 0;
  for (int32_t j = 0; j < dstHeight; ++j) {
    const TurnRows::Row r = rows.At(j);
    // From each end of the row's span inwards, to its first opaque pixel;
    // only the transparent margins are looked at.
    int32_t from = r.span.from, to = r.span.to;
    while (from < to && !opaque(r, from)) ++from;
    while (to > from && !opaque(r, to - 1)) --to;
    if (from == to) continue;
    left = std::min(left, from);
    right = std::max(right, to);
    bottom = std::min(bottom, j);
    top = j + 1;
  }
  if (top == 0) return {};
  return {left, bottom, right - left, top - bottom};
}

void TurnPixels(uint8_t* dst, const BlockRect& dstPart, int32_t dstStride, int32_t dstWidth, int32_t dstHeight,
                int32_t angleDegrees, const uint8_t* src, const BlockRect& srcPart, int32_t srcWidth,
                int32_t srcHeight, int32_t srcStride) {
  if (srcPart.Empty()) return;
  const TurnRows rows(dstWidth, dstHeight, angleDegrees, srcPart, srcWidth, srcHeight);
  const FixedTrig t = rows.Trig();
  for (int32_t j = dstPart.bottom; j < dstPart.bottom + dstPart.height; ++j) {
    const TurnRows::Row r = rows.At(j);
    const int32_t from = std::max(r.span.from, dstPart.left);
    const int32_t to = std::min(r.span.to, dstPart.left + dstPart.width);
    if (from >= to) continue;
    uint8_t* out = dst + static_cast<std::ptrdiff_t>(j - dstPart.bottom) * dstStride + (from - dstPart.left) * 3;
    int32_t xs = r.xs + from * t.c, ys = r.ys + from * t.s;
    for (int32_t i = from; i < to; ++i, out += 3, xs += t.c, ys += t.s)
      std::memcpy(out, rows.Source(src, srcStride, xs, ys), 3);
  }
}

BlockRect OpaqueBounds(const uint8_t* block, int32_t width, int32_t height, int32_t stride, uint8_t transparent) {
  const auto clear = [&](int32_t j, int32_t from, int32_t to) {  // columns [from, to) of row j
    const uint8_t* p = block + static_cast<std::ptrdiff_t>(j) * stride;
    return std::all_of(p + from * 3, p + to * 3, [transparent](uint8_t b) { return b == transparent; });
  };
  int32_t bottom = 0, top = height;
  while (bottom < top && clear(bottom, 0, width)) ++bottom;
  while (top > bottom && clear(top - 1, 0, width)) --top;
  if (bottom == top) return {};
  // Each row is looked at only left of the columns found so far, and right.
  int32_t left = width, right = 0;
  for (int32_t j = bottom; j < top; ++j) {
    for (int32_t i = 0; i < left; ++i) {
      if (!clear(j, i, i + 1)) {
        left = i;
        break;
      }
    }
    for (int32_t i = width; i > right; --i) {
      if (!clear(j, i - 1, i)) {
        right = i;
        break;
      }
    }
  }
  return {left, bottom, right - left, top - bottom};
}

void CopyBlockPart(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, const BlockRect& rect) {
  for (int32_t j = 0; j < rect.height; ++j) {
    std::memcpy(dst + static_cast<std::ptrdiff_t>(j) * dstStride,
                src + static_cast<std::ptrdiff_t>(rect.bottom + j) * srcStride + rect.left * 3,
                static_cast<size_t>(rect.width) * 3);
  }
}

BlockRect QuarterTurnedRect(const BlockRect& r, int32_t frameHeight) {
  // Source column c becomes row c; source row r becomes column h - 1 - r.
  if (r.Empty()) return {};
  return {frameHeight - r.bottom - r.height, r.left, r.height, r.width};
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
