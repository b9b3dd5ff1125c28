#include "common/tile_geometry.h"

#include <algorithm>

namespace bkm {

namespace {

constexpr int32_t kFar = 10000000;

// Map objects may span all of 32 bits, so the grid is worked out in 64 bits;
// every cell that comes out overlaps the view and so fits in 32 bits again.

// Cells from `first` onwards: none starts left of `first`, the last one is
// narrowed to end at `last`.
std::vector<TileSpan> SpansFromStart(int64_t size, int64_t first, int64_t last, int64_t viewFirst,
                                     int64_t viewLast) {
  std::vector<TileSpan> spans;
  int64_t start = first >= viewFirst ? first : viewFirst - (viewFirst - first) % size;
  const int64_t limit = std::min(last, viewLast);
  for (; start < limit; start += size) {
    spans.push_back({static_cast<int32_t>(start), static_cast<int32_t>(std::min(size, last - start)), 0});
  }
  return spans;
}

// Cells leftwards (upwards) from `last`: none ends beyond `last`, the last
// one loses the part before `first`.
std::vector<TileSpan> SpansFromEnd(int64_t size, int64_t first, int64_t last, int64_t viewFirst, int64_t viewLast) {
  std::vector<TileSpan> spans;
  int64_t end = last <= viewLast ? last : viewLast + (last - viewLast) % size;
  const int64_t limit = std::max(first, viewFirst);
  for (; end > limit; end -= size) {
    const int64_t start = end - size;
    const int64_t cut = start < first ? first - start : 0;
    spans.push_back({static_cast<int32_t>(start + cut), static_cast<int32_t>(size - cut), static_cast<int32_t>(cut)});
  }
  return spans;
}

}  // namespace

std::vector<TileSpan> TileSpans(int32_t tileSize, int32_t first, int32_t last, int32_t viewFirst, int32_t viewLast,
                                bool fromEnd) {
  if (tileSize < 1) return {};
  return fromEnd ? SpansFromEnd(tileSize, first, last, viewFirst, viewLast)
                 : SpansFromStart(tileSize, first, last, viewFirst, viewLast);
}

std::vector<TileCell> TileCells(int32_t tileWidth, int32_t tileHeight, const Rect& area, const Rect& rect,
                                bool fromRight, bool fromBottom) {
  const std::vector<TileSpan> columns = TileSpans(tileWidth, rect.left, rect.right, area.left, area.right, fromRight);
  const std::vector<TileSpan> rows = TileSpans(tileHeight, rect.top, rect.bottom, area.top, area.bottom, fromBottom);
  std::vector<TileCell> cells;
  cells.reserve(columns.size() * rows.size());
  for (const TileSpan& row : rows) {
    for (const TileSpan& column : columns) {
      cells.push_back({{column.start, row.start, column.start + column.length, row.start + row.length},
                       column.offset,
                       row.offset});
    }
  }
  return cells;
}

std::array<BackgroundRegion, 9> BackgroundRegions(int32_t w, int32_t h) {
  return {{
      {{0, 0, w, h}, false, false},
      {{-kFar, 0, 0, h}, true, false},
      {{w, 0, kFar, h}, false, false},
      {{0, -kFar, w, 0}, false, true},
      {{0, h, w, kFar}, false, false},
      {{-kFar, -kFar, 0, 0}, true, true},
      {{w, -kFar, kFar, 0}, false, true},
      {{-kFar, h, 0, kFar}, true, false},
      {{w, h, kFar, kFar}, false, false},
  }};
}

}  // namespace bkm
