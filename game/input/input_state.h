// The run-time state of the keyboard and gamepad controls, held in the plain
// layer of GameContext (zeroed at start-up, reset at every battle start).
#pragma once

#include <cstdint>

#include "game/world/records.h"

namespace bkm {

// The axis ranges the joystick reports of itself, read once at start-up.
struct JoystickRange {
  uint32_t xMin, xMax, yMin, yMax;
};

struct InputState {
  ControlState keyboard;  // the control word made from keys
  uint32_t padLatch;      // one-shot bits a gamepad button may fire again
  uint32_t lastPadBits;   // raw gamepad bits of the last poll that changed something
  JoystickRange joystick;
  // Set while the settings dialogs are open; the gamepad dialog stops polling.
  void* gamepadDialog;
  void* keyboardDialog;
};

}  // namespace bkm
