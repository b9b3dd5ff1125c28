#include "editor/viewport.h"

#include <algorithm>
#include <iterator>

namespace bkm::editor {

namespace {

// Division that rounds toward minus infinity, so that view points left of
// or above the view (a drag held outside it) fall on the map pixel there.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t ValidZoom(int32_t zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

// Map pixels from the view's corner to the map pixel that holds the left
// (top) edge of view pixel `at`: the view's corner shows the corner itself.
int64_t MapOffset(int32_t at, int32_t zoom) { return FloorDiv(int64_t{at} * kFullSize, ValidZoom(zoom)); }

}  // namespace

Point ViewToMap(Point at, const Viewport& v) {
  return {ClampToInt32(v.x + MapOffset(at.x, v.zoom)), ClampToInt32(v.y + MapOffset(at.y, v.zoom))};
}

int64_t MapToView(int64_t map, int32_t corner, int32_t zoom) {
  // The first view pixel that shows the map coordinate or one after it.
  return -FloorDiv(-(map - corner) * ValidZoom(zoom), kFullSize);
}

Rect MapRectToView(const Rect& r, const Viewport& v) {
  return {ClampToInt32(MapToView(r.left, v.x, v.zoom)), ClampToInt32(MapToView(r.top, v.y, v.zoom)),
          ClampToInt32(MapToView(r.right, v.x, v.zoom)), ClampToInt32(MapToView(r.bottom, v.y, v.zoom))};
}

int32_t MapLength(int64_t viewPixels, int32_t zoom) {
  if (viewPixels <= 0) return 0;
  return ClampToInt32(std::max<int64_t>(1, viewPixels * kFullSize / ValidZoom(zoom)));
}

int32_t SteppedZoom(int32_t zoom, int steps) {
  zoom = ValidZoom(zoom);
  if (steps > 0) {
    for (int32_t level : kZoomLevels) {
      if (level > zoom && --steps == 0) return level;
    }
    return kMaxZoom;
  }
  if (steps < 0) {
    for (auto it = std::rbegin(kZoomLevels); it != std::rend(kZoomLevels); ++it) {
      if (*it < zoom && ++steps == 0) return *it;
    }
    return kMinZoom;
  }
  return zoom;
}

Viewport ZoomAround(const Viewport& v, Point at, int32_t zoom) {
  const Point held = ViewToMap(at, v);
  zoom = ValidZoom(zoom);
  return {ClampToInt32(held.x - MapOffset(at.x, zoom)), ClampToInt32(held.y - MapOffset(at.y, zoom)), zoom};
}

int32_t SnapToGrid(int64_t v, int32_t grid) {
  if (grid <= 0) return ClampToInt32(v);
  return ClampToInt32(FloorDiv(v + grid / 2, grid) * grid);
}

Point MiniMapToMap(Point at, const Rect& image, int32_t mapWidth, int32_t mapHeight) {
  const int64_t w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return {0, 0};
  const int64_t x = std::clamp<int64_t>(int64_t{at.x} - image.left, 0, w);
  const int64_t y = std::clamp<int64_t>(int64_t{at.y} - image.top, 0, h);
  return {ClampToInt32(x * mapWidth / w), ClampToInt32(y * mapHeight / h)};
}

Rect MapAreaToMiniMap(const Rect& area, const Rect& image, int32_t mapWidth, int32_t mapHeight) {
  if (mapWidth <= 0 || mapHeight <= 0) return {image.left, image.top, image.left, image.top};
  const auto scale = [](int64_t v, int64_t size, int32_t first, int64_t length) {
    return ClampToInt32(first + std::clamp<int64_t>(v, 0, size) * length / size);
  };
  const int64_t w = image.Width(), h = image.Height();
  return {scale(area.left, mapWidth, image.left, w), scale(area.top, mapHeight, image.top, h),
          scale(area.right, mapWidth, image.left, w), scale(area.bottom, mapHeight, image.top, h)};
}

Viewport CentredOn(const Viewport& v, Point centre, int32_t viewWidth, int32_t viewHeight) {
  return {ClampToInt32(int64_t{centre.x} - MapLength(viewWidth, v.zoom) / 2),
          ClampToInt32(int64_t{centre.y} - MapLength(viewHeight, v.zoom) / 2), ValidZoom(v.zoom)};
}

}  // namespace bkm::editor
