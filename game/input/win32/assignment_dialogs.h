// The gamepad dialog with the joystick it captures buttons from.
#pragma once

#include "game/input/gamepad.h"

namespace bkm {

struct App;

void ShowGamepadDialog(App& app, JoystickPort& joystick);

}  // namespace bkm
