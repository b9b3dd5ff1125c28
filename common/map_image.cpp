#include "common/map_image.h"

#include <algorithm>

namespace bkm {

namespace {

// Truncated toward zero, as the mini maps' arithmetic is, and kept in 32 bits.
int32_t Truncate(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

MapImageFit FitMapImage(int32_t clientWidth, int32_t clientHeight, int32_t mapWidth, int32_t mapHeight) {
  if (mapWidth <= 0 || mapHeight <= 0) return {{0, 0, 0, 0}, 1.0};
  double scale = static_cast<double>(clientWidth) / mapWidth;
  int32_t right = clientWidth;
  int32_t bottom = Truncate(mapHeight * scale);
  if (bottom > clientHeight) {
    bottom = clientHeight;
    scale = static_cast<double>(clientHeight) / mapHeight;
    right = Truncate(mapWidth * scale);
  }
  const int32_t dx = (clientWidth - right) / 2, dy = (clientHeight - bottom) / 2;
  return {{dx, dy, right + dx, bottom + dy}, scale};
}

void ForEachMapImageChunk(const Rect& target, int32_t mapWidth, int32_t mapHeight,
                          const std::function<void(const MapImageChunk&)>& draw) {
  if (mapWidth <= 0 || mapHeight <= 0) return;
  const int64_t columns = (int64_t{mapWidth} + kMapImageChunk - 1) / kMapImageChunk;
  const int64_t rows = (int64_t{mapHeight} + kMapImageChunk - 1) / kMapImageChunk;
  if (columns * rows > kMaxMapImageChunks) return;
  const double sx = static_cast<double>(int64_t{target.right} - target.left) / mapWidth;
  const double sy = static_cast<double>(int64_t{target.bottom} - target.top) / mapHeight;
  for (int64_t y0 = 0; y0 < mapHeight; y0 += kMapImageChunk) {
    for (int64_t x0 = 0; x0 < mapWidth; x0 += kMapImageChunk) {
      const int64_t x1 = std::min<int64_t>(x0 + kMapImageChunk, mapWidth);
      const int64_t y1 = std::min<int64_t>(y0 + kMapImageChunk, mapHeight);
      const int32_t left = Truncate(x0 * sx + target.left), top = Truncate(y0 * sy + target.top);
      const int32_t width = Truncate((x1 - x0) * sx), height = Truncate((y1 - y0) * sy);
      draw({{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1)},
            {left, top, ClampToInt32(int64_t{left} + width), ClampToInt32(int64_t{top} + height)}});
    }
  }
}

}  // namespace bkm
