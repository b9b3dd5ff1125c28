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

// The rectangle moved from map pixels to the device of a view whose top-left
// corner shows map point (area.left, area.top).
inline Rect ToDevice(const Rect& r, const Rect& area) {
  return {r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top};
}

}  // namespace bkm
