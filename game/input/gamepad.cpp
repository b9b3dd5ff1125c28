#include "game/input/gamepad.h"

namespace bkm {

namespace {

struct AxisBits {
  ControlState low, high;  // below a quarter of the range, above three quarters
};

ControlState AxisBit(uint32_t position, uint32_t min, uint32_t max, AxisBits bits) {
  // Widened, so that ranges near the top of 32 bits cannot wrap.
  const uint64_t centre = (uint64_t{min} + max) / 2;
  const uint64_t low = centre / 2;
  const uint64_t high = centre + centre / 2;
  if (position > high) return bits.high;
  if (position < low) return bits.low;
  return 0;
}

struct ButtonBinding {
  uint32_t PadButtons::*mask;
  ControlState bit;
};
// Fire, reload and shot mode act once per press.
constexpr ButtonBinding kOneShotButtons[] = {
    {&PadButtons::atack, control::kFire},
    {&PadButtons::reload, control::kReload},
    {&PadButtons::shotMode, control::kShotMode},
};
constexpr ButtonBinding kHeldButtons[] = {
    {&PadButtons::shift, control::kShift},
    {&PadButtons::lTurn, control::kBarrelLeft},
    {&PadButtons::rTurn, control::kBarrelRight},
};

}  // namespace

int32_t ProbeJoystick(JoystickPort& joystick, JoystickRange& range) {
  const uint32_t devices = joystick.DeviceCount();
  for (uint32_t id = 0; id < devices; ++id) {
    JoystickPosition position;
    if (!joystick.ReadPosition(static_cast<int32_t>(id), position)) continue;
    if (!joystick.ReadRange(static_cast<int32_t>(id), range)) range = {};
    return static_cast<int32_t>(id);
  }
  return kNoJoystick;
}

ControlState GamepadBits(const JoystickPosition& position, const JoystickRange& range,
                         const PadButtons& pad, uint32_t& latch) {
  ControlState bits = AxisBit(position.x, range.xMin, range.xMax, {control::kBodyLeft, control::kBodyRight});
  bits |= AxisBit(position.y, range.yMin, range.yMax, {control::kForward, control::kBack});
  for (const ButtonBinding& b : kOneShotButtons) {
    if ((position.buttons & pad.*b.mask) != 0) {
      bits |= b.bit;
    } else {
      latch |= b.bit;
    }
  }
  for (const ButtonBinding& b : kHeldButtons) {
    if ((position.buttons & pad.*b.mask) != 0) bits |= b.bit;
  }
  return bits;
}

void PollGamepad(InputState& input, const PadButtons& pad, int32_t joystickId,
                 JoystickPort& joystick, const ControlScene& scene) {
  if (joystickId == kNoJoystick || input.gamepadDialog != nullptr || !scene.running) return;
  JoystickPosition position;
  if (!joystick.ReadPosition(joystickId, position)) return;

  const ControlState bits = GamepadBits(position, input.joystick, pad, input.padLatch);
  if (bits == input.lastPadBits) return;
  // A held one-shot button is out of the latch and does not fire again.
  if (DeliverControls(scene, input.padLatch & bits) != 0) return;  // the next poll retries
  input.padLatch &= ~(bits & control::kOneShot);
  input.lastPadBits = bits;
}

}  // namespace bkm
