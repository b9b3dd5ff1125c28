#include "game/net/connection_table.h"

namespace bkm {

bool ConnectionTable::Append(Connection connection) {
  if (Full()) return false;
  entries_.push_back(std::move(connection));
  return true;
}

int ConnectionTable::PositionBySocket(SocketHandle s) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].socket == s) return static_cast<int>(i);
  return -1;
}

int ConnectionTable::PositionByPlayer(uint16_t playerId) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].playerId == playerId) return static_cast<int>(i);
  return -1;
}

Connection* ConnectionTable::FindBySocket(SocketHandle s) {
  int i = PositionBySocket(s);
  return i < 0 ? nullptr : &entries_[i];
}

const Connection* ConnectionTable::FindBySocket(SocketHandle s) const {
  int i = PositionBySocket(s);
  return i < 0 ? nullptr : &entries_[i];
}

Connection* ConnectionTable::FindByPlayer(uint16_t playerId) {
  int i = PositionByPlayer(playerId);
  return i < 0 ? nullptr : &entries_[i];
}

void ConnectionTable::RemoveBySocket(SocketHandle s) { RemoveAt(PositionBySocket(s)); }
void ConnectionTable::RemoveByPlayer(uint16_t playerId) { RemoveAt(PositionByPlayer(playerId)); }

void ConnectionTable::RemoveAt(int position) {
  if (position >= 0) entries_.erase(entries_.begin() + position);
}

std::vector<uint16_t> ConnectionTable::PlayerIds() const {
  std::vector<uint16_t> ids;
  ids.reserve(entries_.size());
  for (const Connection& c : entries_) ids.push_back(c.playerId);
  return ids;
}

}  // namespace bkm
