// Where the copies of a tiled picture go: a grid of tile-sized cells anchored
// at one edge of the tiled rectangle, limited to the cells in view and cut to
// the rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/geometry.h"

namespace bkm {

// One cell along one axis: where its drawn part starts (map pixels), how
// long it is, and at which offset into the picture it starts.
struct TileSpan {
  int32_t start;
  int32_t length;
  int32_t offset;

  friend bool operator==(const TileSpan&, const TileSpan&) = default;
};

// The cells along one axis covering [first, last) of the tiled rectangle as
// far as it lies in [viewFirst, viewLast), anchored at `first`, or at `last`
// when `fromEnd`.
std::vector<TileSpan> TileSpans(int32_t tileSize, int32_t first, int32_t last, int32_t viewFirst, int32_t viewLast,
                                bool fromEnd);

// One copy of the picture: the drawn part in map pixels and where it starts
// in the picture.
struct TileCell {
  Rect target;
  int32_t srcX;
  int32_t srcY;
};

// Every cell of a tw x th grid over `rect` that lies in `area`, row by row.
std::vector<TileCell> TileCells(int32_t tileWidth, int32_t tileHeight, const Rect& area, const Rect& rect,
                                bool fromRight, bool fromBottom);

// A part of the map background: the floor over the map, or one of the eight
// regions of surroundings around it, with the edge it is anchored at.
struct BackgroundRegion {
  Rect rect;
  bool fromRight;
  bool fromBottom;
};

// The floor region first, then left, right, top, bottom, top-left, top-right,
// bottom-left and bottom-right, so that every pattern lines up with the map's
// border. Unbounded sides reach 10,000,000 pixels.
std::array<BackgroundRegion, 9> BackgroundRegions(int32_t mapWidth, int32_t mapHeight);

}  // namespace bkm
