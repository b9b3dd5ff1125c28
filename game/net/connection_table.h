// The host's table of accepted clients, in order of acceptance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/net/socket_port.h"
#include "game/net/stream_buffer.h"
#include "game/world/records.h"

namespace bkm {

struct Connection {
  SocketHandle socket = kNoSocket;
  SocketAddress peer;
  uint16_t playerId = kNoPlayerId;  // bound when the client's name is accepted
  uint16_t pendingAcknowledgement = 0;  // a kind whose acknowledgement is awaited
  uint32_t acceptedAtMs = 0;  // when the host accepted it and sent its CK_VERSION
  // The last time the socket was seen taking its frames (or had none
  // waiting), and its count of bytes taken then.
  uint32_t movedAtMs = 0;
  uint64_t takenMark = 0;
  // Its own incoming stream. Held apart from the entry so that removing other
  // entries, even while this stream is being read, never moves it.
  std::unique_ptr<StreamBuffer> buffer;
};

class ConnectionTable {
 public:
  // With the host, a room holds at most 20 players.
  static constexpr size_t kMaxConnections = 19;

  size_t Size() const { return entries_.size(); }
  bool Full() const { return entries_.size() >= kMaxConnections; }
  const std::vector<Connection>& Entries() const { return entries_; }
  std::vector<Connection>& Entries() { return entries_; }

  // False when the table is full.
  bool Append(Connection connection);

  int ConnectionPositionBySocket(SocketHandle s) const;
  int ConnectionPositionByPlayer(uint16_t playerId) const;
  Connection* FindConnectionBySocket(SocketHandle s);
  const Connection* FindConnectionBySocket(SocketHandle s) const;
  Connection* FindConnectionByPlayer(uint16_t playerId);

  // Entries are removed through the host (RoomHost), which keeps a receive
  // buffer alive while it is being read.

  // The player ids the entries carry (kNoPlayerId for a client not yet in).
  std::vector<uint16_t> PlayerIds() const;

 private:
  std::vector<Connection> entries_;
};

}  // namespace bkm
