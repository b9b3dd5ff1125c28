// The main window's procedure: the hub that routes commands, timers, keys,
// socket events and the game's own messages to their owners.
#include <windows.h>
#include <imm.h>

#include <cstdio>

#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "game/shell/win32/wide_text.h"

namespace bkm {

namespace {

constexpr int kPanelWidth = 280;

// A command runs only when menu 101 holds an item with its id.
bool IsMenuCommand(HWND window, UINT id) {
  return GetMenuState(GetMenu(window), id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

// Sizes the window for a client area of the view plus the panel and centres
// it on the screen.
void SizeForView(App& app) {
  const GameSetting& g = app.ctx.plain.settings.game;
  RECT r{0, 0, g.viewWidth + kPanelWidth, g.viewHeight};
  AdjustWindowRect(&r, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, TRUE);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  SetWindowPos(app.MainWindow(), nullptr, x, y, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void OnFirstShow(App& app) {
  HWND main = app.MainWindow();
  SetMainTitle(app, "IDLE", 0);
  app.ctx.plain.ownPlayerId = app.ctx.plain.clientFlag == 0 ? 0 : kNoPlayer;
  ShowWindow(main, SW_RESTORE);
  SizeForView(app);
  RECT r;
  GetWindowRect(main, &r);
  SetWindowPos(main, nullptr, r.left, r.top - 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(main, &r);
  HWND chatList = static_cast<HWND>(app.ctx.plain.chatListWindow);
  SetWindowPos(chatList, nullptr, r.left, r.bottom, r.right - r.left, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow(main);
  ShowWindow(chatList, SW_SHOWNOACTIVATE);
  SetFocus(main);
  if (app.ctx.plain.settings.appInit == 0) {
    PostMessageW(main, WM_COMMAND, ID_USER_SETTINGS, 0);
    app.ctx.plain.settings.appInit = 1;
  }
}

void OnCommand(App& app, UINT id) {
  HWND main = app.MainWindow();
  switch (id) {
    case ID_APP_ABOUT:
      ShowAboutBox(app);
      break;
    case ID_APP_EXIT:
      SendMessageW(main, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void CloseImeOf(HWND window) {
  HIMC context = ImmGetContext(window);
  if (context) {
    ImmSetOpenStatus(context, FALSE);
    ImmReleaseContext(window, context);
  }
}

void OnDestroy(App& app, HWND window) {
  SendMessageW(window, WM_COMMAND, ID_LEAVE_ROOM, 0);
  if (app.ctx.plain.lobbyWindow) DestroyWindow(static_cast<HWND>(app.ctx.plain.lobbyWindow));
  KillTimer(window, kTimerGamepad);
  KillTimer(window, kTimerUpkeep);
  PostQuitMessage(0);
}

}  // namespace

void SetMainTitle(App& app, const char* state_text, int count) {
  char state[64];
  std::snprintf(state, sizeof state, state_text, count);
  char title[128];
  std::snprintf(title, sizeof title, "Brakmor - %s - %s", app.ctx.map.Name().c_str(), state);
  SetWindowTextCp932(app.MainWindow(), title);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  App& app = TheApp();
  switch (message) {
    case WM_CREATE:
      SetTimer(window, kTimerGamepad, 50, nullptr);
      SetTimer(window, kTimerUpkeep, 1000, nullptr);
      return 0;
    case WM_DESTROY:
      OnDestroy(app, window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETFOCUS:
      CloseImeOf(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // Commands the program sends itself (lParam 0, not from an accelerator
      // or the menu) still pass the gate of the menu's items.
      if (IsMenuCommand(window, id)) OnCommand(app, id);
      return 0;
    }
    case kMsgFirstShow:
      OnFirstShow(app);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace bkm
