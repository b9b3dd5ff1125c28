#include "lobby-server/lobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
             RoomBoard& board, RoomDirectory& directory)
    : config_(config), visitors_(visitors), log_(log), transport_(transport), board_(board), directory_(directory) {}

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
  if (frame.kind == CK_SEND_NAME) return OnName(id, peer, frame.body);
  // The name comes first; then only the game's requests, bodiless where the
  // protocol has no body.
  if (!peer.identified) return FrameVerdict::kBroken;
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
  peer.name = FieldString(name.name, sizeof name.name);
  const VisitorCounts counts = visitors_.RecordVisit(transport_.Today());
  log_.Line("hello " + Who(id, peer) + " visitor " + std::to_string(counts.today) + " today");
  return FrameVerdict::kTaken;
}

void Lobby::OnListRequest(PeerId id, Peer& peer) {
  const uint64_t now = transport_.NowMs();
  if (peer.listed && now - peer.lastListMs < config_.listIntervalMs) {
    log_.Line("list too soon " + Who(id, peer));
    return;
  }
  peer.listed = true;
  peer.lastListMs = now;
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
    const std::string creator = peers_.at(room.host).name;
    std::memcpy(e.creator, creator.data(), std::min(creator.size(), sizeof e.creator - 1));
    std::memcpy(e.name, room.setting.name, sizeof e.name);
    std::memcpy(e.comment, room.setting.comment, sizeof e.comment);
    BuildLobbyRoomEntry(body, e);
    transport_.Send(id, CK_LOBBY_ROOM_LIST, body);
  }
  ListOthers(id, sequence);
  if (sequence == 0) {
    LobbyRoomEntry empty;
    empty.roomId = kNoLobbyRoom;
    BuildLobbyRoomEntry(body, empty);
    transport_.Send(id, CK_LOBBY_ROOM_LIST, body);
  }
  BuildLobbyCounters(body, Counters());
  transport_.Send(id, CK_LOBBY_COUNTERS, body);
}

void Lobby::OnRegister(PeerId id, Peer& peer) {
  Body verdict;
  if (peer.room != 0) {
    BuildLobbyVerdict(verdict, kAccepted);
    transport_.Send(id, CK_LOBBY_REGISTER, verdict);
    return;
  }
  if (peer.probing) return;
  if (rooms_.size() >= config_.maxRooms || !transport_.StartProbe(id, peer.address)) {
    log_.Line("register refused " + Who(id, peer) + ": no room for it now");
    BuildLobbyVerdict(verdict, kRefused);
    transport_.Send(id, CK_LOBBY_REGISTER, verdict);
    return;
  }
  peer.probing = true;
}

void Lobby::OnProbeResult(PeerId id, bool reachable) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  peer.probing = false;
  Body verdict;
  std::optional<uint16_t> newId;
  if (reachable && rooms_.size() < config_.maxRooms) {
    newId = directory_.NewRoomId([this](uint16_t taken) { return rooms_.count(taken) != 0; });
  }
  if (!newId) {
    log_.Line("register refused " + Who(id, peer) + ": " +
              (reachable ? "no room id to be had" : "port " + std::to_string(config_.roomPort) + " not reachable"));
    BuildLobbyVerdict(verdict, kRefused);
    transport_.Send(id, CK_LOBBY_REGISTER, verdict);
    return;
  }
  const uint16_t roomId = *newId;
  Room& room = rooms_[roomId];
  room.host = id;
  peer.room = roomId;
  CancelReservation(id, peer);
  log_.Line("register " + Who(id, peer) + " room " + std::to_string(roomId));
  BuildLobbyVerdict(verdict, kAccepted);
  transport_.Send(id, CK_LOBBY_REGISTER, verdict);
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
  PublishRooms();
}

void Lobby::OnRoomState(PeerId id, Peer& peer, BodyBytes body) {
  LobbyRoomStateBody state;
  if (peer.room == 0 || !ReadLobbyRoomState(body, state)) return;
  Room& room = rooms_.at(peer.room);
  room.players = state.players;
  room.state = ListedState(state.state);
  log_.Line("state " + Who(id, peer) + " room " + std::to_string(peer.room) + " players " +
            std::to_string(state.players) + " state " + std::to_string(room.state));
  if (room.state == kLobbyBeforeBattle || room.state == kLobbyResultScreen) AdmitReserved(room);
  Mirror(peer.room);
  PublishRooms();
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
  } else if (!SamePassword(request.password, it->second.setting.password, kPasswordBytes)) {
    verdict = "wrong password";
  } else if (it->second.players >= it->second.setting.maxIn) {
    verdict = "room full";
  }
  const std::string what = "entry " + Who(id, peer) + " room " + std::to_string(request.roomId);
  if (!verdict.empty()) {
    log_.Line(what + " refused: " + verdict);
    Answer(id, 0, 0);
    return;
  }
  Room& room = it->second;
  if (room.state == kLobbyBeforeBattle || room.state == kLobbyResultScreen) {
    log_.Line(what + " allowed");
    Answer(id, 1, peers_.at(room.host).address);
    return;
  }
  log_.Line(what + " reserved");
  room.reservations.push_back(id);
  peer.reservation = request.roomId;
  Answer(id, 1, 0);
  Mirror(request.roomId);
  PublishRooms();
}

void Lobby::Answer(PeerId peer, uint32_t allowed, uint32_t address) {
  Body body;
  BuildLobbyEntryAnswer(body, {allowed, address});
  transport_.Send(peer, CK_LOBBY_ENTRY, body);
}

void Lobby::AdmitReserved(Room& room) {
  const uint32_t address = peers_.at(room.host).address;
  for (PeerId waiting : room.reservations) {
    Peer& peer = peers_.at(waiting);
    peer.reservation = 0;
    log_.Line("entry " + Who(waiting, peer) + " admitted from its reservation");
    Answer(waiting, 1, address);
  }
  room.reservations.clear();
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
}

void Lobby::OnDisconnected(PeerId id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  CancelReservation(id, it->second);
  if (it->second.room != 0) {
    log_.Line("room " + std::to_string(it->second.room) + " closed with its host " + Who(id, it->second));
    CloseRoom(it->second.room);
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
  PublishRooms();
}

size_t Lobby::InLobby() const {
  size_t inLobby = 0;
  for (const auto& [id, peer] : peers_) {
    if (peer.identified && peer.room == 0) ++inLobby;
  }
  return inLobby;
}

LobbyCounters Lobby::Counters() {
  // Summed over every lobby that serves the same players.
  const OtherLobbies& others = directory_.Others();
  const VisitorCounts visits = visitors_.Counts(transport_.Today());
  return {Clamp16(InLobby() + others.inLobby), Clamp16(rooms_.size() + others.rooms.size()),
          Clamp16(peers_.size() + others.connections), visits.today, visits.thisMonth, visits.thisYear};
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
