#include "game/shell/win32/commands.h"

#include "game/graphics/win32/own_tank_preview.h"
#include "game/shell/win32/input_routing.h"
#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "game/shell/win32/settings_dialogs.h"
#include "game/world/player_list.h"
#include "game/world/tick.h"

namespace bkm {

namespace {

bool Hosting(const App& app) { return app.ctx.plain.clientFlag == 0; }
SessionState StateOf(const App& app) { return app.ctx.plain.session.state; }
bool InRoomOrResult(SessionState s) { return s == SessionState::kInRoom || s == SessionState::kGameResult; }

void Repaint(App& app) {
  InvalidateRect(app.MainWindow(), nullptr, FALSE);
  UpdateWindow(app.MainWindow());
}

// The title names the map: after a new map it is set again, as the renderer
// does with each frame.
void RefreshTitle(App& app) {
  const Session& s = app.ctx.plain.session;
  Win32SessionShell(app.ctx).SetTitle(SessionTitle(s.state, app.ctx.world.map.Name(), s.count));
}

// The host's own game settings and communication interval become the
// world's, which the tick and the battle setup read. A client's world holds
// the host's values.
void SyncHostSettings(App& app) {
  if (!Hosting(app) && StateOf(app) != SessionState::kIdle) return;
  app.ctx.world.setting = app.ctx.plain.settings.game;
  app.ctx.world.comm = app.ctx.plain.settings.room.comm;
}

// --- Companion windows ---------------------------------------------------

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

// --- Room commands -------------------------------------------------------

// The host's room: the listening socket, the host's own record, in room.
void OpenHostRoom(App& app) {
  GameContext& ctx = app.ctx;
  ctx.plain.clientFlag = 0;
  if (app.roomHost.OpenRoomSocket() == 0) return;
  ctx.world.ownPlayerId = 0;
  ctx.world.watchedPlayerId = 0;
  SyncHostSettings(app);
  MakeHostPlayer(ctx.world.players, ctx.plain.settings.playerName, ctx.plain.settings.game.hp);
  EnterSessionState(app, SessionState::kInRoom);
  Repaint(app);
}

void CreateOrChangeRoom(App& app) {
  if (!ShowRoomSettingsDialog(app)) return;
  if (app.ctx.plain.roomSocket == kNoSocket) {
    OpenHostRoom(app);
    return;
  }
  SyncHostSettings(app);
  if (app.ctx.plain.roomRegistered) {
    // The lobby client sends the changed RoomSetting to the lobby here.
  }
}

void DirectEntry(App& app) {
  if (!ShowDirectEntryDialog(app)) return;
  // Joining the given host as a client (ResolveHost, then OpenRoom with the
  // client flag 1) is the room client's and plugs in here.
}

void GameSettings(App& app) {
  if (!ShowGameSettingsDialog(app)) return;
  GameContext& ctx = app.ctx;
  if (InRoomOrResult(StateOf(app))) {
    RestoreLiveObjects(ctx.world);
    // The room's senders send the game settings to every client here
    // (SendGameSettings for each connection).
  } else if (StateOf(app) == SessionState::kIdle) {
    ctx.world.ownPlayerId = Hosting(app) ? 0 : kNoPlayerId;
  }
  SyncHostSettings(app);
  ResetMainView(app, false);
  RefreshTitle(app);
  Repaint(app);
}

void UnregisterRoom(App& app) {
  // The lobby client closes its connection here.
  app.ctx.plain.roomRegistered = 0;
  EnterSessionState(app, StateOf(app));
}

void OwnTank(App& app) {
  GraphicsOwnTankPreview preview(app.graphics);
  if (!ShowOwnTankDialog(app, static_cast<int>(app.graphics.bodyPictures.size()), &preview)) return;
  if (Hosting(app)) {
    RoomSenders(app).BroadcastPlayerList();
    Repaint(app);
  } else {
    // The room client sends the own team and tank picture to the host here
    // (CK_TEAMCHANGE).
  }
}

void StartBattleCommand(App& app) {
  SyncHostSettings(app);
  SessionCall call(app);
  StartBattle(call.parts);
}

void EndBattleCommand(App& app) {
  SessionCall call(app);
  EndBattle(call.parts, true);
}

void LeaveRoom(App& app) {
  GameContext& ctx = app.ctx;
  if (Hosting(app)) {
    // Closes every client's socket and the listening socket, then the lobby
    // connection, and enters idle.
    app.roomHost.CloseRoom();
  } else {
    // The room client's CloseRoom: the socket to the host.
    if (ctx.plain.roomSocket != kNoSocket) {
      app.sockets.Close(ctx.plain.roomSocket);
      app.wire.ForgetSocket(ctx.plain.roomSocket);
      ctx.plain.roomSocket = kNoSocket;
    }
    ctx.world.ownPlayerId = kNoPlayerId;
    EnterSessionState(app, SessionState::kIdle);
  }
  Repaint(app);
}

// --- Timers --------------------------------------------------------------

// What the host's tick tells the game.
class HostWorldEvents : public WorldEvents {
 public:
  explicit HostWorldEvents(App& app) : app_(app) {}
  void SoundEventAnnounced(const SoundEvent&) override {
    // The room's senders send it to every client (BroadcastSoundEvent), and
    // the sound engine plays it here (PlaySoundEvent).
  }
  void ObjectChanged(size_t) override {
    // The room's senders send the object to every client here
    // (BroadcastObjectChange).
  }
  void BattleEnded() override {
    SessionCall call(app_);
    EndBattle(call.parts, false);
  }

