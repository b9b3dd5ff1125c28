#include "game/net/room_session.h"

#include "game/net/message_kind.h"
#include "game/session/session.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {

namespace {

// The same parts with the room's own error log.
RoomParts WithLog(const RoomParts& p, ErrorLog& log) {
  return {p.sockets, log, p.messages, p.world, p.session, p.settings, p.shell, p.battleShell, p.sound, p.lobby,
          p.clock, p.lookup};
}

}  // namespace

RoomSession::RoomSession(const Parts& parts, uint16_t port)
    : log_(parts.log, parts.clock),
      parts_(WithLog(parts, log_)),
      wire_(parts.sockets, parts.world.ownPlayerId),
      host_({parts.sockets, wire_, parts.world, parts.session, parts.messages, parts.shell, *this, dispatcher_,
             roomSocket_, parts.clock},
            port),
      senders_(parts_, wire_, host_),
      hostHandlers_(parts_, wire_, host_, senders_),
      client_(parts_, wire_, roomSocket_, port),
      clientHandlers_(parts_, wire_, client_, *this) {}

RoomCreateResult RoomSession::CreateOrChangeRoom() {
  if (!RoomOpen()) return OpenHostRoom() == 1 ? RoomCreateResult::kOpened : RoomCreateResult::kFailed;
  SyncHostSettings();
  return RoomCreateResult::kChanged;
}

// The host's room: the listening socket, the host's own record, in room.
int RoomSession::OpenHostRoom() {
  ForgetRoom(parts_.session, parts_.world);
  role_ = RoomRoleKind::kHost;
  if (host_.OpenRoomSocket() == 0) return 0;
  World& world = parts_.world;
  world.ownPlayerId = 0;
  world.watchedPlayerId = 0;
  SyncHostSettings();
  MakeHostPlayer(world.players, parts_.settings.playerName, parts_.settings.game.hp);
  parts_.shell.EnterState(SessionState::kInRoom);
  parts_.shell.Repaint();
  return 1;
}

int RoomSession::DirectEntry(std::string_view hostText) {
  const uint32_t address = ResolveHost(hostText, parts_.lookup);
  if (address == 0) {
    parts_.messages.ShowErrorMessage("指定されたホストには接続できません。", 0, 0);
    return 0;
  }
  return JoinRoom(address);
}

int RoomSession::JoinRoom(uint32_t hostAddress) {
  // One room at a time: the slot holds the open room's socket.
  if (RoomOpen()) return 0;
  ForgetRoom(parts_.session, parts_.world);
  role_ = RoomRoleKind::kClient;
  hostAddress_ = hostAddress;
  clientHandlers_.ForgetConnection();
  if (client_.OpenRoomSocket(hostAddress) == 0) return 0;
  parts_.shell.EnterState(SessionState::kInRoom);
  parts_.shell.Repaint();
  return 1;
}

void RoomSession::LeaveRoom() {
  if (Hosting()) {
    // Every client's socket and the listening socket, then the lobby
    // connection; idle.
    host_.CloseRoom();
    ForgetRoom(parts_.session, parts_.world);
    parts_.shell.Repaint();
  } else {
    client_.Leave();
  }
}

void RoomSession::OnRoomSocketEvent(SocketHandle s, uint16_t event, uint16_t error) {
  if (Hosting()) {
    host_.OnRoomSocketEvent(s, event, error);
  } else {
    OnClientSocketEvent(s, event, error);
  }
}

// Events of a socket that is no longer the room socket (closed here, its
// event still on the way) are ignored.
void RoomSession::OnClientSocketEvent(SocketHandle s, uint16_t event, uint16_t error) {
  if (!client_.Owns(s)) return;
  switch (event) {
    case kSocketRead: client_.OnReadable(dispatcher_); break;
    case kSocketWrite: wire_.OnWritable(s); break;
    case kSocketConnect: client_.OnConnected(error); break;
    case kSocketClose: client_.OnLost(); break;
    default: break;
  }
  EndBrokenClientConnection();
}

