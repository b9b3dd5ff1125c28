// The game process: the one GameContext and the objects the application
// composes from every layer (the ports it implements and hands down).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "game/base/win32/error_reporting.h"
#include "game/base/window_messages.h"
#include "game/graphics/win32/mini_map.h"
#include "game/graphics/win32/scene.h"
#include "game/lobby/lobby_client.h"
#include "game/lobby/win32/lobby_dialog.h"
#include "game/lobby/win32/lobby_platform.h"
#include "game/net/room_session.h"
#include "game/net/win32/chat_windows.h"
#include "game/net/win32/winsock_port.h"
#include "game/session/win32/result_window.h"
#include "game/shell/game_context.h"
#include "game/shell/win32/app_ports.h"
#include "game/shell/win32/session_shell.h"
#include "game/sound/win32/win32_sound.h"

namespace bkm {

struct App;

// What the scene asks of the application: the panel, the title after a
// count-down frame, the mini map's repaint.
class ShellSceneHost : public SceneHost {
 public:
  explicit ShellSceneHost(App& app) : app_(app) {}
  void DrawHud(HDC dc) override;
  void RefreshWindowTitle() override;
  void InvalidateMiniMap() override;

 private:
  App& app_;
};

// What the room session asks of the application.
class ShellRoomHost : public RoomSessionShell {
 public:
  explicit ShellRoomHost(App& app) : app_(app) {}
  void EnterState(SessionState state) override;
  void Repaint() override;
  void RedrawPanel() override;
  void RepaintAllWindows() override;
  void PlayersChanged() override;
  void ReportRoomStateToLobby() override;
  void CloseLobbyConnection() override;
  void LayOutView() override;
  void MapChanged() override;
  void ShowConnectionLost() override;
  // To the chat list window.
  void ShowChatLine(const ChatRecord& record) override;

 private:
  App& app_;
};

// The chat input's Enter: the line to the room and to the own chat list.
class ShellChatInput : public ChatInputHost {
 public:
  explicit ShellChatInput(App& app) : app_(app) {}
  void SubmitChatLine(std::string_view typed, ChatMode mode) override;

 private:
  App& app_;
};

// What the lobby client asks of the application.
class ShellLobbyHost : public LobbyShell {
 public:
  explicit ShellLobbyHost(App& app) : app_(app) {}
  bool RoomSocketOpen() const override;
  void ReapplySessionState() override;
  void CancelRoomSettingsDialog() override;
  void HideGameWindows() override;
  void ShowGameWindows() override;
  void JoinRoom(uint32_t hostAddress) override;

 private:
  App& app_;
};

struct App {
  GameContext ctx;
  FileErrorLog errorLog;
  MessageBoxes messages{&ctx.plain.mainWindow};
  HACCEL accelerators = nullptr;

  // The sound effects and their playback thread, opened after the windows
  // exist and closed first at shut-down; before every part that plays.
  Win32Sound audio;

  // The ports of the battle states and the room: one of each for the whole run.
  Win32SessionShell battleShell{ctx};
  SoundCallPoint sound{audio.engine};
  LobbyCallPoint lobbyReport{*this};
  TickCountClock clock;

  // The room: Winsock posting WM_USER+1 to the main window, and the room
  // session of either role over it.
  WinsockPort sockets{nullptr, kMsgRoomSocket};
  WinsockHostLookup hostLookup;
  ShellRoomHost roomHost{*this};
  RoomSession room{{sockets, errorLog, messages, ctx.world, ctx.plain.session, ctx.plain.settings, roomHost,
                    battleShell, sound, lobbyReport, clock, hostLookup}};

  // The lobby: Winsock posting WM_USER+2 to the lobby dialog, which is the
  // lobby client's view.
  WinsockPort lobbySockets{nullptr, kMsgLobbySocket};
  WinsockNameLookup names;
  ShellLobbyHost lobbyHost{*this};
  LobbyDialog lobbyDialog;
  LobbyClient lobby{{lobbySockets, names, clock, messages, errorLog, lobbyDialog, lobbyHost, ctx.plain.settings,
                     ctx.world, ctx.plain.session, ctx.plain.lobbySocket, ctx.plain.roomRegistered}};

  // Pictures, sprites and the back buffer; released at shut-down.
  GraphicsState graphics;
  ShellSceneHost sceneHost{*this};

  // The companion windows' state, their creation parameters.
  MiniMapParts miniMap{graphics.miniMap, ctx.world, ctx.plain.session, graphics.objectPictures,
                       [this] { sceneHost.RefreshWindowTitle(); }};
  ResultWindow results{ctx.world, {}, {}};
  ChatListParts chatList{ctx.world, ctx.plain.session};
  ShellChatInput chatInputHost{*this};
  ChatInput chatInput{chatInputHost};

  HWND MainWindow() const { return static_cast<HWND>(ctx.plain.mainWindow); }
  HINSTANCE Instance() const { return static_cast<HINSTANCE>(ctx.plain.instance); }
};

// The main window's procedure; the window is created with its App as the
// creation parameter and keeps it in its window data.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void ShowAboutBox(App& app);

}  // namespace bkm