 private:
  App& app_;
};

void OnTickTimer(App& app) {
  if (StateOf(app) == SessionState::kRunning) {
    HostWorldEvents events(app);
    RunTick(app.ctx.world, events, app.ctx.plain.input.keyboard);
    if (StateOf(app) == SessionState::kRunning) {
      RoomSenders(app).BroadcastGameState();
      return;
    }
  }
  KillTimer(app.MainWindow(), kTimerTick);
}

}  // namespace

// --- Ports of the battle states ------------------------------------------

void SoundCallPoint::Play(int) {
  // The sound engine's Play (effect number, one pass) plugs in here.
}

void LobbyCallPoint::RoomStateChanged(SessionState) {
  // The lobby client sends the room's state to the lobby here when the room
  // is registered.
}

// The room protocol's senders plug in here. Until they do, a host's clients
// are admitted by the room host but receive no battle messages.
// The host rebuilds its tank sprites whenever it sends the player list.
void RoomSenders::BroadcastPlayerList() {
  GraphicsState& g = app_.graphics;
  RebuildTankSprites(g.tanks, app_.ctx.world.players, g.bodyPictures, g.barrelPictures);
  InvalidateRect(app_.MainWindow(), nullptr, FALSE);
}
void RoomSenders::BroadcastGameReset() {}
void RoomSenders::BroadcastGameState() {}
void RoomSenders::BroadcastCountdown(int32_t) {}
void RoomSenders::BroadcastDamageLog() {}
void RoomSenders::BroadcastGameEnd() {}
void RoomSenders::ForgetDividedInTransit() {}

SessionCall::SessionCall(App& app)
    : shell(app.ctx),
      senders(app),
      parts{app.ctx.plain.session,
            app.ctx.world,
            RoomRole{app.ctx.plain.clientFlag == 0, app.ctx.plain.roomRegistered != 0},
            app.ctx.plain.settings.interval,
            shell,
            sound,
            lobby,
            senders} {}

void EnterSessionState(App& app, SessionState state) {
  SessionCall call(app);
  EnterState(call.parts, state);
}

void ResetMainView(App& app, bool centre) {
  const GamePlain& p = app.ctx.plain;
  const GameSetting& g = app.ctx.world.setting;
  ResetViewWindow(app.graphics, {app.MainWindow(), app.Instance(), p.versionText, p.legalNotice}, g.viewWidth,
                  g.viewHeight, centre);
}

void ShellSceneHost::RefreshWindowTitle() { RefreshTitle(app_); }

void ShellSceneHost::InvalidateMiniMap() {
  if (app_.ctx.plain.miniMapWindow) InvalidateRect(static_cast<HWND>(app_.ctx.plain.miniMapWindow), nullptr, FALSE);
}

void FollowMainWindow(App& app) {
  for (UINT command : {ID_TOGGLE_CHAT_LIST, ID_TOGGLE_MINIMAP}) {
    HWND companion = Companion(app, command);
    if (companion && IsWindowVisible(companion)) MoveToPlace(app.MainWindow(), companion, PlaceOf(command));
  }
}

void OnMainTimer(App& app, UINT_PTR id) {
  switch (id) {
    case kTimerTick:
      OnTickTimer(app);
      break;
    case kTimerCountDown: {
      SessionCall call(app);
      CountDownStep(call.parts);
      break;
    }
    case kTimerRedraw: {
      SessionCall call(app);
      RedrawTimerStep(call.parts);
      break;
    }
    case kTimerUpkeep:
      // The host's keep-alive (outside a running battle) and the client's
      // settings request (RequestSettingsIfMissing) plug in here.
      break;
    default:
      break;
  }
}

void RunCommand(App& app, UINT id) {
  switch (id) {
    case ID_USER_SETTINGS: ShowUserSettingsDialog(app); break;
    case ID_GAME_SETTINGS: GameSettings(app); break;
    case ID_LOBBY:
      // The lobby client connects (or asks for the room list) and shows the
      // lobby window here.
      break;
    case ID_DIRECT_ENTRY: DirectEntry(app); break;
    case ID_ROOM_CREATE: CreateOrChangeRoom(app); break;
    case ID_LOBBY_REGISTER:
      // The lobby client registers the room here.
      break;
    case ID_LOBBY_UNREGISTER: UnregisterRoom(app); break;
    case ID_READY: break;  // changes nothing, in any state
    case ID_START_BATTLE: StartBattleCommand(app); break;
    case ID_END_BATTLE: EndBattleCommand(app); break;
    case ID_LEAVE_ROOM: LeaveRoom(app); break;
    case ID_APP_EXIT: SendMessageW(app.MainWindow(), WM_CLOSE, 0, 0); break;
    case ID_TOGGLE_MINIMAP:
    case ID_TOGGLE_RESULT:
    case ID_TOGGLE_CHAT_LIST:
    case ID_TOGGLE_CHAT_INPUT: ToggleCompanion(app, id); break;
    case ID_OWN_TANK: OwnTank(app); break;
    case ID_GAMEPAD_SETTINGS: ShowGamepadDialog(app); break;
    case ID_KEYBOARD_SETTINGS: ShowKeyboardDialog(app); break;
    default: break;
  }
}

// --- The room host's view of the game ------------------------------------

SessionState RoomHostAdapter::CurrentState() const { return app_.ctx.plain.session.state; }

void RoomHostAdapter::EnterIdleState() {
  EnterSessionState(app_, SessionState::kIdle);
  Repaint(app_);
}

void RoomHostAdapter::BroadcastPlayerList() { RoomSenders(app_).BroadcastPlayerList(); }

void RoomHostAdapter::SendRoomStateToLobby() { LobbyCallPoint().RoomStateChanged(CurrentState()); }

void RoomHostAdapter::CloseLobbyConnection() {
  // The lobby client closes its connection here; the room leaves the lobby.
  app_.ctx.plain.roomRegistered = 0;
}

void RoomHostAdapter::RedrawPanel() { InvalidateRect(app_.MainWindow(), nullptr, FALSE); }

void RoomHostAdapter::RepaintAllWindows() {
  const GamePlain& p = app_.ctx.plain;
  for (WindowHandle w : {p.mainWindow, p.miniMapWindow, p.resultWindow, p.chatListWindow}) {
    if (w) InvalidateRect(static_cast<HWND>(w), nullptr, FALSE);
  }
}

DispatchResult RoomHostAdapter::OnFrame(SocketHandle, const FrameView&) {
  // The host's message handlers (the room dispatcher) take a client's frames here.
  return DispatchResult::kKeepReading;
}

}  // namespace bkm
