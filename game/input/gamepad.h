// The gamepad: polled every 50 ms while a battle runs. Its axes drive the
// body, its buttons the assignments of the gamepad dialog.
#pragma once

#include <cstdint>

#include "game/input/controls.h"
#include "game/input/input_state.h"
#include "game/base/settings.h"

namespace bkm {

constexpr int32_t kNoJoystick = -1;

struct JoystickPosition {
  uint32_t x, y;
  uint32_t buttons;  // bit n: button n + 1 of the device is down
};

// The platform's joystick service (the multimedia joystick functions on
// Windows, a scripted device in tests).
class JoystickPort {
 public:
  virtual ~JoystickPort() = default;
  virtual uint32_t DeviceCount() = 0;
  // False when the device cannot be read (unplugged, no such id).
  virtual bool ReadPosition(int32_t id, JoystickPosition& out) = 0;
  virtual bool ReadRange(int32_t id, JoystickRange& out) = 0;
};

// The first device whose position can be read, with its axis ranges in
// `range`; kNoJoystick when there is none.
int32_t ProbeJoystick(JoystickPort& joystick, JoystickRange& range);

// The control bits of one reading: the axes past a quarter of their range
// from the centre, and the assigned buttons that are down. Buttons of fire,
// reload and shot mode that are up are set again in `latch`.
ControlState GamepadBits(const JoystickPosition& position, const JoystickRange& range,
                         const PadButtons& pad, uint32_t& latch);

// Timer 3 of the main window.
void PollGamepad(InputState& input, const PadButtons& pad, int32_t joystickId,
                 JoystickPort& joystick, const ControlScene& scene);

}  // namespace bkm
