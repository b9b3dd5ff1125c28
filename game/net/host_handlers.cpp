#include "game/net/host_handlers.h"

#include <cstring>
#include <string_view>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/net/sound_events.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

std::string_view FieldText(const char* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string_view(field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

// The typed password against the room's, byte for byte up to the terminators;
// every byte is looked at, whatever the first difference.
bool SamePassword(const char (&typed)[kPasswordBytes], const char (&room)[kPasswordBytes]) {
  const std::string_view a = FieldText(typed, kPasswordBytes), b = FieldText(room, kPasswordBytes);
  unsigned difference = a.size() ^ b.size();
  for (size_t i = 0; i < kPasswordBytes; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= x ^ y;
  }
  return difference == 0;
}

}  // namespace

int HostHandlers::OnFrame(SocketHandle s, const FrameView& frame) {
  Connection* c = host_.Connections().FindConnectionBySocket(s);
  if (c == nullptr) return -1;
  switch (frame.kind) {
    case CK_SEND_NAME: return OnSendName(*c, frame);
    case CK_CONTROL: return OnControl(*c, frame);
    case CK_TEAMCHANGE: return OnTeamChange(*c, frame);
    case CK_REQ_GAMESETTING: return OnRequestSettings(*c);
    default: return 0;
  }
}

int HostHandlers::Refuse(SocketHandle s) {
  host_.EndConnection(s);
  return -1;
}

bool HostHandlers::Acknowledged(SocketHandle s, uint16_t kind, const char* failure) {
  if (wire_.Acknowledge(s, kind) == 0) return true;
  parts_.log.LogError(failure);
  host_.EndConnection(s);
  return false;
}

int HostHandlers::OnSendName(Connection& c, const FrameView& frame) {
  SendNameBody body;
  // A connection names one player: a second name would leave the first
  // player behind with nobody to play it. A name that is not a name will
  // never be followed by one: its connection would only hold a place.
  if (!ReadSendName(frame.body, body)) return Refuse(c.socket);
  if (c.playerId != kNoPlayerId) return -1;
  if (BattleUnderWay(parts_.session)) return EnterDuringBattle(c, frame.playerId, body);
  const SocketHandle s = c.socket;
  if (!SamePassword(body.password, parts_.settings.room.password)) return Refuse(s);
  PlayerList& players = parts_.world.players;
  // Players who dropped out of the last battle are still listed; the room
  // never holds more players than it has tank sprites for.
  if (players.size() >= kMaxPlayers) return Refuse(s);

  const uint16_t id = host_.NewPlayerId();
  c.playerId = id;
  if (!Acknowledged(s, CK_SEND_NAME, "[CK_SEND_NAME]応答送信エラー")) return -1;
  if (senders_.SendGameSettings(s) != 0) {
    parts_.log.LogError("[CK_SEND_NAME]ゲーム設定送信失敗");
    return Refuse(s);
  }
  AdmitPlayer(players, id, body.name, parts_.world.setting.hp);
  if (senders_.BroadcastPlayerList() != 0) {
    parts_.log.LogError("[CK_SEND_NAME]プレイヤーリスト送信失敗");
    return -1;
  }
  parts_.shell.ReportRoomStateToLobby();
  parts_.shell.RedrawPanel();
  parts_.sound.Play(effect::kPlayerEntered);
  return 0;
}

// A player who dropped out of this battle takes its tank back; the header
// names the player the client claims to be.
int HostHandlers::EnterDuringBattle(Connection& c, uint16_t claimedId, const SendNameBody& body) {
  const SocketHandle s = c.socket;
  if (!SamePassword(body.password, parts_.settings.room.password)) return Refuse(s);
  Player* p = claimedId == kNoPlayerId ? nullptr : FindPlayer(parts_.world.players, claimedId);
  if (p == nullptr || p->connected != 0) return Refuse(s);
  c.playerId = p->id;
  p->connected = 1;
  if (parts_.session.state == SessionState::kRunning) {
    senders_.SendMapObjects(c.playerId);
    senders_.SendCountdown(s, kCountRunning);
  }
  senders_.BroadcastPlayerList();
  return 0;
}

int HostHandlers::OnControl(Connection& c, const FrameView& frame) {
  ControlState controls = 0;
  if (!ReadControl(frame.body, controls)) return -1;
  if (!Acknowledged(c.socket, CK_CONTROL, "[CK_CONTROL]応答送信エラー")) return -1;
  if (frame.playerId != c.playerId) return 0;
  Player* p = FindPlayer(parts_.world.players, frame.playerId);
  if (p == nullptr) return -1;
  p->controls = controls;
  return 0;
}

int HostHandlers::OnTeamChange(Connection& c, const FrameView& frame) {
  if (BattleUnderWay(parts_.session)) return -1;
  TeamChangeBody body;
  // Teams are 0 to 19; a player on another number would be in no team the
  // battle setup could give a base.
  if (!ReadTeamChange(frame.body, body) || body.team >= kTeamCount) return -1;
  if (!Acknowledged(c.socket, CK_TEAMCHANGE, "[CK_TEAMCHANGE]応答送信エラー")) return -1;
  if (frame.playerId != c.playerId) return 0;
  Player* p = FindPlayer(parts_.world.players, frame.playerId);
  if (p == nullptr) return -1;
  p->team = body.team;
  p->picture = body.picture;
  // A flood of team changes costs one sprite rebuild and one list a period.
  senders_.BroadcastPlayerListSoon();
  return 0;
}

int HostHandlers::OnRequestSettings(Connection& c) {
  const SocketHandle s = c.socket;
  if (senders_.SendGameSettings(s) == 0) return 0;
  parts_.log.LogError("[CK_REQ_GAMESETTING]ゲーム設定送信失敗");
  return Refuse(s);
}

}  // namespace bkm
