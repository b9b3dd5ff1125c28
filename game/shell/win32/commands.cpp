#include "game/shell/win32/commands.h"

#include "game/graphics/win32/own_tank_preview.h"
#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "game/shell/win32/app_ports.h"
#include "game/shell/win32/companions.h"
#include "game/shell/win32/input_routing.h"
#include "game/shell/win32/settings_dialogs.h"
#include "game/world/tick.h"

namespace bkm {

namespace {

SessionState StateOf(const App& app) { return app.ctx.plain.session.state; }

// --- Room commands -------------------------------------------------------

void CreateOrChangeRoom(App& app) {
  if (!ShowRoomSettingsDialog(app)) return;
  if (app.room.CreateOrChangeRoom() == RoomCreateResult::kChanged) app.lobby.RoomSettingChanged();
}

void DirectEntry(App& app) {
  if (!ShowDirectEntryDialog(app)) return;
  app.room.DirectEntry(app.ctx.plain.directEntryHost);
}

void GameSettings(App& app) {
  if (!ShowGameSettingsDialog(app)) return;
  app.room.GameSettingsChanged();
  ResetMainView(app, false);
  RefreshTitle(app);
  RepaintMainView(app);
}

void OwnTank(App& app) {
  GraphicsOwnTankPreview preview(app.graphics);
  if (!ShowOwnTankDialog(app, static_cast<int>(app.graphics.bodyPictures.size()), &preview)) return;
  app.room.OwnTankChanged();
}

void StartBattleCommand(App& app) {
  app.room.SyncHostSettings();
  SessionCall call(app);
  StartBattle(call.parts);
}

void EndBattleCommand(App& app) {
  SessionCall call(app);
  EndBattle(call.parts, true);
}

// --- Timers --------------------------------------------------------------

// What the host's tick tells the game.
class HostWorldEvents : public WorldEvents {
 public:
  explicit HostWorldEvents(App& app) : app_(app) {}
  void SoundEventAnnounced(const SoundEvent& event) override { app_.room.BroadcastSoundEvent(event); }
  void ObjectChanged(size_t objectIndex) override { app_.room.BroadcastObjectChange(objectIndex); }
  void BattleEnded() override {
    SessionCall call(app_);
    EndBattle(call.parts, false);
  }

 private:
  App& app_;
};

void OnTickTimer(App& app) {
  if (StateOf(app) == SessionState::kRunning) {
    // The tick's sound events, object changes and game state (or the
    // battle's end) go to each client in one send.
    RoomSession::TickSends sends(app.room);
    HostWorldEvents events(app);
    RunTick(app.ctx.world, events, app.ctx.plain.input.keyboard);
    if (StateOf(app) == SessionState::kRunning) {
      app.room.BroadcastGameState();
      return;
    }
    // The tick ended the battle.
    KillTimer(app.MainWindow(), kTimerTick);
    RepaintMainView(app);
    return;
  }
  KillTimer(app.MainWindow(), kTimerTick);
}

}  // namespace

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
      app.room.OnUpkeepTimer();
      break;
    default:
      break;
  }
}

void RunCommand(App& app, UINT id) {
  switch (id) {
    case ID_USER_SETTINGS: ShowUserSettingsDialog(app); break;
    case ID_GAME_SETTINGS: GameSettings(app); break;
    case ID_LOBBY: app.lobby.OpenLobby(); break;
    case ID_DIRECT_ENTRY: DirectEntry(app); break;
    case ID_ROOM_CREATE: CreateOrChangeRoom(app); break;
    case ID_LOBBY_REGISTER: app.lobby.RegisterRoom(); break;
    case ID_LOBBY_UNREGISTER: app.lobby.UnregisterRoom(); break;
    case ID_READY: break;  // changes nothing, in any state
    case ID_START_BATTLE: StartBattleCommand(app); break;
    case ID_END_BATTLE: EndBattleCommand(app); break;
    case ID_LEAVE_ROOM: app.room.LeaveRoom(); break;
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

}  // namespace bkm
