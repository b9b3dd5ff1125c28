#include "game/input/gamepad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/input/testing/control_recorder.h"
#include "game/input/testing/scripted_joystick.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::ControlRoom;
using testing::ScriptedJoystick;

constexpr PadButtons kDefaultPad{1, 2, 4, 8, 16, 32};
constexpr uint32_t kCentre = 32767;
constexpr uint32_t kFireButton = 1, kReloadButton = 2, kShiftButton = 8;

JoystickPosition Buttons(uint32_t buttons) { return {kCentre, kCentre, buttons}; }

// A gamepad in a running battle, its latch as a battle start leaves it.
struct Gamepad {
  explicit Gamepad(bool hosting) : room(hosting) {
    ResetControlsForBattle(input);
    input.joystick = joystick.range;
  }
  void Poll(std::optional<JoystickPosition> reading) {
    joystick.readings.push_back(reading);
    room.Run([&] { PollGamepad(input, kDefaultPad, joystickId, joystick, room.scene); });
  }
  ControlRoom room;
  InputState input{};
  ScriptedJoystick joystick;
  int32_t joystickId = 0;
};

struct PadCase {
  std::string name;
  bool hosting;
  std::vector<JoystickPosition> polls;
  std::vector<ControlState> delivered;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class PadSequence : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadSequence, DeliversChangesWithOneShotButtonsFiringOncePerPress) {
  const PadCase& c = GetParam();
  Gamepad pad(c.hosting);
  for (const JoystickPosition& p : c.polls) pad.Poll(p);
  EXPECT_THAT(pad.room.Delivered(), ElementsAreArray(c.delivered));
}

INSTANTIATE_TEST_SUITE_P(
    Gamepad, PadSequence,
    ::testing::Values(
        PadCase{"HeldFireFiresOnce", false,
                {Buttons(kFireButton), Buttons(kFireButton), Buttons(kFireButton)}, {0x010}},
        PadCase{"ReleasedAndPressedFiresAgain", true,
                {Buttons(kFireButton), Buttons(0), Buttons(kFireButton)}, {0x010, 0x000, 0x010}},
        PadCase{"ReloadWhileFireIsHeldSendsReloadOnly", false,
                {Buttons(kFireButton), Buttons(kFireButton | kReloadButton)}, {0x010, 0x020}},
        PadCase{"HeldShiftStaysInEveryWord", false,
                {Buttons(kShiftButton), Buttons(kShiftButton | kFireButton), Buttons(kShiftButton)},
                {0x080, 0x090, 0x080}},
        PadCase{"StickDrivesAndTurnsTheBody", true,
                {{kCentre, 0, 0}, {65535, 0, 0}, {65535, 0, 0}, {kCentre, kCentre, 0}},
                {0x001, 0x009, 0x000}},
        PadCase{"UnassignedButtonsChangeNothing", false, {Buttons(64 | 128)}, {}}),
    [](const auto& info) { return info.param.name; });

struct AxisCase {
  JoystickRange range;
  uint32_t position;
  ControlState xBits, yBits;
};

TEST(Gamepad, AxisThresholdsComeFromTheReportedRange) {
  const AxisCase cases[] = {
      // The usual range: low 16383, high 49150, both exclusive.
      {{0, 65535, 0, 65535}, 16382, control::kBodyLeft, control::kForward},
      {{0, 65535, 0, 65535}, 16383, 0, 0},
      {{0, 65535, 0, 65535}, 49150, 0, 0},
      {{0, 65535, 0, 65535}, 49151, control::kBodyRight, control::kBack},
      // A small range: centre 511, low 255, high 766.
      {{0, 1023, 0, 1023}, 254, control::kBodyLeft, control::kForward},
      {{0, 1023, 0, 1023}, 767, control::kBodyRight, control::kBack},
      {{0, 1023, 0, 1023}, 600, 0, 0},
      // The centre of a range that does not start at 0: (1000 + 3000) / 2.
      {{1000, 3000, 1000, 3000}, 999, control::kBodyLeft, control::kForward},
      {{1000, 3000, 1000, 3000}, 3001, control::kBodyRight, control::kBack},
      // Ranges near the top of 32 bits do not wrap.
      {{0xFFFFFFF0, 0xFFFFFFFF, 0, 65535}, 0, control::kBodyLeft, control::kForward},
  };
  for (const AxisCase& c : cases) {
    uint32_t latch = 0;
    EXPECT_EQ(GamepadBits({c.position, kCentre, 0}, c.range, kDefaultPad, latch) & 0x00C, c.xBits)
        << "x " << c.position << " in " << c.range.xMin << "-" << c.range.xMax;
    EXPECT_EQ(GamepadBits({kCentre, c.position, 0}, c.range, kDefaultPad, latch) & 0x003, c.yBits)
        << "y " << c.position;
  }
}

