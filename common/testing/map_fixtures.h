// Small builders of maps for tests of what reads them: a map object of a kind
// over a rectangle, and a map of a size with its objects.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/geometry.h"
#include "common/map_file.h"

namespace bkm::testing {

inline MapObject ObjectOver(ObjectKind kind, const Rect& r, uint8_t hp = 0, uint8_t team = kNoTeam,
                            uint16_t picture = 0, uint8_t front = 0) {
  return {static_cast<uint8_t>(kind), hp, picture, front, team, r.left, r.top, r.right, r.bottom};
}

inline MapData MapOf(int32_t width, int32_t height, std::vector<MapObject> objects = {}) {
  MapData map;
  map.width = width;
  map.height = height;
  map.objects = std::move(objects);
  return map;
}

}  // namespace bkm::testing
