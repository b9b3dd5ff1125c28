#include "lobby-server/lobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/net/frame.h"

#include "game/net/message_kind.h"

namespace bkm::lobby {

namespace {

constexpr uint32_t kRefused = 0;
constexpr uint32_t kAccepted = 1;

std::string FieldString(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Compares every byte whatever the first difference, so that the time taken
// tells nothing of the password.
bool SamePassword(const char* a, const char* b, size_t size) {
  unsigned char difference = 0;
  for (size_t i = 0; i < size; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

uint16_t Clamp16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

// What a peer may ask before its name, to be taken once the name comes: the
// game sends its list request right behind the name, and may send an entry
// or a registration within a round trip.
constexpr size_t kMaxEarlyRequests = 4;

bool SameDate(const CivilDate& a, const CivilDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

void AppendFrame(std::vector<uint8_t>& out, uint16_t kind, const Body& body) {
  const size_t at = out.size();
  out.resize(at + kFrameOverhead + body.size());
  BuildFrame(out.data() + at, 0, kind, static_cast<uint16_t>(body.size()), body.data());
}

}  // namespace

uint32_t ListedState(uint32_t sessionState) {
  switch (sessionState) {
    case 1: return kLobbyBeforeBattle;
    case 2:
    case 3: return kLobbyInBattle;
    case 4: return kLobbyResultScreen;
    default: return 0;
  }
}

std::string DottedAddress(uint32_t networkOrder) {
  uint8_t b[4];
  std::memcpy(b, &networkOrder, 4);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

Lobby::Lobby(const LobbyConfig& config, VisitorStore& visitors, EventLog& log, LobbyTransport& transport,
             RoomBoard& board, LobbyMetrics& metrics, RoomDirectory& directory)
    : config_(config), visitors_(visitors), log_(log), transport_(transport), board_(board), metrics_(metrics),
      directory_(directory) {
  visitsDate_ = transport_.Today();
  visits_ = visitors_.Counts(visitsDate_);
  CheckStore();
}

std::string Lobby::Who(PeerId id, const Peer& peer) const {
  // Appended piece by piece: GCC 12 warns wrongly of an overlap in "#" + text.
  std::string who = "#";
  who.append(std::to_string(id)).append(" ").append(DottedAddress(peer.address));
  if (peer.identified) who.append(" \"").append(Printable(peer.name)).append("\"");
  return who;
}

void Lobby::OnConnected(PeerId id, uint32_t address) {
  peers_[id].address = address;
  Body version;
  BuildVersion(version);
  transport_.Send(id, CK_VERSION, version);
}

bool Lobby::Identified(PeerId id) const {
  auto it = peers_.find(id);
  return it != peers_.end() && it->second.identified;
}

bool Lobby::HostsRoom(PeerId id) const {
  auto it = peers_.find(id);
  return it != peers_.end() && it->second.room != 0;
}

FrameVerdict Lobby::OnFrame(PeerId id, const FrameView& frame) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return FrameVerdict::kBroken;
  Peer& peer = it->second;
  if (frame.kind == CK_SEND_NAME) {
    if (OnName(id, peer, frame.body) == FrameVerdict::kBroken) return FrameVerdict::kBroken;
    std::vector<std::pair<uint16_t, Body>> early = std::move(peer.early);
    for (const auto& [kind, body] : early) {
      if (OnRequest(id, peer, {0, kind, body}) == FrameVerdict::kBroken) return FrameVerdict::kBroken;
    }
    return FrameVerdict::kTaken;
  }
  if (!peer.identified) return Defer(peer, frame);
  return OnRequest(id, peer, frame);
}

FrameVerdict Lobby::Defer(Peer& peer, const FrameView& frame) {
  const bool request = (frame.kind == CK_LOBBY_ROOM_LIST && frame.body.empty()) ||
                       (frame.kind == CK_LOBBY_REGISTER && frame.body.empty()) ||
                       (frame.kind == CK_LOBBY_ENTRY && frame.body.size() == kLobbyEntryRequestBytes);
  if (!request || peer.early.size() >= kMaxEarlyRequests) return FrameVerdict::kBroken;
  peer.early.emplace_back(frame.kind, Body(frame.body.begin(), frame.body.end()));
  return FrameVerdict::kTaken;
}

// The game's requests, bodiless where the protocol has no body.
FrameVerdict Lobby::OnRequest(PeerId id, Peer& peer, const FrameView& frame) {
  const bool empty = frame.body.empty();
  switch (frame.kind) {
    case CK_LOBBY_ROOM_LIST:
      if (!empty) return FrameVerdict::kBroken;
      OnListRequest(id, peer);
      return FrameVerdict::kTaken;
    case CK_LOBBY_REGISTER:
      if (!empty) return FrameVerdict::kBroken;
      OnRegister(id, peer);
      return FrameVerdict::kTaken;
    case CK_LOBBY_ROOM_SETTING:
      if (frame.body.size() != sizeof(RoomSetting)) return FrameVerdict::kBroken;
      OnRoomSetting(id, peer, frame.body);
      return FrameVerdict::kTaken;
    case CK_LOBBY_ROOM_STATE:
      if (frame.body.size() != kLobbyRoomStateBytes) return FrameVerdict::kBroken;
      OnRoomState(id, peer, frame.body);
      return FrameVerdict::kTaken;
    case CK_LOBBY_ENTRY:
      if (frame.body.size() != kLobbyEntryRequestBytes) return FrameVerdict::kBroken;
      OnEntry(id, peer, frame.body);
      return FrameVerdict::kTaken;
    default:
      return FrameVerdict::kBroken;
  }
}

FrameVerdict Lobby::OnName(PeerId id, Peer& peer, BodyBytes body) {
  SendNameBody name;
  if (peer.identified || !ReadSendName(body, name)) return FrameVerdict::kBroken;
  peer.identified = true;
  ++inLobby_;
  peer.name = FieldString(name.name, sizeof name.name);
  const CivilDate today = transport_.Today();
  // A reconnecting address is the same visitor: the store counts it once a day.
  visits_ = visitors_.RecordVisit(today, VisitorKey(peer.address));
  visitsDate_ = today;
  CheckStore();
  log_.Line("hello " + Who(id, peer) + " visitor " + std::to_string(visits_.today) + " today");
  return FrameVerdict::kTaken;
}

void Lobby::CheckStore() {
  const StoreHealth health = visitors_.Health();
  metrics_.databaseErrors = health.errors;
  if (health.lastError.empty() || !loggedStoreErrors_.insert(health.lastError).second) return;
  log_.Line("database error (logged once): " + health.lastError);
}

void Lobby::OnListRequest(PeerId id, Peer& peer) {
  const uint64_t now = transport_.NowMs();
  if (peer.waitsForList) return;
  if (peer.listed && now - peer.lastListMs < config_.listIntervalMs) {
    ++metrics_.listsTooSoon;
    return;
  }
  peer.listed = true;
  peer.lastListMs = now;
  if (listDirty_ && list_ && now - listBuiltMs_ < config_.listRebuildMs) {
    // The list changed since it was encoded: it goes out with the next rebuild.
    peer.waitsForList = true;
    listWaiters_.push_back(id);
    return;
  }
  if (listDirty_ || !list_) RebuildList();
  SendList(id);
}

void Lobby::SendList(PeerId id) {
  transport_.SendFrames(id, list_);
  Body body;
  BuildLobbyCounters(body, Counters());
  transport_.Send(id, CK_LOBBY_COUNTERS, body);
  ++metrics_.listsServed;
}

void Lobby::RebuildList() {
  std::vector<uint8_t> frames;
  frames.reserve(rooms_.size() * (kFrameOverhead + kLobbyRoomEntryBytes) + kFrameOverhead + kLobbyRoomEntryBytes);
  uint32_t sequence = 0;
  Body body;
  for (const auto& [roomId, room] : rooms_) {
    if (!room.listed) continue;
    LobbyRoomEntry e;
    e.sequence = sequence++;
    e.roomId = roomId;
    e.reservations = Clamp16(room.reservations.size() + directory_.Others().WaitingFor(roomId));
    e.players = room.players;
    e.maxPlayers = room.setting.maxIn;
    e.state = room.state;
    e.hasPassword = room.setting.password[0] != 0 ? 1 : 0;
    const std::string& creator = peers_.at(room.host).name;
    std::memcpy(e.creator, creator.data(), std::min(creator.size(), sizeof e.creator - 1));
    std::memcpy(e.name, room.setting.name, sizeof e.name);
    std::memcpy(e.comment, room.setting.comment, sizeof e.comment);
    BuildLobbyRoomEntry(body, e);
    AppendFrame(frames, CK_LOBBY_ROOM_LIST, body);
  }
  for (const LobbyRoomEntry& e : OtherEntries(sequence)) {
    BuildLobbyRoomEntry(body, e);
    AppendFrame(frames, CK_LOBBY_ROOM_LIST, body);
  }
  if (sequence == 0) {
    LobbyRoomEntry empty;
    empty.roomId = kNoLobbyRoom;
    BuildLobbyRoomEntry(body, empty);
    AppendFrame(frames, CK_LOBBY_ROOM_LIST, body);
  }
  list_ = transport_.Share(std::move(frames));
  listDirty_ = false;
  listBuiltMs_ = transport_.NowMs();
  ++metrics_.listsEncoded;
  PublishRooms();
  ServeListWaiters();
}

// Whoever encodes the list (the tick, or a request that finds it due), those
// who wait for it get it: none waits for a change that is already encoded.
void Lobby::ServeListWaiters() {
  std::vector<PeerId> waiters = std::move(listWaiters_);
  listWaiters_.clear();
  for (PeerId id : waiters) {
    auto it = peers_.find(id);
    if (it == peers_.end() || !it->second.waitsForList) continue;
    it->second.waitsForList = false;
    SendList(id);
  }
}

void Lobby::Tick() {
  const uint64_t now = transport_.NowMs();
  if (listDirty_ && now - listBuiltMs_ >= config_.listRebuildMs) RebuildList();
  std::erase_if(wrongEntries_,
                [&](const auto& entry) { return now - entry.second.sinceMs >= config_.wrongEntryWindowMs; });
  const CivilDate today = transport_.Today();
  if (!SameDate(today, visitsDate_)) {
    visitsDate_ = today;
    visits_ = visitors_.Counts(today);
    CheckStore();
  }
}

void Lobby::RefuseRegistration(PeerId id, const Peer& peer, const std::string& reason, const std::string& why) {
  ++metrics_.registrations[reason];
  log_.Line("register refused " + Who(id, peer) + ": " + why);
  Body verdict;
  BuildLobbyVerdict(verdict, kRefused);
  transport_.Send(id, CK_LOBBY_REGISTER, verdict);
}

// A full lobby, or an address that has its room: asked before the connect
// back and again after it.
bool Lobby::RefusedForRooms(PeerId id, const Peer& peer) {
  if (rooms_.size() >= config_.maxRooms) {
    RefuseRegistration(id, peer, "lobby full", "the lobby is full (" + std::to_string(rooms_.size()) + " rooms)");
    return true;
  }
  if (RoomsOf(peer.address) >= config_.maxRoomsPerAddress) {
    RefuseRegistration(id, peer, "address has a room", "its address has a room already");
    return true;
  }
  return false;
}

void Lobby::OnRegister(PeerId id, Peer& peer) {
  if (peer.room != 0) {
    Body verdict;
    BuildLobbyVerdict(verdict, kAccepted);
    transport_.Send(id, CK_LOBBY_REGISTER, verdict);
    return;
  }
  if (peer.probing) return;
  if (RefusedForRooms(id, peer)) return;
  if (probingAddresses_.count(peer.address) != 0) {
    RefuseRegistration(id, peer, "address being checked", "a connect back to its address is under way");
    return;
  }
  if (!transport_.StartProbe(id, peer.address)) {
    RefuseRegistration(id, peer, "checks busy", "too many connect backs under way");
    return;
  }
  peer.probing = true;
  probingAddresses_.insert(peer.address);
}

void Lobby::OnProbeResult(PeerId id, bool reachable) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  peer.probing = false;
  probingAddresses_.erase(peer.address);
  ++metrics_.probes[reachable ? "reachable" : "unreachable"];
  if (!reachable) {
    RefuseRegistration(id, peer, "unreachable", "port " + std::to_string(config_.roomPort) + " not reachable");
    return;
  }
  if (RefusedForRooms(id, peer)) return;  // taken while the connect back ran
  const std::optional<uint16_t> newId =
      directory_.NewRoomId([this](uint16_t taken) { return rooms_.count(taken) != 0; });
  if (!newId) {
    RefuseRegistration(id, peer, "no room id", "no room id to be had");
    return;
  }
  const uint16_t roomId = *newId;
  Room& room = rooms_[roomId];
  room.host = id;
  peer.room = roomId;
  ++roomsByAddress_[peer.address];
  --inLobby_;
  CancelReservation(id, peer);
  ++metrics_.registrations["accepted"];
  log_.Line("register " + Who(id, peer) + " room " + std::to_string(roomId));
  Body verdict;
  BuildLobbyVerdict(verdict, kAccepted);
  transport_.Send(id, CK_LOBBY_REGISTER, verdict);
}

size_t Lobby::RoomsOf(uint32_t address) const {
  auto it = roomsByAddress_.find(address);
  return it == roomsByAddress_.end() ? 0 : it->second;
}

void Lobby::OnRoomSetting(PeerId id, Peer& peer, BodyBytes body) {
  RoomSetting setting;
  if (peer.room == 0 || !ReadLobbyRoomSetting(body, setting)) {
    log_.Line("setting ignored " + Who(id, peer));
    return;
  }
  // The management password is of no use here and is not kept.
  std::memset(setting.mngPassword, 0, sizeof setting.mngPassword);
  Room& room = rooms_.at(peer.room);
  room.setting = setting;
  room.listed = true;
  log_.Line("setting " + Who(id, peer) + " room " + std::to_string(peer.room) + " \"" +
            Printable(FieldString(setting.name, sizeof setting.name)) + "\"");
  Mirror(peer.room);
  ListChanged();
}

void Lobby::OnRoomState(PeerId id, Peer& peer, BodyBytes body) {
  LobbyRoomStateBody state;
  if (peer.room == 0 || !ReadLobbyRoomState(body, state)) return;
  Room& room = rooms_.at(peer.room);
  const uint32_t listed = ListedState(state.state);
  if (state.players > room.players) room.admitted -= std::min<uint16_t>(room.admitted, state.players - room.players);
  if (listed == kLobbyInBattle) room.admitted = 0;  // whoever was let in has come or will not
  if (state.players == room.players && listed == room.state) return;  // a repeat changes nothing
  room.players = state.players;
  room.state = listed;
  log_.Line("state " + Who(id, peer) + " room " + std::to_string(peer.room) + " players " +
            std::to_string(state.players) + " " + (*StateName(listed) ? StateName(listed) : "unknown"));
  if (room.state == kLobbyBeforeBattle || room.state == kLobbyResultScreen) AdmitReserved(room);
  Mirror(peer.room);
  ListChanged();
}

bool Lobby::LockedOut(uint32_t address, uint16_t room) {
  auto it = wrongEntries_.find({address, room});
  return it != wrongEntries_.end() && it->second.count >= config_.wrongEntriesPerWindow &&
         transport_.NowMs() - it->second.sinceMs < config_.wrongEntryWindowMs;
}

void Lobby::CountWrongEntry(uint32_t address, uint16_t room) {
  const uint64_t now = transport_.NowMs();
  WrongEntries& wrong = wrongEntries_[{address, room}];
  if (wrong.count == 0 || now - wrong.sinceMs >= config_.wrongEntryWindowMs) wrong = {now, 0};
  ++wrong.count;
}

void Lobby::OnEntry(PeerId id, Peer& peer, BodyBytes body) {
  LobbyEntryRequest request;
  ReadLobbyEntryRequest(body, request);  // an unterminated password is simply wrong
  CancelReservation(id, peer);
  auto it = rooms_.find(request.roomId);
  if (it == rooms_.end() && EnterElsewhere(id, peer, request)) return;
  std::string verdict;
  if (it == rooms_.end() || !it->second.listed || it->second.host == id) {
    verdict = "no such room";
  } else if (LockedOut(peer.address, request.roomId)) {
    // Not checked: a guesser learns nothing more this window.
    verdict = "too many wrong passwords";
  } else if (!SamePassword(request.password, it->second.setting.password, kPasswordBytes)) {
    verdict = "wrong password";
    CountWrongEntry(peer.address, request.roomId);
  } else if (it->second.players + it->second.admitted + it->second.reservations.size() >= it->second.setting.maxIn) {
    verdict = "room full";
  }
  const std::string what = "entry " + Who(id, peer) + " room " + std::to_string(request.roomId);
  if (!verdict.empty()) {
    ++metrics_.entries[verdict];
    // A lock-out is logged once, when it begins, not at every refused try.
    if (verdict != "too many wrong passwords") log_.Line(what + " refused: " + verdict);
    Answer(id, 0, 0);
    return;
  }
  Room& room = it->second;
  if (room.state == kLobbyBeforeBattle || room.state == kLobbyResultScreen) {
    ++metrics_.entries["allowed"];
    log_.Line(what + " allowed");
    Answer(id, 1, peers_.at(room.host).address);
    return;
  }
  ++metrics_.entries["reserved"];
  log_.Line(what + " reserved");
  room.reservations.push_back(id);
  peer.reservation = request.roomId;
  Answer(id, 1, 0);
  Mirror(request.roomId);
  ListChanged();
}

void Lobby::Answer(PeerId peer, uint32_t allowed, uint32_t address) {
  Body body;
  BuildLobbyEntryAnswer(body, {allowed, address});
  transport_.Send(peer, CK_LOBBY_ENTRY, body);
}

// As many as there are free seats, in the order they asked; the others wait on.
void Lobby::AdmitReserved(Room& room) {
  const uint32_t address = peers_.at(room.host).address;
  const size_t taken = static_cast<size_t>(room.players) + room.admitted;
  const size_t free = room.setting.maxIn > taken ? room.setting.maxIn - taken : 0;
  const size_t admitting = std::min(free, room.reservations.size());
  for (size_t i = 0; i < admitting; ++i) {
    const PeerId waiting = room.reservations[i];
    Peer& peer = peers_.at(waiting);
    peer.reservation = 0;
    ++metrics_.entries["admitted"];
    log_.Line("entry " + Who(waiting, peer) + " admitted from its reservation");
    Answer(waiting, 1, address);
  }
  room.admitted = Clamp16(room.admitted + admitting);
  room.reservations.erase(room.reservations.begin(), room.reservations.begin() + static_cast<std::ptrdiff_t>(admitting));
}

void Lobby::CancelReservation(PeerId id, Peer& peer) {
  if (peer.reservation == 0) return;
  auto it = rooms_.find(peer.reservation);
  if (it != rooms_.end()) {
    std::erase(it->second.reservations, id);
    Mirror(peer.reservation);
  } else {
    CancelElsewhere(id, peer.reservation);
  }
  peer.reservation = 0;
  ListChanged();
}

void Lobby::OnDisconnected(PeerId id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  CancelReservation(id, peer);
  if (peer.probing) probingAddresses_.erase(peer.address);
  if (peer.identified && peer.room == 0) --inLobby_;
  if (peer.room != 0) {
    log_.Line("room " + std::to_string(peer.room) + " closed with its host " + Who(id, peer));
    CloseRoom(peer.room);
    if (--roomsByAddress_[peer.address] == 0) roomsByAddress_.erase(peer.address);
  }
  peers_.erase(it);
}

void Lobby::CloseRoom(uint16_t roomId) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return;
  // Whoever waits for the room is told that it will not open.
  for (PeerId waiting : it->second.reservations) {
    peers_.at(waiting).reservation = 0;
    Answer(waiting, 0, 0);
  }
  rooms_.erase(it);
  directory_.Withdraw(roomId);
  ListChanged();
}

LobbyCounters Lobby::Counters() const {
  // Summed over every lobby that serves the same players.
  const OtherLobbies& others = directory_.Others();
  return {Clamp16(inLobby_ + others.inLobby), Clamp16(rooms_.size() + others.rooms.size()),
          Clamp16(peers_.size() + others.connections), visits_.today, visits_.thisMonth, visits_.thisYear};
}

void Lobby::PublishRooms() {
  std::vector<PublicRoom> rooms;
  for (const auto& [roomId, room] : rooms_) {
    if (!room.listed) continue;
    PublicRoom r;
    r.id = roomId;
    r.name = FieldString(room.setting.name, sizeof room.setting.name);
    r.comment = FieldString(room.setting.comment, sizeof room.setting.comment);
    r.creator = peers_.at(room.host).name;
    r.players = room.players;
    r.maxPlayers = room.setting.maxIn;
    r.state = room.state;
    r.locked = room.setting.password[0] != 0;
    rooms.push_back(std::move(r));
  }
  AppendOthers(rooms);
  board_.Publish(std::move(rooms));
}

}  // namespace bkm::lobby
