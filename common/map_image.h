// The whole map drawn small, as the game's and the editor's mini maps show
// it: where the scaled map lies in a client area, and the 500 x 500 blocks of
// the map that are drawn one at a time and stretched into their share of the
// target.
#pragma once

#include <cstdint>
#include <functional>

#include "common/geometry.h"

namespace bkm {

constexpr int32_t kMapImageChunk = 500;
// Four times the blocks of the largest map the editor makes (10,000 x 10,000
// is 400 blocks); a map from a file or a host with more is not drawn, so that
// absurd sizes cannot keep the program drawing (a block takes about 1.3 ms).
constexpr int64_t kMaxMapImageChunks = 1'600;

struct MapImageFit {
  Rect rect;     // in the client area
  double scale;  // client pixels per map pixel, on both axes
};

// The map fitted into a client area of `clientWidth` x `clientHeight` with
// its aspect kept: as wide as the area unless it would then be higher, and
// centred. A map without area gets an empty rectangle and scale 1.
MapImageFit FitMapImage(int32_t clientWidth, int32_t clientHeight, int32_t mapWidth, int32_t mapHeight);

// One block: the map rectangle it covers and the target rectangle it is
// stretched to (its size may be 0 where the map is much larger than the
// target).
struct MapImageChunk {
  Rect area;
  Rect target;
};

// Calls `draw` for every block of a `mapWidth` x `mapHeight` map drawn into
// `target`, row by row; none for a map without area or with more than
// kMaxMapImageChunks blocks.
void ForEachMapImageChunk(const Rect& target, int32_t mapWidth, int32_t mapHeight,
                          const std::function<void(const MapImageChunk&)>& draw);

}  // namespace bkm
