// The joystick port over the multimedia joystick functions.
#pragma once

#include "game/input/gamepad.h"

namespace bkm {

class WinmmJoystick : public JoystickPort {
 public:
  uint32_t DeviceCount() override;
  bool ReadPosition(int32_t id, JoystickPosition& out) override;
  bool ReadRange(int32_t id, JoystickRange& out) override;
};

}  // namespace bkm
