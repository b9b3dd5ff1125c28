// The lobby's side of the other lobbies that serve the same players: its
// own rooms mirrored to the room directory, the others' rooms in its list,
// its web page and its counters, and its players' entries to and
// reservations for rooms whose hosts are connected to another lobby.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/net/message_kind.h"
#include "lobby-server/lobby.h"

namespace bkm::lobby {

namespace {

// A field filled to its last byte carries no terminator, so the search for the end stops at the
// field's size.
std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Caps instead of wrapping: 70000 becomes 65535, where a plain cast would give 4464.
uint16_t Clamp16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

bool Free(uint32_t state) { return state == kLobbyBeforeBattle || state == kLobbyResultScreen; }

// An unlocked room takes only an empty password. Typing one anyway is refused, and EnterElsewhere
// counts it as a wrong entry.
bool EntryPasswordMatches(const SharedRoom& room, const char (&typed)[kPasswordBytes]) {
  const std::string password = Field(typed, sizeof typed);
  if (!room.locked) return password.empty();
  return PasswordMatches(room.password, password);
}

}  // namespace

// Publishes the room's whole present state, or withdraws it once it has left rooms_, so a caller
// only names the room that changed. The host must still be in peers_ for a listed room, since at()
// throws otherwise.
void Lobby::Mirror(uint16_t roomId) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) {
    directory_.Withdraw(roomId);
    return;
  }
  const Room& room = it->second;
  if (!room.listed) return;
  OwnRoom own;
  own.id = roomId;
  own.hostAddress = peers_.at(room.host).address;
  own.creator = peers_.at(room.host).name;
  own.name = Field(room.setting.name, sizeof room.setting.name);
  own.comment = Field(room.setting.comment, sizeof room.setting.comment);
  own.players = room.players;
  own.maxPlayers = room.setting.maxIn;
  own.state = room.state;
  own.password = Field(room.setting.password, sizeof room.setting.password);
  own.waiting = Clamp16(room.reservations.size());
  directory_.Publish(own);
}

// False means the directory does not know the room and nothing was answered or counted; true means
// one answer has gone out. In an answer, 0 with 0 refuses, 1 with an address admits, and 1 with
// address 0 reserves.
bool Lobby::EnterElsewhere(PeerId id, Peer& peer, const LobbyEntryRequest& request) {
  const SharedRoom* room = directory_.Others().Find(request.roomId);
  if (room == nullptr) return false;
  const std::string what = "entry " + Who(id, peer) + " room " + std::to_string(request.roomId) + " of another lobby";
  const char* refusal = nullptr;
  // The order matters: a locked out address is refused before its password is compared, so further
  // guesses learn nothing and are not counted again. A full room is reported only after the
  // password matched.
  if (LockedOut(peer.address, request.roomId)) {
    refusal = "too many wrong passwords";
  } else if (!EntryPasswordMatches(*room, request.password)) {
    refusal = "wrong password";
    CountWrongEntry(peer.address, request.roomId);
  } else if (room->players >= room->maxPlayers) {
    refusal = "room full";
  }
  if (refusal != nullptr) {
    ++metrics_.entries[refusal];
    // Refusals during a lockout show in the metrics only, so repeated guessing cannot fill the
    // log.
    if (std::strcmp(refusal, "too many wrong passwords") != 0) log_.Line(what + " refused: " + refusal);
    Answer(id, 0, 0);
    return true;
  }
  if (Free(room->state)) {
    ++metrics_.entries["allowed"];
    log_.Line(what + " allowed");
    Answer(id, 1, room->hostAddress);
    return true;
  }
  // Answered when the host's lobby reports the room free again.
  ++metrics_.entries["reserved"];
  log_.Line(what + " reserved");
  // Players are appended in the order they asked, and OnOthersChanged admits from the front.
  std::vector<PeerId>& waiting = waitingElsewhere_[request.roomId];
  waiting.push_back(id);
  peer.reservation = request.roomId;
  directory_.SetWaiting(request.roomId, Clamp16(waiting.size()));
  Answer(id, 1, 0);
  ListChanged();
  return true;
}

// Leaves the peer's own reservation field untouched. The new count, 0 when the last player leaves,
// is reported before the entry is erased because it is read from that entry.
void Lobby::CancelElsewhere(PeerId id, uint16_t roomId) {
  auto it = waitingElsewhere_.find(roomId);
  if (it == waitingElsewhere_.end()) return;
  std::erase(it->second, id);
  directory_.SetWaiting(roomId, Clamp16(it->second.size()));
  if (it->second.empty()) waitingElsewhere_.erase(it);
}

