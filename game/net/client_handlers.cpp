#include "game/net/client_handlers.h"

#include <algorithm>
#include <cstring>

#include "game/net/message_kind.h"
#include "game/net/sound_events.h"
#include "game/session/session.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

Player PlayerFromEntry(const PlayerEntry& e) {
  Player p{};
  p.id = e.id;
  p.team = e.team;
  p.connected = e.connected;
  std::memcpy(p.name, e.name, kPlayerNameBytes);
  p.picture = e.picture;
  p.rank = kNoRank;
  return p;
}

}  // namespace

int ClientHandlers::OnFrame(SocketHandle s, const FrameView& frame) {
  socket_ = s;
  switch (frame.kind) {
    case CK_VERSION: return OnVersion(frame);
    case CK_GAMESETTING: return OnGameSetting(frame);
    case CK_GAMESETTING_END: return OnGameSettingEnd();
    case CK_PLAYER_LISTUPDATE: return OnPlayerListUpdate(frame);
    case CK_PLAYER_LIST: return OnPlayerList(frame);
    case CK_GAME_OBJECT: return OnGameObject(frame);
    case CK_COUNTDOWN: return OnCountdown(frame);
    case CK_GAME_END: return OnGameEnd();
    case CK_DAMAGE_RECORD: return OnDamageRecord(frame);
    case CK_GAME_RESET: return OnGameReset();
    case CK_SOUND_EVENT: return OnSoundEvent(frame);
    case CK_DIV:
      reassembly_.Accept(frame.body, *this);
      return 0;
    default: return 0;  // the client-to-host kinds, keep-alive, a plain game state
  }
}

bool ClientHandlers::Acknowledged(uint16_t kind, const char* failure) {
  if (wire_.Acknowledge(socket_, kind) == 0) return true;
  if (failure != nullptr) parts_.log.LogError(failure);
  return false;
}

SessionParts ClientHandlers::BattleParts() {
  return SessionParts{parts_.session, parts_.world, RoomRole{false, false}, parts_.settings.interval,
                      parts_.battleShell, parts_.sound, parts_.lobby, senders_};
}

// The box is the last thing the handler does: the connection and the view of
// this frame are gone by then, and socket events keep coming while it is open.
int ClientHandlers::OnVersion(const FrameView& frame) {
  if (IsSameVersion(frame.body)) return client_.SendName();
  client_.Drop();
  parts_.messages.ShowErrorMessage(
      "接続先のソフトとバージョンが異なります。\r\n同じバージョンのソフトに更新した後、\r\n改めて接続して下さい。", 0, 0);
  return -1;
}

int ClientHandlers::OnGameSetting(const FrameView& frame) {
  GameSettingBody body;
  if (!ReadGameSetting(frame.body, body)) return -1;
  if (!Acknowledged(CK_GAMESETTING, "[CK_GAMESETTING]応答送信エラー")) return -1;
  World& world = parts_.world;
  world.ownPlayerId = world.watchedPlayerId = frame.playerId;
  world.setting = body.setting;
  world.setting.viewWidth = std::clamp(body.setting.viewWidth, kMinViewWidth, kMaxViewWidth);
  world.setting.viewHeight = std::clamp(body.setting.viewHeight, kMinViewHeight, kMaxViewHeight);
  world.comm = std::clamp(body.comm, kMinComm, kMaxComm);
  std::memcpy(world.map.name, body.mapName, kMapNameBytes);
  world.map.width = body.mapWidth;
  world.map.height = body.mapHeight;
  world.map.objects.clear();
  // A new transfer begins: the one put off is taken in at its end.
  mapChanges_.Forget();
  parts_.shell.LayOutView();
  return 0;
}

int ClientHandlers::OnGameObject(const FrameView& frame) {
  GameObjectBody body;
  if (!ReadGameObject(frame.body, body)) return -1;
  if (!Acknowledged(CK_GAME_OBJECT, "[CK_GAME_OBJECT]応答送信エラー")) return -1;
  std::vector<MapObject>& objects = parts_.world.map.objects;
  if (body.Append()) {
    if (objects.size() >= kMaxClientObjects) return -1;
    objects.push_back(body.object);
  } else if (body.Position() < objects.size()) {
    objects[body.Position()] = body.object;
  }
  return 0;
}

