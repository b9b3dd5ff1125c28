#include "game/input/controls.h"

namespace bkm {

namespace {

// Key assignment and its control bit, in the order keys are matched.
struct KeyBinding {
  uint32_t KeyAssignments::*key;
  ControlState bit;
};
constexpr KeyBinding kKeyOrder[] = {
    {&KeyAssignments::lTurn, control::kBarrelLeft},
    {&KeyAssignments::rTurn, control::kBarrelRight},
    {&KeyAssignments::left, control::kBodyLeft},
    {&KeyAssignments::right, control::kBodyRight},
    {&KeyAssignments::forward, control::kForward},
    {&KeyAssignments::back, control::kBack},
    {&KeyAssignments::reload, control::kReload},
    {&KeyAssignments::shotMode, control::kShotMode},
    {&KeyAssignments::atack, control::kFire},
    {&KeyAssignments::shift, control::kShift},
};

// While the own tank is destroyed, Page Up and Page Down step the camera
// through the players.
void StepWatchedPlayer(const ControlScene& scene, uint32_t virtualKey) {
  if (scene.players == nullptr || scene.watchedPlayerId == nullptr) return;
  const Player* own = FindPlayer(*scene.players, scene.ownPlayerId);
  if (own == nullptr || own->life == kAlive) return;
  uint16_t& watched = *scene.watchedPlayerId;
  watched = virtualKey == vk::kPageUp ? PreviousPlayerId(*scene.players, watched)
                                      : NextPlayerId(*scene.players, watched);
}

}  // namespace

ControlState ControlBitOfKey(const KeyAssignments& keys, uint32_t virtualKey) {
  for (const KeyBinding& b : kKeyOrder) {
    if (keys.*b.key == virtualKey) return b.bit;
  }
  return 0;
}

int DeliverControls(const ControlScene& scene, ControlState controls) {
  if (!scene.hosting) return scene.sender != nullptr ? scene.sender->SendControl(controls) : -1;
  if (scene.players != nullptr && !scene.players->empty()) scene.players->front().controls = controls;
  return 0;
}

KeyOutcome OnKeyDown(InputState& input, const KeyAssignments& keys, const ControlScene& scene,
                     uint32_t virtualKey) {
  if (virtualKey == vk::kY) return KeyOutcome::kChatToEverybody;
  if (virtualKey == vk::kT) return KeyOutcome::kChatToTeam;
  if (!scene.running) return KeyOutcome::kNone;
  if (virtualKey == vk::kPageUp || virtualKey == vk::kPageDown) StepWatchedPlayer(scene, virtualKey);

  const ControlState bit = ControlBitOfKey(keys, virtualKey);
  if (bit == 0) return KeyOutcome::kNone;
  const ControlState next = input.keyboard | bit;
  // Only changes go out: the auto-repeat of a held key changes nothing.
  if (next == input.keyboard) return KeyOutcome::kNone;
  if (scene.hosting) {
    DeliverControls(scene, next);
    input.keyboard = next;
    return KeyOutcome::kNone;
  }
  if (DeliverControls(scene, next) != 0) return KeyOutcome::kNone;
  // A client forgets its one-shot bits once sent, so that the next key-down
  // of a one-shot key, an auto-repeat included, is sent and acts again.
  input.keyboard = next & ~control::kOneShot;
  return KeyOutcome::kNone;
}

void OnKeyUp(InputState& input, const KeyAssignments& keys, const ControlScene& scene,
             uint32_t virtualKey) {
  if (!scene.running) return;
  const ControlState bit = ControlBitOfKey(keys, virtualKey);
  if (bit == 0) return;
  const ControlState next = input.keyboard & ~bit;
  if (next == input.keyboard) return;
  input.keyboard = next;
  // The tick has already cleared a one-shot bit; its release is not news.
  if ((bit & control::kOneShot) != 0) return;
  DeliverControls(scene, next);
}

void ResetControlsForBattle(InputState& input) {
  input.keyboard = 0;
  input.padLatch = 0xFFFFFFFF;
}

}  // namespace bkm
