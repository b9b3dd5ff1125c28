// The commands of menu 101 and accelerator table 105, and the main window's
// timers: each is routed to the layer that decides.
#pragma once

#include <windows.h>

namespace bkm {

struct App;

// Carries out one command of the menu (the caller has checked that menu 101
// holds it); the About box is the window procedure's own.
void RunCommand(App& app, UINT id);

// Timers 1, 2, 4 and 5 of the main window.
void OnMainTimer(App& app, UINT_PTR id);

}  // namespace bkm
