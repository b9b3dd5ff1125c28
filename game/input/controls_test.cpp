#include "game/input/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/testing/control_recorder.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::ControlRoom;

constexpr uint32_t kW = 87, kEnter = 13, kCtrl = 17, kLeftArrow = 37, kQ = 81;

constexpr KeyAssignments kDefaultKeys{87, 83, 65, 68, 13, 82, 67, 17, 37, 39};

struct Key {
  bool down;
  uint32_t code;
};
constexpr Key Down(uint32_t code) { return {true, code}; }
constexpr Key Up(uint32_t code) { return {false, code}; }

struct KeyCase {
  std::string name;
  bool hosting;
  std::vector<Key> keys;
  std::vector<ControlState> delivered;
  KeyAssignments assignments = kDefaultKeys;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeySequence : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequence, DeliversOnlyTheChanges) {
  const KeyCase& c = GetParam();
  ControlRoom room(c.hosting);
  InputState input{};
  for (const Key& k : c.keys) {
    room.Run([&] {
      if (k.down) {
        OnKeyDown(input, c.assignments, room.scene, k.code);
      } else {
        OnKeyUp(input, c.assignments, room.scene, k.code);
      }
    });
  }
  EXPECT_THAT(room.Delivered(), ElementsAreArray(c.delivered));
  if (c.hosting) {
    EXPECT_THAT(room.sender.sent, ElementsAre()) << "a host sends nothing";
  }
}

