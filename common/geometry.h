// Rectangles and points of the scene, in map pixels or device pixels;
// rectangles have exclusive right and bottom edges.
#pragma once

#include <cstdint>

namespace bkm {

struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  int32_t x;
  int32_t y;

  friend bool operator==(const Point&, const Point&) = default;
};

// True when the two rectangles share at least one pixel.
inline bool Intersects(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A 64-bit coordinate brought into what GDI takes; map objects from a file
// or a host may lie anywhere in 32 bits, and differences of those overflow.
constexpr int32_t ClampToInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// The rectangle moved from map pixels to the device of a view whose top-left
// corner shows map point (area.left, area.top).
inline Rect ToDevice(const Rect& r, const Rect& area) {
  const auto minus = [](int32_t a, int32_t b) { return ClampToInt32(int64_t{a} - b); };
  return {minus(r.left, area.left), minus(r.top, area.top), minus(r.right, area.left), minus(r.bottom, area.top)};
}

}  // namespace bkm
