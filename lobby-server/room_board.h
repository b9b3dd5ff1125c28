// What anyone may see of the rooms, published by the lobby for the web page
// and its JSON: a copy that the web server's threads read while the lobby
// changes its own. It holds no password and no address.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/net/catalog.h"

namespace bkm::lobby {

struct PublicRoom {
  uint16_t id = 0;
  std::string name;     // Shift-JIS, as the host sent it
  std::string comment;  // Shift-JIS, line breaks as CR LF
  std::string creator;  // Shift-JIS
  uint16_t players = 0;
  uint16_t maxPlayers = 0;
  uint32_t state = 0;   // the list's state: 1 before the battle, 2 in battle, 3 result
  bool locked = false;  // the room asks for an entry password
};

using RoomSnapshot = std::shared_ptr<const std::vector<PublicRoom>>;

class RoomBoard {
 public:
  void Publish(std::vector<PublicRoom> rooms);
  RoomSnapshot Snapshot() const;

 private:
  mutable std::mutex mutex_;
  RoomSnapshot rooms_ = std::make_shared<const std::vector<PublicRoom>>();
};

// A list state (1-3) in words, as the JSON and the log show it; "" for others.
const char* StateName(uint32_t state);

// The room list as JSON (UTF-8): {"rooms": [{"name", "comment", "creator",
// "players", "maxPlayers", "state", "locked"}], "counters": {"rooms",
// "connections", "inLobby", "today", "thisMonth", "thisYear"}}.
std::string RoomsJson(const std::vector<PublicRoom>& rooms, const LobbyCounters& counters);
// The same as a read-only HTML page.
std::string RoomsPage(const std::vector<PublicRoom>& rooms, const LobbyCounters& counters);

}  // namespace bkm::lobby
