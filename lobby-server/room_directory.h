// Where a lobby's rooms meet the rooms of the other lobbies that serve the
// same players. The lobby keeps its own rooms (those of the hosts connected
// to it) and tells the directory of each change; the directory tells it what
// the other lobbies have. On one machine nothing is shared
// (LocalRoomDirectory); several lobbies share a PostgreSQL database
// (PostgresCluster).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "lobby-server/password_digest.h"

namespace bkm::lobby {

// One of this lobby's rooms as the others are to see it.
struct OwnRoom {
  uint16_t id = 0;
  uint32_t hostAddress = 0;  // network byte order
  std::string creator, name, comment;  // Shift-JIS
  uint16_t players = 0;
  uint16_t maxPlayers = 0;
  uint32_t state = 0;  // the list's state
  std::string password;  // the entry password, empty for none; never stored as it stands
  uint16_t waiting = 0;  // players of this lobby with a reservation for it
};

// A room of another lobby, as last heard.
struct SharedRoom {
  uint16_t id = 0;
  uint32_t hostAddress = 0;
  std::string creator, name, comment;
  uint16_t players = 0;
  uint16_t maxPlayers = 0;
  uint32_t state = 0;
  bool locked = false;
  PasswordDigest password;  // of the entry password, when locked
  uint16_t waiting = 0;     // reservations made on the host's lobby
};

struct OtherLobbies {
  std::map<uint16_t, SharedRoom> rooms;
  // Players of the other lobbies waiting for a room of any lobby but the host's.
  std::map<uint16_t, uint32_t> waiting;
  uint32_t connections = 0;
  uint32_t inLobby = 0;

  const SharedRoom* Find(uint16_t id) const {
    auto it = rooms.find(id);
    return it == rooms.end() ? nullptr : &it->second;
  }
  uint32_t WaitingFor(uint16_t id) const {
    auto it = waiting.find(id);
    return it == waiting.end() ? 0 : it->second;
  }
};

class RoomDirectory {
 public:
  // Runs a task on the lobby's thread.
  using Post = std::function<void(std::function<void()>)>;

  virtual ~RoomDirectory() = default;

  // From the lobby's thread, before it serves: `changed` is posted whenever
  // Others() changed. Detach before the lobby's thread ends.
  virtual void Attach(Post post, std::function<void()> changed) = 0;
  virtual void Detach() = 0;

  // A new room id, unique among the rooms of every lobby and not one that
  // `taken` names; none when none can be had now.
  virtual std::optional<uint16_t> NewRoomId(const std::function<bool(uint16_t)>& taken) = 0;
  // A room of this lobby listed or changed, and withdrawn.
  virtual void Publish(const OwnRoom& room) = 0;
  virtual void Withdraw(uint16_t id) = 0;
  // How many players of this lobby wait for room `id` of another lobby.
  virtual void SetWaiting(uint16_t id, uint16_t count) = 0;
  // This lobby's connections and players in the lobby, for the others' counters.
  virtual void SetPresence(uint32_t connections, uint32_t inLobby) = 0;

  // What the other lobbies have, as last heard; from the lobby's thread.
  virtual const OtherLobbies& Others() const = 0;
};

// One lobby alone: ids roll on from the last one, and nothing is shared.
class LocalRoomDirectory : public RoomDirectory {
 public:
  void Attach(Post, std::function<void()>) override {}
  void Detach() override {}
  std::optional<uint16_t> NewRoomId(const std::function<bool(uint16_t)>& taken) override;
  void Publish(const OwnRoom&) override {}
  void Withdraw(uint16_t) override {}
  void SetWaiting(uint16_t, uint16_t) override {}
  void SetPresence(uint32_t, uint32_t) override {}
  const OtherLobbies& Others() const override { return none_; }

 private:
  OtherLobbies none_;
  uint16_t lastRoomId_ = 0;
};

}  // namespace bkm::lobby
