// The game process: the one GameContext and the shell's own ports and handles.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "game/base/window_messages.h"
#include "game/graphics/win32/scene.h"
#include "game/net/room_host.h"
#include "game/net/win32/winsock_port.h"
#include "game/net/wire.h"
#include "game/shell/game_context.h"
#include "game/shell/win32/commands_room.h"
#include "game/base/win32/error_reporting.h"

namespace bkm {

struct App;

// What the scene asks of the shell: the panel (black until the heads-up
// display draws it), the title after a count-down frame, the mini map's repaint.
class ShellSceneHost : public SceneHost {
 public:
  explicit ShellSceneHost(App& app) : app_(app) {}
  void DrawHud(HDC) override {}
  void RefreshWindowTitle() override;
  void InvalidateMiniMap() override;

 private:
  App& app_;
};

struct App {
  GameContext ctx;
  FileErrorLog errorLog;
  MessageBoxes messages{&ctx.plain.mainWindow};
  HACCEL accelerators = nullptr;

  // The room's network: Winsock posting WM_USER+1 to the main window, the
  // framing layer and the host's side of a room.
  WinsockPort sockets{nullptr, kMsgRoomSocket};
  Wire wire{sockets, ctx.world.ownPlayerId};
  RoomHostAdapter roomShell{*this};
  RoomHost roomHost{{sockets, wire, ctx.world, messages, roomShell, roomShell, ctx.plain.roomSocket}};

  // Pictures, sprites and the back buffer; released at shut-down.
  GraphicsState graphics;
  ShellSceneHost sceneHost{*this};

  HWND MainWindow() const { return static_cast<HWND>(ctx.plain.mainWindow); }
  HINSTANCE Instance() const { return static_cast<HINSTANCE>(ctx.plain.instance); }
};

App& TheApp();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void ShowAboutBox(App& app);

}  // namespace bkm
