// A joystick whose readings are scripted: each poll takes the next one.
#pragma once

#include <deque>
#include <optional>

#include "game/input/gamepad.h"

namespace bkm::testing {

class ScriptedJoystick : public JoystickPort {
 public:
  // nullopt: this reading fails as an unplugged device does.
  std::deque<std::optional<JoystickPosition>> readings;
  JoystickRange range{0, 65535, 0, 65535};
  uint32_t devices = 1;
  int32_t readableFrom = 0;  // lower ids cannot be read
  int reads = 0;

  uint32_t DeviceCount() override { return devices; }
  bool ReadPosition(int32_t id, JoystickPosition& out) override {
    ++reads;
    if (id < readableFrom || readings.empty()) return false;
    const std::optional<JoystickPosition> next = readings.front();
    readings.pop_front();
    if (!next) return false;
    out = *next;
    return true;
  }
  bool ReadRange(int32_t, JoystickRange& out) override {
    out = range;
    return true;
  }
};

}  // namespace bkm::testing
