#include "game/net/room_session.h"

#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {

RoomSession::RoomSession(const Parts& parts, uint16_t port)
    : parts_(parts),
      wire_(parts.sockets, parts.world.ownPlayerId),
      host_({parts.sockets, wire_, parts.world, parts.messages, hostShell_, dispatcher_, roomSocket_}, port) {}

RoomCreateResult RoomSession::CreateOrChangeRoom() {
  if (!RoomOpen()) return OpenHostRoom() == 1 ? RoomCreateResult::kOpened : RoomCreateResult::kFailed;
  SyncHostSettings();
  return RoomCreateResult::kChanged;
}

// The host's room: the listening socket, the host's own record, in room.
int RoomSession::OpenHostRoom() {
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

void RoomSession::LeaveRoom() {
  if (Hosting()) {
    // Every client's socket and the listening socket, then the lobby
    // connection; idle.
    host_.CloseRoom();
  } else {
    CloseClientConnection();
    parts_.world.ownPlayerId = kNoPlayerId;
    parts_.shell.EnterState(SessionState::kIdle);
  }
  parts_.shell.Repaint();
}

void RoomSession::CloseClientConnection() {
  if (roomSocket_ == kNoSocket) return;
  parts_.sockets.Close(roomSocket_);
  wire_.ForgetSocket(roomSocket_);
  roomSocket_ = kNoSocket;
}

void RoomSession::OnRoomSocketEvent(SocketHandle s, uint16_t event, uint16_t error) {
  if (Hosting()) host_.OnRoomSocketEvent(s, event, error);
  // A client's connect, read and close events are handled by the client's side.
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
  if (state == SessionState::kInRoom || state == SessionState::kGameResult) {
    RestoreLiveObjects(parts_.world);
    // Every client receives the settings transfer here.
  } else if (state == SessionState::kIdle) {
    parts_.world.ownPlayerId = Hosting() ? 0 : kNoPlayerId;
  }
  SyncHostSettings();
}

void RoomSession::OwnTankChanged() {
  if (Hosting()) {
    BroadcastPlayerList();
    parts_.shell.Repaint();
  }
  // A client sends its own team and tank picture to the host here (CK_TEAMCHANGE).
}

void RoomSession::OnUpkeepTimer() {
  if (Hosting()) host_.DropOverBoundClients();
  // The host's keep-alive outside a running battle and the client's settings
  // request go here.
}

void RoomSession::BroadcastSoundEvent(const SoundEvent&) {}
void RoomSession::BroadcastObjectChange(size_t) {}

// The host rebuilds its tank sprites whenever it sends the player list.
void RoomSession::BroadcastPlayerList() { parts_.shell.PlayersChanged(); }
void RoomSession::BroadcastGameReset() {}
void RoomSession::BroadcastGameState() {}
void RoomSession::BroadcastCountdown(int32_t) {}
void RoomSession::BroadcastDamageLog() {}
void RoomSession::BroadcastGameEnd() {}
void RoomSession::ForgetDividedInTransit() {}

DispatchResult RoomSession::DispatchRoomFrame(SocketHandle, const FrameView&) {
  // The host's handlers of a client's frames and the client's handlers of the
  // host's frames go here.
  return DispatchResult::kKeepReading;
}

DispatchResult RoomSession::Dispatcher::OnFrame(SocketHandle s, const FrameView& frame) {
  return room_.DispatchRoomFrame(s, frame);
}

SessionState RoomSession::HostShell::CurrentState() const { return room_.parts_.session.state; }

void RoomSession::HostShell::EnterIdleState() {
  room_.parts_.shell.EnterState(SessionState::kIdle);
  room_.parts_.shell.Repaint();
}

void RoomSession::HostShell::BroadcastPlayerList() { room_.BroadcastPlayerList(); }
void RoomSession::HostShell::SendRoomStateToLobby() { room_.parts_.shell.ReportRoomStateToLobby(); }
void RoomSession::HostShell::CloseLobbyConnection() { room_.parts_.shell.CloseLobbyConnection(); }
void RoomSession::HostShell::RedrawPanel() { room_.parts_.shell.RedrawPanel(); }
void RoomSession::HostShell::RepaintAllWindows() { room_.parts_.shell.RepaintAllWindows(); }

}  // namespace bkm
