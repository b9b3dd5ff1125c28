// Positional sound events: which effect a SoundEvent plays and how far it
// carries, and whether the program's listener hears it. Both roles play
// events this way: the host its own tick's, a client the host's.
#pragma once

#include <cstdint>
#include <optional>

#include "game/session/session_ports.h"
#include "game/session/session_state.h"
#include "game/world/records.h"
#include "game/world/world.h"

namespace bkm {

// The effect of an event and its hearing rectangle, centred on the event.
struct Hearing {
  int effect;
  int32_t width;
  int32_t height;
};

// Nothing for an event that plays no sound (an unknown category or variant,
// and the reload variants of category 0 that the table leaves silent).
// `viewWidth` and `viewHeight` are the GameSetting's view size.
std::optional<Hearing> HearingOf(const SoundEvent& event, int32_t viewWidth, int32_t viewHeight);

// Whether (x, y) lies in the rectangle of `hearing` centred on the event's
// point: left and top inclusive, right and bottom exclusive; halves rounded
// towards minus infinity.
bool Hears(const Hearing& hearing, const SoundEvent& event, int32_t x, int32_t y);

// Plays the event's effect when the listener hears it. The listener is the
// own player, or the watched player while the own tank is out of a running
// battle; nobody hears positional sounds in the room or during the count
// down.
void PlaySoundEvent(const SoundEvent& event, const World& world, SessionState state, SoundPort& sound);

// Effects that are not positional, played by the room's handlers.
namespace effect {
constexpr int kPlayerEntered = 21;  // a player entered the host's room
}  // namespace effect

}  // namespace bkm
