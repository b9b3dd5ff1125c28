#include "game/shell/win32/app_ports.h"

#include "common/win32/wide_text.h"
#include "game/shell/win32/app.h"

namespace bkm {

void SoundCallPoint::Play(int effect) { engine_.Play(effect, 1); }

void LobbyCallPoint::RoomStateChanged(SessionState) {
  // The lobby client sends the room's state to the lobby here when the room
  // is registered.
}

uint32_t TickCountClock::NowMs() const { return GetTickCount(); }

SessionCall::SessionCall(App& app)
    : parts{app.ctx.plain.session,
            app.ctx.world,
            RoomRole{app.room.Hosting(), app.ctx.plain.roomRegistered != 0},
            app.ctx.plain.settings.interval,
            app.battleShell,
            app.sound,
            app.lobby,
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

void ShellSceneHost::RefreshWindowTitle() { RefreshTitle(app_); }

void ShellSceneHost::InvalidateMiniMap() {
  if (app_.ctx.plain.miniMapWindow) InvalidateRect(static_cast<HWND>(app_.ctx.plain.miniMapWindow), nullptr, FALSE);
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

void ShellRoomHost::ReportRoomStateToLobby() { LobbyCallPoint().RoomStateChanged(app_.ctx.plain.session.state); }

void ShellRoomHost::LayOutView() {
  ResetMainView(app_, false);
  RefreshTitle(app_);
}

void ShellRoomHost::MapChanged() {
  if (app_.ctx.plain.miniMapWindow) SendMessageW(static_cast<HWND>(app_.ctx.plain.miniMapWindow), kMsgMiniMapInit, 0, 0);
}

void ShellRoomHost::ShowConnectionLost() {
  MessageBoxW(app_.MainWindow(), WideFromCp932("サーバーとの接続が切断されました。").c_str(), WideFromCp932("切断").c_str(),
              MB_OK);
}

void ShellRoomHost::CloseLobbyConnection() {
  // The lobby client closes its connection here; the room leaves the lobby.
  app_.ctx.plain.roomRegistered = 0;
}

}  // namespace bkm
