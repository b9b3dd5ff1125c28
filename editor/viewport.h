// Where the map view looks and how large it shows the map: the map point at
// its top-left corner and the zoom, with the arithmetic between view pixels
// (of the screen) and map pixels, and the grid that drags snap to. Every
// edit is made in map pixels; at 100 % a view pixel is a map pixel.
#pragma once

#include <cstdint>

#include "common/geometry.h"

namespace bkm::editor {

// Zoom in percent of the map's own size.
constexpr int32_t kFullSize = 100;
constexpr int32_t kZoomLevels[] = {25, 50, 75, 100, 150, 200, 300, 400};
constexpr int32_t kMinZoom = 25;
constexpr int32_t kMaxZoom = 400;

struct Viewport {
  int32_t x = 0;  // the map point shown at the view's top-left corner
  int32_t y = 0;
  int32_t zoom = kFullSize;

  Point Corner() const { return {x, y}; }
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The map point under view point `at` (the map pixel that holds it).
Point ViewToMap(Point at, const Viewport& v);
// The view coordinate of a map coordinate along one axis, from the corner's
// coordinate on that axis.
int64_t MapToView(int64_t map, int32_t corner, int32_t zoom);
// The map rectangle in view pixels (clamped to 32 bits).
Rect MapRectToView(const Rect& r, const Viewport& v);
// How many map pixels `viewPixels` of the screen cover, at least 1 for a
// length of at least 1.
int32_t MapLength(int64_t viewPixels, int32_t zoom);

// The zoom level one step in (`steps` > 0) or out (< 0) from `zoom`, held
// within 25 % to 400 %.
int32_t SteppedZoom(int32_t zoom, int steps);
// The viewport at `zoom` that keeps the map point under view point `at`
// where it is on the screen.
Viewport ZoomAround(const Viewport& v, Point at, int32_t zoom);

// The grid shown over the view; while it is on, drags and Alt-resizes snap
// the edges they move to its lines.
struct Grid {
  static constexpr int32_t kMinSize = 5;
  static constexpr int32_t kMaxSize = 500;
  static constexpr int32_t kDefaultSize = 50;

  bool on = false;
  int32_t size = kDefaultSize;

  // The grid step that snapping uses now: 0 while the grid is off.
  int32_t Snap() const { return on ? size : 0; }
  friend bool operator==(const Grid&, const Grid&) = default;
};

// The grid line nearest to `v` for a step of `grid` (halves go up); `v`
// itself for a step of 0 or less.
int32_t SnapToGrid(int64_t v, int32_t grid);

// The map point under a click at `at` in a mini map that shows a `mapWidth`
// x `mapHeight` map scaled into `image` (client coordinates); the click is
// taken to the nearest point of the image.
Point MiniMapToMap(Point at, const Rect& image, int32_t mapWidth, int32_t mapHeight);

// The part of the mini map's picture that shows the map area `area`, held
// within the picture.
Rect MapAreaToMiniMap(const Rect& area, const Rect& image, int32_t mapWidth, int32_t mapHeight);

// The viewport at the same zoom whose view of `viewWidth` x `viewHeight`
// view pixels is centred on map point `centre`.
Viewport CentredOn(const Viewport& v, Point centre, int32_t viewWidth, int32_t viewHeight);

}  // namespace bkm::editor
