// The panel drawn into the back buffer at the right of the view: the rows of
// the players and the watched tank's status lines (game/graphics/panel.h).
#pragma once

#include <windows.h>

#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// The heads-up display into `dc`, which holds the back buffer; called by
// PresentFrame through the scene's host. Without its font nothing is drawn
// and the panel stays as it was.
void DrawHud(HDC dc, const World& world, SessionState state);

}  // namespace bkm
