// The portable decisions of drawing a map, shared by the game's view and the
// editor's: which objects a layer draws, and where an object's picture goes.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "common/map_file.h"

namespace bkm {

// Whether the layer (`front`) draws the object: its layer, not a team area
// unless asked, not a team base without a team, in view, not destroyed.
bool DrawsMapObject(const MapObject& object, const Rect& area, bool front, bool withTeamAreas);
// The top-left corner at which a w x h picture is centred in `rect`.
Point CentredPicture(const Rect& rect, int32_t width, int32_t height);

}  // namespace bkm
