#include "game/shell/win32/input_routing.h"

#include "game/input/controls.h"
#include "game/input/gamepad.h"
#include "game/input/win32/assignment_dialogs.h"
#include "game/input/win32/winmm_joystick.h"
#include "game/net/control_sender.h"
#include "game/resources/resource.h"
#include "game/shell/win32/app.h"

namespace bkm {

namespace {

// What the controls act on at this moment: on a client, `sender` carries the
// control messages to the host over the room socket.
ControlScene SceneOf(App& app, ControlSender& sender) {
  GamePlain& p = app.ctx.plain;
  ControlScene scene;
  scene.running = p.session.state == SessionState::kRunning;
  scene.hosting = app.room.Hosting();
  scene.players = &app.ctx.world.players;
  scene.ownPlayerId = app.ctx.world.ownPlayerId;
  scene.watchedPlayerId = &app.ctx.world.watchedPlayerId;
  scene.sender = &sender;
  return scene;
}

// The chat input opens in the chosen mode with the focus (command 40010
// shows a hidden chat input, so it is hidden first).
void OpenChatInput(App& app, WPARAM mode) {
  HWND chat = static_cast<HWND>(app.ctx.plain.chatInputWindow);
  if (chat != nullptr) {
    ShowWindow(chat, SW_HIDE);
    SendMessageW(chat, kMsgChatMode, mode, 0);
  }
  SendMessageW(app.MainWindow(), WM_COMMAND, ID_TOGGLE_CHAT_INPUT, 0);
}

AssignmentDialogParts DialogParts(App& app) {
  GamePlain& p = app.ctx.plain;
  return {app.Instance(), app.MainWindow(), p.input, p.settings.pad, p.settings.keys, p.joystickId};
}

}  // namespace

void OnKeyDown(App& app, WPARAM virtualKey) {
  GamePlain& p = app.ctx.plain;
  WireControlSender sender = app.room.ControlsToHost();
  const ControlScene scene = SceneOf(app, sender);
  switch (OnKeyDown(p.input, p.settings.keys, scene, static_cast<uint32_t>(virtualKey))) {
    case KeyOutcome::kChatToEverybody:
      OpenChatInput(app, 0);
      break;
    case KeyOutcome::kChatToTeam:
      OpenChatInput(app, 1);
      break;
    case KeyOutcome::kNone:
      break;
  }
}

void OnKeyUp(App& app, WPARAM virtualKey) {
  GamePlain& p = app.ctx.plain;
  WireControlSender sender = app.room.ControlsToHost();
  OnKeyUp(p.input, p.settings.keys, SceneOf(app, sender), static_cast<uint32_t>(virtualKey));
}

void PollGamepad(App& app) {
  GamePlain& p = app.ctx.plain;
  WinmmJoystick joystick;
  WireControlSender sender = app.room.ControlsToHost();
  PollGamepad(p.input, p.settings.pad, p.joystickId, joystick, SceneOf(app, sender));
}

void ShowGamepadDialog(App& app) { ShowGamepadDialog(DialogParts(app)); }
void ShowKeyboardDialog(App& app) { ShowKeyboardDialog(DialogParts(app)); }

}  // namespace bkm
