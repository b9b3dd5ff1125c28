#include "game/net/catalog.h"

#include <cstring>

#include "common/bytes.h"

namespace bkm {

namespace {

// A fixed-size body: the reader sees exactly `size` bytes or refuses.
bool Exactly(BodyBytes body, size_t size) { return body.size() == size; }

template <typename Record>
void BuildRaw(Body& out, const Record& record) {
  out.resize(sizeof(Record));
  std::memcpy(out.data(), &record, sizeof(Record));
}

template <typename Record>
bool ReadRaw(BodyBytes body, Record& out) {
  if (!Exactly(body, sizeof(Record))) return false;
  std::memcpy(&out, body.data(), sizeof(Record));
  return true;
}

// The bytes of a text field up to its terminator (or all of it).
std::string_view FieldText(const char* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string_view(field, nul ? static_cast<const char*>(nul) - field : size);
}

}  // namespace

void BuildGameSetting(Body& out, const GameSetting& setting, uint16_t comm, const MapData& map) {
  out.clear();
  ByteWriter w(out);
  w.U16(setting.viewWidth);
  w.U16(setting.viewHeight);
  w.U8(setting.tankHalfSize);
  w.U8(setting.speed);
  w.U8(setting.noa);
  w.U8(setting.hp);
  w.U8(setting.rotate);
  w.U16(comm);
  w.Text(FieldText(map.name, kMapNameBytes), kMapNameBytes);
  w.I32(map.width);
  w.I32(map.height);
  w.U32(static_cast<uint32_t>(map.objects.size()));
}

bool ReadGameSetting(BodyBytes body, GameSettingBody& out) {
  if (!Exactly(body, kGameSettingBodyBytes)) return false;
  ByteReader r(body);
  GameSettingBody b;
  r.U16(b.setting.viewWidth);
  r.U16(b.setting.viewHeight);
  r.U8(b.setting.tankHalfSize);
  r.U8(b.setting.speed);
  r.U8(b.setting.noa);
  r.U8(b.setting.hp);
  r.U8(b.setting.rotate);
  r.U16(b.comm);
  r.TerminatedText(b.mapName, kMapNameBytes);
  r.I32(b.mapWidth);
  r.I32(b.mapHeight);
  r.U32(b.objectCount);
  if (!r.Ok()) return false;
  out = b;
  return true;
}

void BuildPlayerList(Body& out, std::span<const Player> players) {
  out.clear();
  ByteWriter w(out);
  w.I32(static_cast<int32_t>(players.size()));
  for (const Player& p : players) {
    w.U16(p.id);
    w.U8(p.team);
    w.U32(p.connected);
    w.Text(FieldText(p.name, kPlayerNameBytes), kPlayerNameBytes);
    w.U8(p.picture);
  }
}

bool ReadPlayerList(BodyBytes body, PlayerListBody& out) {
  ByteReader r(body);
  int32_t n = 0;
  if (!r.I32(n) || n < 0 || n > static_cast<int32_t>(kMaxPlayers)) return false;
  if (r.Remaining() != static_cast<size_t>(n) * kPlayerEntryBytes) return false;
  PlayerListBody b;
  b.count = n;
  for (int i = 0; i < n; ++i) {
    PlayerEntry& e = b.entries[i];
    r.U16(e.id);
    r.U8(e.team);
    r.U32(e.connected);
    r.TerminatedText(e.name, kPlayerNameBytes);
    r.U8(e.picture);
  }
  if (!r.Ok()) return false;
  out = b;
  return true;
}

void BuildGameState(Body& out, std::span<const Player> players, std::span<const Shot> shots) {
  out.resize(8 + kTankEntryBytes * players.size() + kShotBytes * shots.size());
  uint8_t* p = out.data();
  PutU32(p, static_cast<uint32_t>(players.size()));
  PutU32(p + 4, static_cast<uint32_t>(shots.size()));
  p += 8;
  for (const Player& player : players) {
    PutU16(p, player.id);
    p += 2;
    std::memcpy(p, reinterpret_cast<const uint8_t*>(&player) + kPlayerWireOffset, kPlayerWireBytes);
    p += kPlayerWireBytes;
  }
  if (!shots.empty()) std::memcpy(p, shots.data(), kShotBytes * shots.size());
}

bool ReadGameState(BodyBytes body, GameStateView& out) {
  ByteReader r(body);
  uint32_t n = 0, s = 0;
  if (!r.U32(n) || !r.U32(s) || n > kMaxPlayers) return false;
  auto shots = static_cast<uint16_t>(s);  // receivers use the low 16 bits
  if (r.Remaining() != n * kTankEntryBytes + size_t{shots} * kShotBytes) return false;
  out.tankCount_ = n;
  out.shotCount_ = shots;
  out.tanks_ = body.data() + 8;
  out.shots_ = out.tanks_ + n * kTankEntryBytes;
  return true;
}

uint16_t GameStateView::TankId(uint32_t i) const {
  const uint8_t* e = tanks_ + i * kTankEntryBytes;
  return GetU16(e);
}

void GameStateView::ApplyTank(uint32_t i, Player& player) const {
  std::memcpy(reinterpret_cast<uint8_t*>(&player) + kPlayerWireOffset,
              tanks_ + i * kTankEntryBytes + 2, kPlayerWireBytes);
}

Shot GameStateView::ShotAt(uint32_t i) const {
  Shot shot;
  std::memcpy(&shot, shots_ + i * kShotBytes, kShotBytes);
  return shot;
}

void BuildGameObject(Body& out, uint32_t index, const MapObject& object) {
  out.resize(4 + sizeof(MapObject));
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(index >> (8 * i));
  std::memcpy(out.data() + 4, &object, sizeof(MapObject));
}

bool ReadGameObject(BodyBytes body, GameObjectBody& out) {
  if (!Exactly(body, 4 + sizeof(MapObject))) return false;
  ByteReader r(body);
  r.U32(out.index);
  r.Bytes(&out.object, sizeof(MapObject));
  return true;
}

void BuildCountdown(Body& out, int32_t value) {
  out.clear();
  ByteWriter(out).I32(value);
}

bool ReadCountdown(BodyBytes body, int32_t& out) {
  return Exactly(body, 4) && ByteReader(body).I32(out);
}

void BuildDamageRecord(Body& out, const DamageRecord& record) { BuildRaw(out, record); }
bool ReadDamageRecord(BodyBytes body, DamageRecord& out) { return ReadRaw(body, out); }

bool BuildChat(Body& out, uint16_t speaker, uint8_t team, std::string_view text) {
  if (text.empty() || text.size() > kMaxChatBytes) return false;
  out.clear();
  ByteWriter w(out);
  w.U16(speaker);
  w.U8(team);
  w.U8(static_cast<uint8_t>(text.size()));
  w.Bytes(text.data(), text.size());
  return true;
}

bool ReadChat(BodyBytes body, ChatBody& out) {
  if (body.size() < 4) return false;
  uint8_t length = body[3];
  if (length == 0 || body.size() != 4u + length) return false;
  out.speaker = GetU16(body.data());
  out.team = body[2];
  out.text = std::string_view(reinterpret_cast<const char*>(body.data() + 4), length);
  return true;
}

void BuildSoundEvent(Body& out, const SoundEvent& event) { BuildRaw(out, event); }
bool ReadSoundEvent(BodyBytes body, SoundEvent& out) { return ReadRaw(body, out); }

void BuildSendName(Body& out, std::string_view name, std::string_view password) {
  out.clear();
  ByteWriter w(out);
  w.Text(name, kPlayerNameBytes);
  w.Text(password, kPasswordBytes);
}

bool ReadSendName(BodyBytes body, SendNameBody& out) {
  if (!Exactly(body, kPlayerNameBytes + kPasswordBytes)) return false;
  ByteReader r(body);
  SendNameBody b;
  r.TerminatedText(b.name, kPlayerNameBytes);
  r.TerminatedText(b.password, kPasswordBytes);
  if (!r.Ok()) return false;
  out = b;
  return true;
}

void BuildControl(Body& out, ControlState controls) {
  out.clear();
  ByteWriter(out).U32(controls);
}

bool ReadControl(BodyBytes body, ControlState& out) {
  return Exactly(body, 4) && ByteReader(body).U32(out);
}

void BuildTeamChange(Body& out, uint8_t team, uint8_t picture) { out.assign({team, picture}); }

bool ReadTeamChange(BodyBytes body, TeamChangeBody& out) {
  if (!Exactly(body, 2)) return false;
  out.team = body[0];
  out.picture = body[1];
  return true;
}

void BuildVersion(Body& out) { out.assign(kProtocolVersion.begin(), kProtocolVersion.end()); }

bool IsSameVersion(BodyBytes body) {
  return Exactly(body, kProtocolVersion.size()) &&
         std::memcmp(body.data(), kProtocolVersion.data(), kProtocolVersion.size()) == 0;
}

// --- Lobby bodies ------------------------------------------------------------

void BuildLobbyRoomEntry(Body& out, const LobbyRoomEntry& entry) {
  out.clear();
  ByteWriter w(out);
  w.U32(entry.sequence);
  w.U16(entry.roomId);
  w.U16(entry.reservations);
  w.U16(entry.players);
  w.U16(entry.maxPlayers);
  w.U32(entry.state);
  w.U32(entry.hasPassword);
  w.Text(FieldText(entry.creator, kPlayerNameBytes), kPlayerNameBytes);
  w.Text(FieldText(entry.name, kRoomNameBytes), kRoomNameBytes);
  w.Text(FieldText(entry.comment, kRoomCommentBytes), kRoomCommentBytes);
}

bool ReadLobbyRoomEntry(BodyBytes body, LobbyRoomEntry& out) {
  if (!Exactly(body, kLobbyRoomEntryBytes)) return false;
  ByteReader r(body);
  LobbyRoomEntry e;
  r.U32(e.sequence);
  r.U16(e.roomId);
  r.U16(e.reservations);
  r.U16(e.players);
  r.U16(e.maxPlayers);
  r.U32(e.state);
  r.U32(e.hasPassword);
  r.TerminatedText(e.creator, kPlayerNameBytes);
  r.TerminatedText(e.name, kRoomNameBytes);
  r.TerminatedText(e.comment, kRoomCommentBytes);
  if (!r.Ok()) return false;
  out = e;
  return true;
}

void BuildLobbyVerdict(Body& out, uint32_t verdict) {
  out.clear();
  ByteWriter(out).U32(verdict);
}

bool ReadLobbyVerdict(BodyBytes body, uint32_t& out) { return Exactly(body, 4) && ByteReader(body).U32(out); }

void BuildLobbyRoomSetting(Body& out, const RoomSetting& setting) {
  out.clear();
  ByteWriter w(out);
  w.U16(setting.maxIn);
  w.U16(setting.comm);
  w.Text(FieldText(setting.name, sizeof setting.name), sizeof setting.name);
  w.Text(FieldText(setting.comment, sizeof setting.comment), sizeof setting.comment);
  w.Text(FieldText(setting.password, sizeof setting.password), sizeof setting.password);
  w.Text(FieldText(setting.mngPassword, sizeof setting.mngPassword), sizeof setting.mngPassword);
}

bool ReadLobbyRoomSetting(BodyBytes body, RoomSetting& out) {
  if (!Exactly(body, sizeof(RoomSetting))) return false;
  ByteReader r(body);
  RoomSetting s{};
  r.U16(s.maxIn);
  r.U16(s.comm);
  r.TerminatedText(s.name, sizeof s.name);
  r.TerminatedText(s.comment, sizeof s.comment);
  r.TerminatedText(s.password, sizeof s.password);
  r.TerminatedText(s.mngPassword, sizeof s.mngPassword);
  if (!r.Ok()) return false;
  out = s;
  return true;
}

void BuildLobbyRoomState(Body& out, uint16_t players, uint32_t state) {
  out.clear();
  ByteWriter w(out);
  w.U16(players);
  w.U32(state);
}

bool ReadLobbyRoomState(BodyBytes body, LobbyRoomStateBody& out) {
  if (!Exactly(body, kLobbyRoomStateBytes)) return false;
  ByteReader r(body);
  r.U16(out.players);
  r.U32(out.state);
  return true;
}

void BuildLobbyEntryRequest(Body& out, uint16_t roomId, std::string_view password) {
  out.clear();
  ByteWriter w(out);
  w.U16(roomId);
  w.Text(password, kPasswordBytes);
}

bool ReadLobbyEntryRequest(BodyBytes body, LobbyEntryRequest& out) {
  if (!Exactly(body, kLobbyEntryRequestBytes)) return false;
  ByteReader r(body);
  LobbyEntryRequest e;
  r.U16(e.roomId);
  r.TerminatedText(e.password, kPasswordBytes);
  if (!r.Ok()) return false;
  out = e;
  return true;
}

void BuildLobbyEntryAnswer(Body& out, const LobbyEntryAnswer& answer) {
  out.clear();
  ByteWriter w(out);
  w.U32(answer.allowed);
  w.Bytes(&answer.hostAddress, 4);
}

bool ReadLobbyEntryAnswer(BodyBytes body, LobbyEntryAnswer& out) {
  if (!Exactly(body, 8)) return false;
  ByteReader r(body);
  r.U32(out.allowed);
  r.Bytes(&out.hostAddress, 4);
  return true;
}

void BuildLobbyCounters(Body& out, const LobbyCounters& counters) {
  out.clear();
  ByteWriter w(out);
  w.U16(counters.lobbyPlayers);
  w.U16(counters.rooms);
  w.U16(counters.connections);
  w.U32(counters.today);
  w.U32(counters.thisMonth);
  w.U32(counters.thisYear);
}

bool ReadLobbyCounters(BodyBytes body, LobbyCounters& out) {
  if (!Exactly(body, 18)) return false;
  ByteReader r(body);
  r.U16(out.lobbyPlayers);
  r.U16(out.rooms);
  r.U16(out.connections);
  r.U32(out.today);
  r.U32(out.thisMonth);
  r.U32(out.thisYear);
  return true;
}

}  // namespace bkm
