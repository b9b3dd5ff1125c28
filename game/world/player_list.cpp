#include "game/world/player_list.h"

#include <algorithm>
#include <cstring>

namespace bkm {

int PlayerIndex(const PlayerList& players, uint16_t id) {
  for (size_t i = 0; i < players.size(); ++i) {
    if (players[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

Player* FindPlayer(PlayerList& players, uint16_t id) {
  int i = PlayerIndex(players, id);
  return i < 0 ? nullptr : &players[i];
}

const Player* FindPlayer(const PlayerList& players, uint16_t id) {
  int i = PlayerIndex(players, id);
  return i < 0 ? nullptr : &players[i];
}

Player* PlayerAt(PlayerList& players, int index) {
  if (index < 0 || static_cast<size_t>(index) >= players.size()) return nullptr;
  return &players[index];
}

void RemovePlayer(PlayerList& players, uint16_t id) {
  int i = PlayerIndex(players, id);
  if (i >= 0) players.erase(players.begin() + i);
}

uint16_t NextPlayerId(const PlayerList& players, uint16_t id) {
  int i = PlayerIndex(players, id);
  if (i < 0) return kNoPlayerId;
  return players[(i + 1) % players.size()].id;
}

uint16_t PreviousPlayerId(const PlayerList& players, uint16_t id) {
  int i = PlayerIndex(players, id);
  if (i < 0) return kNoPlayerId;
  return players[(i + players.size() - 1) % players.size()].id;
}

uint16_t NewPlayerId(const PlayerList& players, std::span<const uint16_t> connectionIds) {
  for (uint32_t id = 1; id < kNoPlayerId; ++id) {
    bool taken = PlayerIndex(players, static_cast<uint16_t>(id)) >= 0 ||
                 std::find(connectionIds.begin(), connectionIds.end(), id) != connectionIds.end();
    if (!taken) return static_cast<uint16_t>(id);
  }
  return kNoPlayerId;
}

int TeamCount(const PlayerList& players) {
  bool held[kTeamCount] = {};
  for (const Player& p : players) {
    if (p.team < kTeamCount) held[p.team] = true;
  }
  return static_cast<int>(std::count(std::begin(held), std::end(held), true));
}

bool TeamWipedOut(const PlayerList& players, uint8_t team) {
  return std::none_of(players.begin(), players.end(),
                      [team](const Player& p) { return p.team == team && p.life != kDead; });
}

void SetTeamRank(PlayerList& players, uint8_t team, uint8_t rank) {
  if (team == kFirstAliveTeam) {
    auto alive = std::find_if(players.begin(), players.end(),
                              [](const Player& p) { return p.life == kAlive; });
    if (alive == players.end()) return;
    team = alive->team;
  }
  for (Player& p : players) {
    if (p.team == team) p.rank = rank;
  }
}

namespace {

Player NewRecord(uint16_t id, const char* name, uint8_t hitPoints) {
  Player p{};
  p.id = id;
  p.team = static_cast<uint8_t>(id);
  std::strncpy(p.name, name, kPlayerNameBytes - 1);
  p.connected = 1;
  p.hitPoints = hitPoints;
  return p;
}

}  // namespace

void MakeHostPlayer(PlayerList& players, const char* name, uint8_t hitPoints) {
  players.clear();
  players.push_back(NewRecord(0, name, hitPoints));
}

Player& AdmitPlayer(PlayerList& players, uint16_t id, const char* name, uint8_t hitPoints) {
  Player p = NewRecord(id, name, hitPoints);
  p.rank = kNoRank;
  players.push_back(p);
  return players.back();
}

}  // namespace bkm