int ClientHandlers::OnGameSettingEnd() {
  if (mapChanges_.Request(parts_.clock.NowMs())) TakeInMap();
  return 0;
}

void ClientHandlers::TakeInMap() {
  parts_.shell.MapChanged();
  RefreshPristineCopy(parts_.world);
}

void ClientHandlers::TakeInDueMap() {
  if (mapChanges_.Due(parts_.clock.NowMs())) TakeInMap();
}

int ClientHandlers::OnPlayerList(const FrameView& frame) {
  PlayerListBody body;
  if (!ReadPlayerList(frame.body, body)) return -1;
  if (!Acknowledged(CK_PLAYER_LIST, "[CK_PLAYER_LIST]応答送信エラー")) return -1;
  PlayerList& players = parts_.world.players;
  players.clear();
  for (int i = 0; i < body.count; ++i) players.push_back(PlayerFromEntry(body.entries[i]));
  parts_.shell.PlayersChanged();
  parts_.shell.RedrawPanel();
  return 0;
}

// Matched by position, not by id.
int ClientHandlers::OnPlayerListUpdate(const FrameView& frame) {
  PlayerListBody body;
  if (!ReadPlayerList(frame.body, body)) return -1;
  if (!Acknowledged(CK_PLAYER_LISTUPDATE, "[CK_PLAYER_LISTUPDATE]応答送信エラー")) return -1;
  PlayerList& players = parts_.world.players;
  const size_t n = std::min(static_cast<size_t>(body.count), players.size());
  for (size_t i = 0; i < n; ++i) {
    players[i].team = body.entries[i].team;
    players[i].picture = body.entries[i].picture;
    players[i].connected = body.entries[i].connected;
  }
  parts_.shell.PlayersChanged();
  parts_.shell.RedrawPanel();
  return 0;
}

void ClientHandlers::OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) { ApplyGameState(kind, body); }

int ClientHandlers::ApplyGameState(uint16_t kind, BodyBytes body) {
  GameStateView state;
  if (kind != CK_GAME_STATE || !ReadGameState(body, state)) return 0;
  World& world = parts_.world;
  for (uint32_t i = 0; i < state.TankCount(); ++i) {
    if (Player* p = FindPlayer(world.players, state.TankId(i))) state.ApplyTank(i, *p);
  }
  world.shots.allocated = true;
  world.shots.slots.resize(state.ShotCount());
  for (uint32_t i = 0; i < state.ShotCount(); ++i) world.shots.slots[i] = state.ShotAt(i);
  OnGameStateMessage(parts_.session);
  Acknowledged(CK_GAME_STATE, nullptr);
  parts_.shell.GameStateApplied();
  return 0;
}

int ClientHandlers::OnCountdown(const FrameView& frame) {
  int32_t count = 0;
  if (!ReadCountdown(frame.body, count)) return -1;
  SessionParts parts = BattleParts();
  OnCountDownMessage(parts, count);
  return 0;
}

int ClientHandlers::OnGameEnd() {
  SessionParts parts = BattleParts();
  OnGameEndMessage(parts);
  parts_.shell.RedrawPanel();
  return 0;
}

int ClientHandlers::OnDamageRecord(const FrameView& frame) {
  DamageRecord record;
  if (!ReadDamageRecord(frame.body, record)) return -1;
  std::vector<DamageRecord>& log = parts_.world.damageLog;
  if (log.size() >= kMaxClientDamageRecords) return -1;
  log.push_back(record);
  return 0;
}

int ClientHandlers::OnGameReset() {
  // The battle starts from the map as the host last sent it.
  if (mapChanges_.Pending()) {
    mapChanges_.Ran(parts_.clock.NowMs());
    TakeInMap();
  }
  SessionParts parts = BattleParts();
  OnGameResetMessage(parts);
  return 0;
}

int ClientHandlers::OnSoundEvent(const FrameView& frame) {
  SoundEvent event;
  if (!ReadSoundEvent(frame.body, event)) return -1;
  PlaySoundEvent(event, parts_.world, parts_.session.state, parts_.sound);
  return 0;
}


}  // namespace bkm