// Settles the reservations held here against the directory's new view. A room that is still busy
// keeps its queue; the others are answered below.
void Lobby::OnOthersChanged() {
  const OtherLobbies& others = directory_.Others();
  for (auto it = waitingElsewhere_.begin(); it != waitingElsewhere_.end();) {
    const SharedRoom* room = others.Find(it->first);
    if (room != nullptr && !Free(room->state)) {
      ++it;
      continue;
    }
    std::vector<PeerId>& waiting = it->second;
    // The room is gone: every player waiting here hears of it. It opened
    // again: those waiting on the host's own lobby go first, then as many
    // as there are free seats.
    size_t admitting = waiting.size();
    if (room != nullptr) {
      // Compared before subtracting, so a room reporting more players than seats gives 0 and not a
      // huge unsigned number.
      const size_t free = room->maxPlayers > room->players ? room->maxPlayers - room->players : 0;
      // With 8 seats, 6 players and three waiting here, two are admitted and the third stays
      // queued. While the host's own lobby still has anyone waiting, none are.
      admitting = room->waiting > 0 ? 0 : std::min(free, waiting.size());
    }
    for (size_t i = 0; i < admitting; ++i) {
      Peer& peer = peers_.at(waiting[i]);
      peer.reservation = 0;
      if (room != nullptr) {
        ++metrics_.entries["admitted"];
        log_.Line("entry " + Who(waiting[i], peer) + " admitted from its reservation for room " +
                  std::to_string(it->first) + " of another lobby");
        Answer(waiting[i], 1, room->hostAddress);
      } else {
        Answer(waiting[i], 0, 0);
      }
    }
    // Erased only after the loop, which indexes into this vector.
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(admitting));
    directory_.SetWaiting(it->first, Clamp16(waiting.size()));
    it = waiting.empty() ? waitingElsewhere_.erase(it) : std::next(it);
  }
  // The visits of every lobby, as the directory's store last heard them.
  visits_ = visitors_.Counts(visitsDate_);
  ListChanged();
}

// Numbers its entries onward from the caller's sequence and leaves it at the next unused value, so
// the entries can follow others in one list.
std::vector<LobbyRoomEntry> Lobby::OtherEntries(uint32_t& sequence) const {
  std::vector<LobbyRoomEntry> entries;
  for (const auto& [roomId, room] : directory_.Others().rooms) {
    LobbyRoomEntry e;
    e.sequence = sequence++;
    e.roomId = roomId;
    auto here = waitingElsewhere_.find(roomId);
    const size_t waitingHere = here == waitingElsewhere_.end() ? 0 : here->second.size();
    // Those waiting on the host's lobby, on the others and on this one.
    e.reservations = Clamp16(room.waiting + directory_.Others().WaitingFor(roomId) + waitingHere);
    e.players = room.players;
    e.maxPlayers = room.maxPlayers;
    e.state = room.state;
    e.hasPassword = room.locked ? 1 : 0;
    // At most size - 1 bytes are copied and no terminator is written, so the text relies on the
    // entry's last byte already being zero.
    std::memcpy(e.creator, room.creator.data(), std::min(room.creator.size(), sizeof e.creator - 1));
    std::memcpy(e.name, room.name.data(), std::min(room.name.size(), sizeof e.name - 1));
    std::memcpy(e.comment, room.comment.data(), std::min(room.comment.size(), sizeof e.comment - 1));
    entries.push_back(e);
  }
  return entries;
}

void Lobby::AppendOthers(std::vector<PublicRoom>& rooms) const {
  for (const auto& [roomId, room] : directory_.Others().rooms) {
    PublicRoom r;
    r.id = roomId;
    r.name = room.name;
    r.comment = room.comment;
    r.creator = room.creator;
    r.players = room.players;
    r.maxPlayers = room.maxPlayers;
    r.state = room.state;
    r.locked = room.locked;
    rooms.push_back(std::move(r));
  }
  // Sorts the whole vector, including the rooms the caller had already put in it.
  std::sort(rooms.begin(), rooms.end(), [](const PublicRoom& a, const PublicRoom& b) { return a.id < b.id; });
}

void Lobby::ReportPresence() {
  directory_.SetPresence(static_cast<uint32_t>(peers_.size()), static_cast<uint32_t>(inLobby_));
}

}  // namespace bkm::lobby
