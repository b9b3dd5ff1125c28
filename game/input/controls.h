// Keyboard and gamepad controls: keys and gamepad readings become the control
// word of the own tank. On the host the word goes straight into its own
// player record (the first of the list); a client sends it to the host.
#pragma once

#include <cstdint>

#include "game/base/settings.h"
#include "game/input/input_state.h"
#include "game/net/control_sender.h"
#include "game/world/player_list.h"
#include "game/world/records.h"

namespace bkm {

// What a control event acts on at the moment it arrives.
struct ControlScene {
  bool running = false;  // the battle runs (SessionState running)
  bool hosting = false;  // the client flag is 0
  PlayerList* players = nullptr;
  uint16_t ownPlayerId = kNoPlayerId;
  uint16_t* watchedPlayerId = nullptr;
  ControlSender* sender = nullptr;  // used on a client only
};

namespace vk {
constexpr uint32_t kPageUp = 33;
constexpr uint32_t kPageDown = 34;
constexpr uint32_t kT = 84;
constexpr uint32_t kY = 89;
}  // namespace vk

// What the window must do after a key-down: the chat keys open the chat input.
enum class KeyOutcome {
  kNone,
  kChatToEverybody,  // Y: chat mode 0
  kChatToTeam,       // T: chat mode 1
};

// The control bit of a virtual key, testing the assignments in a fixed order
// (barrel turns first, so a key shared with the body turn turns the barrel);
// 0 when the key has no assignment.
ControlState ControlBitOfKey(const KeyAssignments& keys, uint32_t virtualKey);

KeyOutcome OnKeyDown(InputState& input, const KeyAssignments& keys, const ControlScene& scene,
                     uint32_t virtualKey);
void OnKeyUp(InputState& input, const KeyAssignments& keys, const ControlScene& scene,
             uint32_t virtualKey);

// Battle start: no key is held and every gamepad button may fire again.
void ResetControlsForBattle(InputState& input);

// Hands a whole control word on: into the host's own record, or to the host.
// 0, or -1 when a client's send failed.
int DeliverControls(const ControlScene& scene, ControlState controls);

}  // namespace bkm
