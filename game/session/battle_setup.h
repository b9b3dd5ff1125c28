// The host's battle setup: team bases and team areas given to the teams, and
// every tank placed on a free spot of its start region.
#pragma once

#include "game/world/collision.h"
#include "game/session/session_ports.h"
#include "game/world/world.h"

namespace bkm {

// Random spots tried in one start region before the placement gives up on it.
constexpr int kPlacementTries = 1000;
// The border of the map that a start region without a team area leaves free.
constexpr int32_t kMapBorder = 15;

// Gives bases and areas to the world.teamsAtStart teams when there are enough
// of both, places every tank, and makes a fresh shot table. The team lists
// must have been rebuilt from the live objects.
void SetUpBattle(World& world, BattleSenders& senders);

// The region in which a tank of `team` starts: its team area, or the map less
// its border. Width or height may be 0 or less on a degenerate map.
Box StartRegion(const World& world, uint8_t team);

// A free spot for the player's 30 x 30 box: random spots of its start region;
// when none of kPlacementTries is free, random spots of the map less its
// border; when none of those is free either, the centre of the start region
// (the tank may then overlap something: a map with no room for it).
Position PlacementSpot(World& world, const Player& player);

}  // namespace bkm
