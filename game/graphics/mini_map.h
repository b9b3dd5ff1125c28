// What the mini map draws over its picture of the whole map during a battle:
// a frame round the part the main view shows, a red frame round the sniper
// scope's part, and the ids of the living tanks of the watched player's team.
// Plain arithmetic over the fit of the map image; win32/mini_map.h draws it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/map_image.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// An id drawn horizontally centred on `x` with its top at `top`.
struct MiniMapLabel {
  int32_t x;
  int32_t top;
  std::string text;  // "%02d"
};

struct MiniMapOverlay {
  std::optional<Rect> viewFrame;   // light grey
  std::optional<Rect> scopeFrame;  // red; while the watched tank's scope is on
  std::vector<MiniMapLabel> labels;
};

// The overlay in client coordinates of the mini map, whose map image lies at
// `fit.rect` scaled by `fit.scale`; empty outside a running battle and its
// result, and without a watched player.
MiniMapOverlay MakeMiniMapOverlay(const World& world, SessionState state, const MapImageFit& fit);

}  // namespace bkm
