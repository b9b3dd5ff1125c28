#include "game/shell/win32/companions.h"

#include "game/resources/resource.h"
#include "game/shell/win32/app.h"

namespace bkm {

namespace {

enum class Place { kRight, kBelow, kAbove };

HWND Companion(const App& app, UINT command) {
  const GamePlain& p = app.ctx.plain;
  switch (command) {
    case ID_TOGGLE_MINIMAP: return static_cast<HWND>(p.miniMapWindow);
    case ID_TOGGLE_RESULT: return static_cast<HWND>(p.resultWindow);
    case ID_TOGGLE_CHAT_LIST: return static_cast<HWND>(p.chatListWindow);
    case ID_TOGGLE_CHAT_INPUT: return static_cast<HWND>(p.chatInputWindow);
    default: return nullptr;
  }
}

Place PlaceOf(UINT command) {
  switch (command) {
    case ID_TOGGLE_MINIMAP: return Place::kRight;
    case ID_TOGGLE_CHAT_INPUT: return Place::kAbove;
    default: return Place::kBelow;
  }
}

// Moves `companion` to its place beside the main window, size and Z order unchanged.
void MoveToPlace(HWND main, HWND companion, Place place) {
  RECT m, c;
  GetWindowRect(main, &m);
  GetWindowRect(companion, &c);
  int x = m.left, y = m.bottom;
  if (place == Place::kRight) x = m.right, y = m.top;
  if (place == Place::kAbove) y = m.top - (c.bottom - c.top);
  SetWindowPos(companion, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void ToggleCompanion(App& app, UINT command) {
  HWND companion = Companion(app, command);
  if (companion == nullptr) return;
  if (IsWindowVisible(companion)) {
    ShowWindow(companion, SW_HIDE);
    return;
  }
  MoveToPlace(app.MainWindow(), companion, PlaceOf(command));
  ShowWindow(companion, SW_SHOW);
  SetFocus(command == ID_TOGGLE_CHAT_INPUT ? companion : app.MainWindow());
}

void FollowMainWindow(App& app) {
  for (UINT command : {ID_TOGGLE_CHAT_LIST, ID_TOGGLE_MINIMAP}) {
    HWND companion = Companion(app, command);
    if (companion && IsWindowVisible(companion)) MoveToPlace(app.MainWindow(), companion, PlaceOf(command));
  }
}

}  // namespace bkm
