#include "game/net/host_senders.h"

#include "game/net/message_kind.h"
#include "game/net/sound_events.h"

namespace bkm {

namespace {

uint32_t SizeOf(const Body& body) { return static_cast<uint32_t>(body.size()); }

}  // namespace

int HostSenders::SendGameSettings(SocketHandle s) {
  const World& world = parts_.world;
  Body body;
  BuildGameSetting(body, world.setting, world.comm, world.map);
  wire_.SendFrame(s, CK_GAMESETTING, SizeOf(body), body.data());
  if (host_.Connections().FindConnectionBySocket(s) == nullptr) return -1;
  for (size_t i = 0; i < world.map.objects.size(); ++i) {
    BuildGameObject(body, kAppendObject | static_cast<uint32_t>(i), world.map.objects[i]);
    wire_.SendFrame(s, CK_GAME_OBJECT, SizeOf(body), body.data());
  }
  return wire_.SendFrame(s, CK_GAMESETTING_END, 0, nullptr);
}

int HostSenders::SendMapObjects(uint16_t playerId) {
  const Connection* c = host_.Connections().FindConnectionByPlayer(playerId);
  if (c == nullptr) return -1;
  const SocketHandle s = c->socket;
  const std::vector<MapObject>& objects = parts_.world.map.objects;
  Body body;
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto kind = static_cast<ObjectKind>(objects[i].kind);
    if (kind != ObjectKind::kDestructible && kind != ObjectKind::kTeamBase) continue;
    BuildGameObject(body, static_cast<uint32_t>(i), objects[i]);
    wire_.SendFrame(s, CK_GAME_OBJECT, SizeOf(body), body.data());
  }
  return 0;
}

int HostSenders::SendCountdown(SocketHandle s, int32_t value) {
  Body body;
  BuildCountdown(body, value);
  return wire_.SendFrame(s, CK_COUNTDOWN, SizeOf(body), body.data());
}

int HostSenders::BroadcastPlayerList() {
  listChanges_.Ran(parts_.clock.NowMs());
  Body body;
  BuildPlayerList(body, parts_.world.players);
  parts_.shell.PlayersChanged();
  // A client that cannot be sent to is ended through the one close path once
  // this walk is over; its player then leaves and the others get the list
  // again.
  ToEveryClient(CK_PLAYER_LIST, body);
  return 0;
}

void HostSenders::BroadcastPlayerListSoon() {
  if (!listChanges_.Request(parts_.clock.NowMs())) return;
  BroadcastPlayerList();
  parts_.shell.Repaint();
}

void HostSenders::SendDueList() {
  if (!listChanges_.Pending()) return;
  // No list goes from a room that has closed.
  if (host_.Connections().Size() == 0) {
    listChanges_.Forget();
    return;
  }
  if (!listChanges_.Due(parts_.clock.NowMs())) return;
  BroadcastPlayerList();
  parts_.shell.Repaint();
}

int HostSenders::BroadcastGameState() {
  const World& world = parts_.world;
  if (world.players.size() < 2) return -1;
  BuildGameState(gameState_, world.players, world.shots.slots);
  for (const Connection& c : host_.Connections().Entries()) {
    if (c.pendingAcknowledgement == CK_GAME_STATE) continue;
    wire_.SendDivided(c.socket, CK_GAME_STATE, SizeOf(gameState_), gameState_.data());
  }
  return 0;
}

void HostSenders::BroadcastCountdown(int32_t value) {
  Body body;
  BuildCountdown(body, value);
  ToEveryClient(CK_COUNTDOWN, body);
}

void HostSenders::BroadcastObjectChange(size_t objectIndex) {
  const std::vector<MapObject>& objects = parts_.world.map.objects;
  if (objectIndex >= objects.size()) return;
  Body body;
  BuildGameObject(body, static_cast<uint32_t>(objectIndex), objects[objectIndex]);
  ToEveryClient(CK_GAME_OBJECT, body);
}

void HostSenders::BroadcastDamageLog() {
  Body body;
  for (const DamageRecord& record : parts_.world.damageLog) {
    BuildDamageRecord(body, record);
    ToEveryClient(CK_DAMAGE_RECORD, body);
  }
}

void HostSenders::BroadcastGameReset() { ToEveryClient(CK_GAME_RESET, {}); }
void HostSenders::BroadcastGameEnd() { ToEveryClient(CK_GAME_END, {}); }
void HostSenders::BroadcastKeepAlive() { ToEveryClient(CK_KEEPALIVE, {}); }

void HostSenders::BroadcastSoundEvent(const SoundEvent& event) {
  Body body;
  BuildSoundEvent(body, event);
  ToEveryClient(CK_SOUND_EVENT, body);
  PlaySoundEvent(event, parts_.world, parts_.session.state, parts_.sound);
}

void HostSenders::ForgetDividedInTransit() {
  for (Connection& c : host_.Connections().Entries()) c.pendingAcknowledgement = 0;
}

void HostSenders::ToEveryClient(uint16_t kind, const Body& body) {
  for (const Connection& c : host_.Connections().Entries())
    wire_.SendFrame(c.socket, kind, SizeOf(body), body.data());
}

}  // namespace bkm
