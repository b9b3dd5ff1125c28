#include "game/shell/win32/app_ports.h"

#include "common/win32/wide_text.h"
#include "game/graphics/win32/panel.h"
#include "game/shell/win32/app.h"

namespace bkm {

void SoundCallPoint::Play(int effect) { engine_.Play(effect, 1); }

void LobbyCallPoint::RoomStateChanged(SessionState) { app_.lobby.ReportRoomState(); }

uint32_t TickCountClock::NowMs() const { return GetTickCount(); }

SessionCall::SessionCall(App& app)
    : parts{app.ctx.plain.session,
            app.ctx.world,
            RoomRole{app.room.Hosting(), app.ctx.plain.roomRegistered != 0},
            app.ctx.plain.settings.interval,
            app.battleShell,
            app.sound,
            app.lobbyReport,
            app.room} {}

void EnterSessionState(App& app, SessionState state) {
  SessionCall call(app);
  EnterState(call.parts, state);
}

void RepaintMainView(App& app) {
  InvalidateRect(app.MainWindow(), nullptr, FALSE);
  UpdateWindow(app.MainWindow());
}

void RefreshTitle(App& app) {
  const Session& s = app.ctx.plain.session;
  Win32SessionShell(app.ctx).SetTitle(SessionTitle(s.state, app.ctx.world.map.Name(), s.count));
}

void ResetMainView(App& app, bool centre) {
  const GamePlain& p = app.ctx.plain;
  const GameSetting& g = app.ctx.world.setting;
  ResetViewWindow(app.graphics, {app.MainWindow(), app.Instance(), p.versionText, p.legalNotice}, g.viewWidth,
                  g.viewHeight, centre);
}

// --- What the scene asks ---------------------------------------------------

void ShellSceneHost::DrawHud(HDC dc) { bkm::DrawHud(dc, app_.ctx.world, app_.ctx.plain.session.state); }

void ShellSceneHost::RefreshWindowTitle() { RefreshTitle(app_); }

void ShellSceneHost::InvalidateMiniMap() {
  if (app_.ctx.plain.miniMapWindow) InvalidateRect(static_cast<HWND>(app_.ctx.plain.miniMapWindow), nullptr, FALSE);
}

// --- Chat ------------------------------------------------------------------

void ShellChatInput::SubmitChatLine(std::string_view typed, ChatMode mode) {
  SubmitChatInput(app_.room.Chat(), typed, mode, app_.roomHost);
}

// --- What the room session asks --------------------------------------------

void ShellRoomHost::EnterState(SessionState state) { EnterSessionState(app_, state); }

void ShellRoomHost::Repaint() { RepaintMainView(app_); }

void ShellRoomHost::RedrawPanel() { InvalidateRect(app_.MainWindow(), nullptr, FALSE); }

void ShellRoomHost::RepaintAllWindows() {
  const GamePlain& p = app_.ctx.plain;
  for (WindowHandle w : {p.mainWindow, p.miniMapWindow, p.resultWindow, p.chatListWindow}) {
    if (w) InvalidateRect(static_cast<HWND>(w), nullptr, FALSE);
  }
}

void ShellRoomHost::PlayersChanged() {
  GraphicsState& g = app_.graphics;
  RebuildTankSprites(g.tanks, app_.ctx.world.players, g.bodyPictures, g.barrelPictures);
  InvalidateRect(app_.MainWindow(), nullptr, FALSE);
}

void ShellRoomHost::ReportRoomStateToLobby() { app_.lobby.ReportRoomState(); }

void ShellRoomHost::CloseLobbyConnection() { app_.lobby.CloseConnection(); }

// --- What the lobby client asks --------------------------------------------

bool ShellLobbyHost::RoomSocketOpen() const { return app_.room.RoomOpen(); }

void ShellLobbyHost::ReapplySessionState() { EnterSessionState(app_, app_.ctx.plain.session.state); }

void ShellLobbyHost::CancelRoomSettingsDialog() {
  if (HWND dialog = static_cast<HWND>(app_.ctx.plain.roomSettingsDialog)) SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

void ShellLobbyHost::HideGameWindows() {
  const GamePlain& p = app_.ctx.plain;
  for (WindowHandle w : {p.mainWindow, p.miniMapWindow, p.resultWindow, p.chatInputWindow, p.chatListWindow}) {
    if (w) ShowWindow(static_cast<HWND>(w), SW_HIDE);
  }
}

void ShellLobbyHost::ShowGameWindows() {
  const GamePlain& p = app_.ctx.plain;
  if (p.chatListWindow) ShowWindow(static_cast<HWND>(p.chatListWindow), SW_SHOWNOACTIVATE);
  ShowWindow(app_.MainWindow(), SW_SHOW);
  SetForegroundWindow(app_.MainWindow());
}

void ShellLobbyHost::JoinRoom(uint32_t hostAddress) { app_.room.JoinRoom(hostAddress); }

void ShellRoomHost::LayOutView() {
  ResetMainView(app_, false);
  RefreshTitle(app_);
}

void ShellRoomHost::ShowChatLine(const ChatRecord& record) {
  SendChatLine(static_cast<HWND>(app_.ctx.plain.chatListWindow), record);
}

void ShellRoomHost::MapChanged() {
  if (app_.ctx.plain.miniMapWindow) SendMessageW(static_cast<HWND>(app_.ctx.plain.miniMapWindow), kMsgMiniMapInit, 0, 0);
}

void ShellRoomHost::ShowConnectionLost() {
  MessageBoxW(app_.MainWindow(), WideFromCp932("サーバーとの接続が切断されました。").c_str(), WideFromCp932("切断").c_str(),
              MB_OK);
}


}  // namespace bkm
