// Operations on the room's player list, which keeps the order in which the
// players entered, the host first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/world/records.h"

namespace bkm {

using PlayerList = std::vector<Player>;

// The player's name, up to its terminator or the end of its field.
inline std::string_view PlayerName(const Player& p) {
  return {p.name, static_cast<size_t>(std::find(p.name, p.name + sizeof p.name, '\0') - p.name)};
}

// Index of the player with this id, or -1.
int PlayerIndex(const PlayerList& players, uint16_t id);
Player* FindPlayer(PlayerList& players, uint16_t id);
const Player* FindPlayer(const PlayerList& players, uint16_t id);
// The record at `index`, or none when the index is outside the list.
Player* PlayerAt(PlayerList& players, int index);
// Removes the player; the others keep their order. Unknown ids change nothing.
void RemovePlayer(PlayerList& players, uint16_t id);

// The id after (before) `id` in list order, wrapping around; kNoPlayerId for
// an unknown id. Dead players are not skipped.
uint16_t NextPlayerId(const PlayerList& players, uint16_t id);
uint16_t PreviousPlayerId(const PlayerList& players, uint16_t id);

// The smallest id from 1 upwards held neither by a player nor by a pending
// connection (`connectionIds`, the ids the host's connections carry).
uint16_t NewPlayerId(const PlayerList& players, std::span<const uint16_t> connectionIds);

// The number of team numbers 0-19 held by at least one player.
int TeamCount(const PlayerList& players);
// True when no player of `team` is other than dead (also for an empty team).
bool TeamWipedOut(const PlayerList& players, uint8_t team);
// Writes `rank` into every player of `team`; kFirstAliveTeam stands for the
// team of the first living player, and changes nothing when nobody lives.
void SetTeamRank(PlayerList& players, uint8_t team, uint8_t rank);

// The host's own record when it creates a room: the list holds only it.
void MakeHostPlayer(PlayerList& players, const char* name, uint8_t hitPoints);
// A client admitted by the host, appended at the end; its team is its id.
// `name` is the 33-byte field the client sent; it is cut to 32 characters.
Player& AdmitPlayer(PlayerList& players, uint16_t id, const char* name, uint8_t hitPoints);

}  // namespace bkm
