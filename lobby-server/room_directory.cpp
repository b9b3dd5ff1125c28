#include "lobby-server/room_directory.h"

#include "game/net/catalog.h"

namespace bkm::lobby {

std::optional<uint16_t> LocalRoomDirectory::NewRoomId(const std::function<bool(uint16_t)>& taken) {
  // A rolling number, so that a stale list's id rarely names a new room.
  for (uint32_t tries = 0; tries < kNoLobbyRoom; ++tries) {
    lastRoomId_ = lastRoomId_ >= kNoLobbyRoom - 1 ? 1 : lastRoomId_ + 1;
    if (!taken(lastRoomId_)) return lastRoomId_;
  }
  return std::nullopt;
}

}  // namespace bkm::lobby