TEST(Gamepad, ButtonsFollowTheirAssignedMasks) {
  PadButtons pad = kDefaultPad;
  pad.atack = 0x8000;  // button 16
  pad.lTurn = 16 | 64;  // either of two buttons
  uint32_t latch = 0;
  EXPECT_EQ(GamepadBits(Buttons(0x8000 | 64), {0, 65535, 0, 65535}, pad, latch),
            control::kFire | control::kBarrelLeft);
  EXPECT_EQ(latch, control::kReload | control::kShotMode) << "the buttons that are up may fire again";
}

TEST(Gamepad, KeyboardAndGamepadReplaceEachOthersWords) {
  Gamepad pad(true);
  const KeyAssignments keys{87, 83, 65, 68, 13, 82, 67, 17, 37, 39};
  pad.room.Run([&] { OnKeyDown(pad.input, keys, pad.room.scene, 87); });
  pad.Poll(Buttons(kShiftButton));
  pad.room.Run([&] { OnKeyDown(pad.input, keys, pad.room.scene, 68); });
  EXPECT_THAT(pad.room.written, ElementsAre(0x001, 0x080, 0x009));
}

TEST(Gamepad, AFailedSendIsRetriedByTheNextPoll) {
  Gamepad pad(false);
  pad.room.sender.failAt = {0};
  pad.Poll(Buttons(kFireButton));
  pad.Poll(Buttons(kFireButton));
  pad.Poll(Buttons(kFireButton));
  EXPECT_THAT(pad.room.sender.sent, ElementsAre(0x010));
  EXPECT_EQ(pad.room.sender.calls, 2);
}

TEST(Gamepad, PollDoesNothingWithoutAJoystickADialogABattleOrAReading) {
  struct Gate {
    const char* name;
    void (*apply)(Gamepad&);
  };
  static int dialog;
  const Gate gates[] = {
      {"no joystick", [](Gamepad& g) { g.joystickId = kNoJoystick; }},
      {"dialog open", [](Gamepad& g) { g.input.gamepadDialog = &dialog; }},
      {"not running", [](Gamepad& g) { g.room.scene.running = false; }},
  };
  for (const Gate& gate : gates) {
    Gamepad pad(true);
    gate.apply(pad);
    pad.Poll(Buttons(kFireButton));
    EXPECT_THAT(pad.room.written, ElementsAre()) << gate.name;
    EXPECT_EQ(pad.joystick.reads, 0) << gate.name;
  }
  Gamepad unreadable(true);
  unreadable.Poll(std::nullopt);
  unreadable.Poll(Buttons(0));
  EXPECT_THAT(unreadable.room.written, ElementsAre()) << "a failed reading is no change";
}

TEST(Gamepad, ProbeTakesTheFirstReadableDeviceAndItsRange) {
  ScriptedJoystick joystick;
  joystick.devices = 4;
  joystick.readableFrom = 2;
  joystick.readings = {Buttons(0)};
  joystick.range = {0, 1023, 0, 255};
  JoystickRange range{};
  EXPECT_EQ(ProbeJoystick(joystick, range), 2);
  EXPECT_EQ(range.xMax, 1023u);
  EXPECT_EQ(range.yMax, 255u);

  ScriptedJoystick none;
  none.devices = 0;
  EXPECT_EQ(ProbeJoystick(none, range), kNoJoystick);
  none.devices = 16;  // the service reports slots, none of them plugged
  none.readableFrom = 16;
  EXPECT_EQ(ProbeJoystick(none, range), kNoJoystick);
}

}  // namespace
}  // namespace bkm
