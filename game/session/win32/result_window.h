// The game result window (dialog 115): the ranking list at the top and the
// damage list below it, two report list views refilled at each battle end
// and sorted by the column the user clicks. Modeless, created hidden at
// start-up by the application, never destroyed before shut-down.
#pragma once

#include <windows.h>

#include "game/session/result_dialog_ids.h"
#include "game/session/results.h"
#include "game/world/world.h"

namespace bkm {

// One list view, the rows it was filled from and the user's sort choice,
// which outlives each refill.
struct ResultList {
  HWND view = nullptr;
  ListSortState sort;
  ResultTable table;
};

// The window's state, its creation parameter.
struct ResultWindow {
  const World& world;  // the players and the damage log
  ResultList ranking;
  ResultList damage;
};

// The procedure: WM_USER+6 runs RefreshResults; a column click sorts its
// list; the close box and Esc hide the window.
INT_PTR CALLBACK ResultWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Both lists refilled from the world (the ranking sorted as the user last
// chose, the damage list in log order), the window centred on the screen,
// brought to the top and shown.
void RefreshResults(HWND dialog, ResultWindow& window);

}  // namespace bkm