KeyAssignments WithLeftOnBarrelKey() {
  KeyAssignments k = kDefaultKeys;
  k.left = kLeftArrow;
  return k;
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeySequence,
    ::testing::Values(
        KeyCase{"HostHoldingWMovesOnceAndStopsOnRelease", true,
                {Down(kW), Down(kW), Down(kW), Up(kW)}, {0x001, 0x000}},
        KeyCase{"HostHoldingEnterFiresOnce", true,
                {Down(kEnter), Down(kEnter), Down(kEnter), Up(kEnter)}, {0x010}},
        KeyCase{"ClientSendsEveryAutoRepeatOfEnter", false,
                {Down(kEnter), Down(kEnter), Down(kEnter), Up(kEnter)}, {0x010, 0x010, 0x010}},
        KeyCase{"ClientHoldingWSendsOnce", false,
                {Down(kW), Down(kW), Up(kW), Up(kW)}, {0x001, 0x000}},
        KeyCase{"ClientFiresWhileDriving", false,
                {Down(kW), Down(kEnter), Down(kEnter), Up(kEnter), Up(kW)},
                {0x001, 0x011, 0x011, 0x000}},
        KeyCase{"HostFiresWhileDrivingAndReleasingEnterKeepsDriving", true,
                {Down(kW), Down(kEnter), Up(kEnter), Up(kW)}, {0x001, 0x011, 0x000}},
        KeyCase{"HostShiftWithEnterIsASpread", true,
                {Down(kCtrl), Down(kEnter), Up(kEnter), Up(kCtrl)}, {0x080, 0x090, 0x000}},
        KeyCase{"KeyOfBothLeftAndLTurnTurnsTheBarrel", true,
                {Down(kLeftArrow), Up(kLeftArrow)}, {0x100, 0x000}, WithLeftOnBarrelKey()},
        KeyCase{"UnassignedKeyDoesNothing", false, {Down(kQ), Up(kQ)}, {}},
        KeyCase{"ReleaseOfAKeyNeverPressedDoesNothing", true, {Up(kW)}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(Keyboard, NothingActsOutsideARunningBattle) {
  for (bool hosting : {true, false}) {
    ControlRoom room(hosting);
    room.scene.running = false;
    InputState input{};
    room.Run([&] { OnKeyDown(input, kDefaultKeys, room.scene, kW); });
    room.Run([&] { OnKeyUp(input, kDefaultKeys, room.scene, kW); });
    EXPECT_THAT(room.Delivered(), ElementsAre());
    EXPECT_EQ(input.keyboard, 0u);
  }
}

TEST(Keyboard, ChatKeysOpenTheChatInputInAnyStateAndNeverDrive) {
  KeyAssignments keys = kDefaultKeys;
  keys.forward = vk::kT;
  keys.atack = vk::kY;
  for (bool running : {true, false}) {
    ControlRoom room(true);
    room.scene.running = running;
    InputState input{};
    KeyOutcome t = KeyOutcome::kNone, y = KeyOutcome::kNone;
    room.Run([&] { t = OnKeyDown(input, keys, room.scene, vk::kT); });
    room.Run([&] { y = OnKeyDown(input, keys, room.scene, vk::kY); });
    EXPECT_EQ(t, KeyOutcome::kChatToTeam);
    EXPECT_EQ(y, KeyOutcome::kChatToEverybody);
    EXPECT_THAT(room.written, ElementsAre());
    EXPECT_EQ(OnKeyDown(input, keys, room.scene, kW), KeyOutcome::kNone);
  }
}

TEST(Keyboard, AFailedClientSendChangesNothingSoTheRepeatRetries) {
  ControlRoom room(false);
  room.sender.failAt = {0};
  InputState input{};
  OnKeyDown(input, kDefaultKeys, room.scene, kW);
  EXPECT_EQ(input.keyboard, 0u);
  OnKeyDown(input, kDefaultKeys, room.scene, kW);  // the auto-repeat
  EXPECT_THAT(room.sender.sent, ElementsAre(0x001));
  EXPECT_EQ(input.keyboard, 0x001u);
}

TEST(Keyboard, AFailedReleaseIsNotRetried) {
  ControlRoom room(false);
  room.sender.failAt = {1};
  InputState input{};
  OnKeyDown(input, kDefaultKeys, room.scene, kW);
  OnKeyUp(input, kDefaultKeys, room.scene, kW);
  EXPECT_EQ(input.keyboard, 0u) << "the key is up whatever the wire said";
  OnKeyUp(input, kDefaultKeys, room.scene, kW);
  EXPECT_EQ(room.sender.calls, 2);
}

TEST(Keyboard, BattleStartForgetsHeldKeys) {
  ControlRoom room(true);
  InputState input{};
  room.Run([&] { OnKeyDown(input, kDefaultKeys, room.scene, kW); });
  ResetControlsForBattle(input);
  room.Run([&] { OnKeyDown(input, kDefaultKeys, room.scene, kW); });
  EXPECT_THAT(room.written, ElementsAre(0x001, 0x001));
  EXPECT_EQ(input.padLatch, 0xFFFFFFFFu);
}

struct WatchCase {
  std::string name;
  uint8_t ownLife;
  std::vector<uint32_t> keys;
  std::vector<uint16_t> watched;  // after each key
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class WatchedPlayer : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchedPlayer, PageKeysStepTheCameraOnlyWhileDestroyed) {
  const WatchCase& c = GetParam();
  ControlRoom room(false);
  room.players.front().life = c.ownLife;
  InputState input{};
  std::vector<uint16_t> seen;
  for (uint32_t k : c.keys) {
    OnKeyDown(input, kDefaultKeys, room.scene, k);
    seen.push_back(room.watched);
  }
  EXPECT_EQ(seen, c.watched);
  EXPECT_THAT(room.sender.sent, ElementsAre()) << "page keys are not controls";
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, WatchedPlayer,
    ::testing::Values(
        WatchCase{"AliveKeepsTheOwnView", kAlive, {vk::kPageDown, vk::kPageUp}, {0, 0}},
        WatchCase{"DeadWalksForwardWithWrapAround", kDead,
                  {vk::kPageDown, vk::kPageDown, vk::kPageDown}, {1, 2, 0}},
        WatchCase{"DestroyedWalksBackWithWrapAround", kDestroyed,
                  {vk::kPageUp, vk::kPageUp, vk::kPageDown}, {2, 1, 2}}),
    [](const auto& info) { return info.param.name; });

TEST(Keyboard, PageKeysNeedARunningBattle) {
  ControlRoom room(true);
  room.players.front().life = kDead;
  room.scene.running = false;
  InputState input{};
  OnKeyDown(input, kDefaultKeys, room.scene, vk::kPageDown);
  EXPECT_EQ(room.watched, 0);
}

}  // namespace
}  // namespace bkm
