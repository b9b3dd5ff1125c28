// The host's simulation step, run every Comm milliseconds while a battle runs.
#pragma once

#include "game/world/records.h"
#include "game/world/world.h"

namespace bkm {

// Ranges of the three shell types, in pixels, and the sniper scope limits.
constexpr int kNormalRange = 300;
constexpr int kSpreadRange = 120;
constexpr int kSniperRange = 1200;
constexpr int kSpreadHalfAngle = 22;  // pellets fly within +-22 degrees
constexpr int kMinScope = 300;        // half the diagonal of the 480 x 360 view
constexpr int kMaxScope = 1200;

// Ticks of a reload: 3000 / Comm (about three seconds), held to what the
// player's one-byte reload count can hold.
int ReloadTicks(int comm);

// One tick: destroyed tanks explode, every living tank turns, moves, reloads,
// toggles its sniper mode and fires by its controls, every shell flies and
// hits, and the end of the battle is detected. Does nothing without a shot
// table. `hostKeys` is the host's own keyboard control word, whose one-shot
// bits are cleared with the players'.
void RunTick(World& world, WorldEvents& events, ControlState& hostKeys);

}  // namespace bkm
