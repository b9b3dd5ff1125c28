// The companion windows around the main window: the mini map at its right,
// the game result and the chat list below it, the chat input above it.
#pragma once

#include <windows.h>

namespace bkm {

struct App;

// F2, F3, F4 and F8: a hidden companion is shown at its place, a visible one
// hidden.
void ToggleCompanion(App& app, UINT command);

// A visible chat list follows to its place below the main window, a visible
// mini map to its place at the right.
void FollowMainWindow(App& app);

}  // namespace bkm