// A frame to the host that could not be sent would leave a gap in the
// stream: the connection is lost, as when the host closes it.
void RoomSession::EndBrokenClientConnection() {
  if (!Hosting() && RoomOpen() && wire_.IsBroken(roomSocket_)) client_.OnLost();
}

void RoomSession::KickPlayer(int position) {
  if (!Hosting() || parts_.session.state == SessionState::kRunning) return;
  host_.KickPlayer(position);
}

void RoomSession::SyncHostSettings() {
  if (!Hosting() && parts_.session.state != SessionState::kIdle) return;
  parts_.world.setting = parts_.settings.game;
  parts_.world.comm = parts_.settings.room.comm;
}

void RoomSession::GameSettingsChanged() {
  const SessionState state = parts_.session.state;
  if (state == SessionState::kIdle) parts_.world.ownPlayerId = Hosting() ? 0 : kNoPlayerId;
  SyncHostSettings();
  if (!Hosting() || !RoomOpen() || (state != SessionState::kInRoom && state != SessionState::kGameResult)) return;
  RestoreLiveObjects(parts_.world);
  // A client dropped by a failed send leaves the table: walk a copy.
  std::vector<SocketHandle> clients;
  for (const Connection& c : host_.Connections().Entries()) clients.push_back(c.socket);
  for (SocketHandle s : clients) senders_.SendGameSettings(s);
}

void RoomSession::OwnTankChanged() {
  if (Hosting()) {
    BroadcastPlayerList();
    parts_.shell.Repaint();
    return;
  }
  if (const Player* own = FindPlayer(parts_.world.players, parts_.world.ownPlayerId))
    client_.SendTeamChange(own->team, own->picture);
}

void RoomSession::OnUpkeepTimer() {
  log_.Flush();
  if (!Hosting()) {
    client_.RequestSettingsIfMissing();
    EndBrokenClientConnection();
    client_.LeaveSilentHost();
    return;
  }
  if (!RoomOpen()) return;
  host_.CloseUnnamedConnections();
  if (parts_.session.state != SessionState::kRunning) senders_.BroadcastKeepAlive();
  host_.EndStalledConnections();
  host_.EndBrokenConnections();
}

void RoomSession::BroadcastPlayerList() {
  senders_.BroadcastPlayerList();
  host_.EndBrokenConnections();
}

void RoomSession::OnShortTimer() {
  if (Hosting()) {
    senders_.SendDueList();
    host_.EndBrokenConnections();
  } else if (RoomOpen()) {
    clientHandlers_.TakeInDueMap();
  }
}

void RoomSession::ReleaseSends() {
  wire_.Release();
  if (Hosting()) host_.EndBrokenConnections();
}

int RoomSession::DispatchRoomFrame(SocketHandle s, const FrameView& frame) {
  // Chat is the one kind both roles take: shown when meant for the own
  // player, and on the host relayed to the others.
  if (frame.kind == CK_CHAT) return OnChatFrame(Chat(), s, frame, parts_.shell);
  return Hosting() ? hostHandlers_.OnFrame(s, frame) : clientHandlers_.OnFrame(s, frame);
}

ChatRoom RoomSession::Chat() {
  return {wire_, parts_.world, parts_.session.state, Hosting(), Hosting() ? kNoSocket : roomSocket_,
          Hosting() ? &host_.Connections() : nullptr};
}

DispatchResult RoomSession::Dispatcher::OnFrame(SocketHandle s, const FrameView& frame) {
  // On the host, the server tells whether the connection is still open.
  const uint32_t generation = room_.client_.Generation();
  room_.DispatchRoomFrame(s, frame);
  if (!room_.Hosting() && room_.client_.Generation() != generation) return DispatchResult::kConnectionClosed;
  return DispatchResult::kKeepReading;
}

}  // namespace bkm
