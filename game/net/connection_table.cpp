#include "game/net/connection_table.h"

namespace bkm {

bool ConnectionTable::Append(Connection connection) {
  if (Full()) return false;
  entries_.push_back(std::move(connection));
  return true;
}

int ConnectionTable::ConnectionPositionBySocket(SocketHandle s) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].socket == s) return static_cast<int>(i);
  return -1;
}

int ConnectionTable::ConnectionPositionByPlayer(uint16_t playerId) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].playerId == playerId) return static_cast<int>(i);
  return -1;
}

Connection* ConnectionTable::FindConnectionBySocket(SocketHandle s) {
  int i = ConnectionPositionBySocket(s);
  return i < 0 ? nullptr : &entries_[i];
}

const Connection* ConnectionTable::FindConnectionBySocket(SocketHandle s) const {
  int i = ConnectionPositionBySocket(s);
  return i < 0 ? nullptr : &entries_[i];
}

Connection* ConnectionTable::FindConnectionByPlayer(uint16_t playerId) {
  int i = ConnectionPositionByPlayer(playerId);
  return i < 0 ? nullptr : &entries_[i];
}

std::vector<uint16_t> ConnectionTable::PlayerIds() const {
  std::vector<uint16_t> ids;
  ids.reserve(entries_.size());
  for (const Connection& c : entries_) ids.push_back(c.playerId);
  return ids;
}

}  // namespace bkm
