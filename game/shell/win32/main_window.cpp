// The main window's procedure: the hub that routes commands, timers, keys,
// socket events and the game's own messages to their owners.
#include <winsock2.h>
#include <windows.h>
#include <windowsx.h>
#include <imm.h>

#include "game/graphics/panel.h"
#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "game/shell/win32/app_ports.h"
#include "game/shell/win32/commands.h"
#include "game/shell/win32/companions.h"
#include "game/shell/win32/input_routing.h"

namespace bkm {

namespace {

constexpr int kChatListHeight = 200;
constexpr int kFirstShowLift = 100;

// A command runs only when menu 101 holds an item with its id. A disabled
// item's accelerator never arrives here: the accelerator translation skips
// it. Commands the program sends itself arrive whatever the item's state.
bool IsMenuCommand(HWND window, UINT id) {
  return GetMenuState(GetMenu(window), id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

void OnFirstShow(App& app) {
  HWND main = app.MainWindow();
  EnterSessionState(app, SessionState::kIdle);
  app.ctx.world.ownPlayerId = app.room.Hosting() ? 0 : kNoPlayerId;
  ShowWindow(main, SW_RESTORE);
  ResetMainView(app, true);
  RECT r;
  GetWindowRect(main, &r);
  SetWindowPos(main, nullptr, r.left, r.top - kFirstShowLift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(main, &r);
  HWND chatList = static_cast<HWND>(app.ctx.plain.chatListWindow);
  SetWindowPos(chatList, nullptr, r.left, r.bottom, r.right - r.left, kChatListHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow(main);
  ShowWindow(chatList, SW_SHOWNOACTIVATE);
  SetFocus(main);
  if (app.ctx.plain.settings.appInit == 0) {
    PostMessageW(main, WM_COMMAND, ID_USER_SETTINGS, 0);
    app.ctx.plain.settings.appInit = 1;
  }
}

void CloseImeOf(HWND window) {
  HIMC context = ImmGetContext(window);
  if (context) {
    ImmSetOpenStatus(context, FALSE);
    ImmReleaseContext(window, context);
  }
}

// The host removes the player whose line of the panel was double-clicked.
void OnDoubleClick(App& app, LPARAM lParam) {
  const int row = PanelRowAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), app.ctx.world.setting.viewWidth,
                             app.ctx.world.players.size());
  if (row >= 0) app.room.KickPlayer(row);
}

void OnRoomSocket(App& app, WPARAM wParam, LPARAM lParam) {
  const SocketNotice notice = DecodeSocketNotice(wParam, lParam);
  app.room.OnRoomSocketEvent(notice.socket, notice.event, notice.error);
}

void OnDestroy(App& app, HWND window) {
  SendMessageW(window, WM_COMMAND, ID_LEAVE_ROOM, 0);
  app.lobbyDialog.Destroy();
  app.ctx.plain.lobbyWindow = nullptr;
  KillTimer(window, kTimerGamepad);
  KillTimer(window, kTimerUpkeep);
  PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  App* owner = reinterpret_cast<App*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // WM_GETMINMAXINFO comes before WM_NCCREATE, before the window has its App.
  if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  App& app = *owner;
  switch (message) {
    case WM_CREATE:
      app.sockets.SetWindow(window);
      SetTimer(window, kTimerGamepad, 50, nullptr);
      SetTimer(window, kTimerUpkeep, 1000, nullptr);
      return 0;
    case WM_DESTROY:
      OnDestroy(app, window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_MOVE:
    case WM_MOVING:
      FollowMainWindow(app);
      break;
    case WM_SETFOCUS:
      CloseImeOf(window);
      return 0;
    case WM_PAINT:
      PresentFrame(app.graphics, window, app.sceneHost);
      ValidateRect(window, nullptr);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(app, wParam);
      return 0;
    case WM_KEYUP:
      OnKeyUp(app, wParam);
      return 0;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      if (!IsMenuCommand(window, id)) return 0;
      if (id == ID_APP_ABOUT) {
        ShowAboutBox(app);
      } else {
        RunCommand(app, id);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kTimerGamepad) {
        PollGamepad(app);
        app.room.OnShortTimer();
      } else {
        OnMainTimer(app, wParam);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(app, lParam);
      return 0;
    case kMsgRoomSocket:
      OnRoomSocket(app, wParam, lParam);
      return 0;
    case kMsgFirstShow:
      OnFirstShow(app);
      return 0;
    case kMsgRedraw:
      RedrawScene(app.graphics, window, app.ctx.world, app.ctx.plain.session, app.sceneHost);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace bkm
