// The assignment dialogs of the controls: the gamepad dialog (122), which
// captures the pressed button into the focused field, and the keyboard dialog
// (123), where virtual-key codes are typed. OK puts the new assignments into
// the settings at once; Cancel and the close box change nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "game/base/settings.h"
#include "game/input/gamepad.h"
#include "game/input/input_state.h"

namespace bkm {

// What the dialogs work on. While a dialog is open its handle is recorded
// in `input` (the gamepad dialog stops the polling then).
struct AssignmentDialogParts {
  HINSTANCE instance;
  HWND owner;
  InputState& input;
  PadButtons& pad;
  KeyAssignments& keys;
  int32_t joystickId;
};

void ShowGamepadDialog(const AssignmentDialogParts& parts, JoystickPort& joystick);
// With the system's joystick.
void ShowGamepadDialog(const AssignmentDialogParts& parts);
void ShowKeyboardDialog(const AssignmentDialogParts& parts);

}  // namespace bkm
