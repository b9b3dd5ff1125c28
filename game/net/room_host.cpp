#include "game/net/room_host.h"

#include <vector>

#include "game/net/catalog.h"
#include "game/net/room_ports.h"
#include "game/net/message_kind.h"
#include "game/base/user_messages.h"
#include "game/base/game_setting.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {

namespace {

constexpr int kListenBacklog = 5;

}  // namespace

RoomHost::RoomHost(const Parts& parts, uint16_t port) : parts_(parts), port_(port) {}

int RoomHost::OpenRoomSocket() {
  SocketPort& sockets = parts_.sockets;
  SocketHandle s = sockets.CreateTcp();
  if (s == kNoSocket) {
    parts_.messages.ShowErrorMessage("ソケットの作成に失敗しました。[%d]", sockets.LastError(), 0);
    return 0;
  }
  // A player who closes a room and opens it again at once expects it to open,
  // though the old room's connections may linger in TIME_WAIT.
  sockets.AllowQuickRebind(s);
  const char* failure = nullptr;
  if (!sockets.Bind(s, SocketAddress{0, port_}))
    failure = "ローカルアドレスとソケット関連付けに失敗しました。[%08x]";
  else if (!sockets.Listen(s, kListenBacklog))
    failure = "接続キューの作成に失敗しました。[%08x]";
  else if (!sockets.RequestEvents(s, kSocketAccept))
    failure = "ソケットの非同期設定に失敗しました。[%08x]";
  if (failure != nullptr) {
    int error = sockets.LastError();
    sockets.Close(s);
    parts_.roomSocket = kNoSocket;
    parts_.messages.ShowErrorMessage(failure, error, 0);
    return 0;
  }
  parts_.roomSocket = s;
  parts_.wire.SetHostTable(&table_);
  return 1;
}

void RoomHost::OnRoomSocketEvent(SocketHandle s, uint16_t event, uint16_t) {
  switch (event) {
    case kSocketRead: OnClientReadable(s); break;
    case kSocketWrite: parts_.wire.OnWritable(s); break;
    case kSocketAccept: OnClientAccepted(); break;
    case kSocketClose: EndConnection(s); break;
    default: break;  // connect belongs to a client; anything else is ignored
  }
  EndBrokenConnections();
}

void RoomHost::EndBrokenConnections() {
  // Ending one sends the list to the others, which may break another socket.
  // Other sockets of the framing layer (the lobby's) are their owners' to close.
  for (bool ended = true; ended;) {
    ended = false;
    for (SocketHandle s : parts_.wire.BrokenSockets()) {
      if (table_.ConnectionPositionBySocket(s) < 0) continue;
      EndConnection(s);
      ended = true;
      break;
    }
  }
}

void RoomHost::EndStalledConnections() {
  const uint32_t now = parts_.clock.NowMs();
  std::vector<SocketHandle> stalled;
  for (Connection& c : table_.Entries()) {
    const uint64_t taken = parts_.wire.TakenBytes(c.socket);
    if (parts_.wire.QueuedBytes(c.socket) == 0 || taken != c.takenMark) {
      c.takenMark = taken;
      c.movedAtMs = now;
    } else if (ElapsedMs(c.movedAtMs, now) >= kStallMs) {
      stalled.push_back(c.socket);
    }
  }
  for (SocketHandle s : stalled) EndConnection(s);
}

void RoomHost::OnClientReadable(SocketHandle s) {
  Connection* c = table_.FindConnectionBySocket(s);
  if (c == nullptr) return;
  reading_ = s;
  ReceiveStatus status = parts_.wire.ReceiveFrames(s, *c->buffer, *this);
  reading_ = kNoSocket;
  retired_.reset();
  // A frame longer than any receive buffer can never be completed, and the
  // stream cannot be read past it: the peer is dropped as if it had left.
  if (status == ReceiveStatus::kFrameTooLong) EndConnection(s);
}

void RoomHost::OnClientAccepted() {
  Connection c;
  if (AcceptClient(c) != 0) return;
  SocketHandle s = c.socket;
  table_.Append(std::move(c));
  Body version;
  BuildVersion(version);
  parts_.wire.SendFrame(s, CK_VERSION, static_cast<uint32_t>(version.size()), version.data());
}

int RoomHost::AcceptClient(Connection& out) {
  SocketPort& sockets = parts_.sockets;
  SocketAddress peer;
  SocketHandle s = sockets.Accept(parts_.roomSocket, &peer);
  if (s == kNoSocket) return -1;
  auto buffer = std::make_unique<StreamBuffer>();
  // Write events drain what a socket did not take of a frame at once.
  if (table_.Full() || !sockets.SetNoDelay(s) ||
      !sockets.RequestEvents(s, kSocketRead | kSocketWrite | kSocketClose) ||
      !buffer->HasStorage()) {
    sockets.Close(s);
    return -1;
  }
  // Without the probes a client whose machine stopped would hold its place
  // until the host next sends it more than it can buffer.
  sockets.SetKeepAlive(s, kKeepAliveIdleMs, kKeepAliveIntervalMs);
  sockets.SetSendBuffer(s, kSendBufferBytes);
  out.socket = s;
  out.peer = peer;
  out.playerId = kNoPlayerId;
  out.pendingAcknowledgement = 0;
  out.acceptedAtMs = out.movedAtMs = parts_.clock.NowMs();
  out.buffer = std::move(buffer);
  return 0;
}

void RoomHost::EndConnection(SocketHandle s, bool altogether) {
  int position = table_.ConnectionPositionBySocket(s);
  // A close reported for a socket that is no longer ours (closed here, its
  // event still on the way) must not close whatever now has that handle.
  if (position < 0) return;
  const uint16_t playerId = table_.Entries()[position].playerId;
  parts_.sockets.Shutdown(s);
  parts_.sockets.Close(s);
  parts_.wire.ForgetSocket(s);
  RemoveAt(position);

  PlayerList& players = parts_.world.players;
  Player* p = playerId == kNoPlayerId ? nullptr : FindPlayer(players, playerId);
  if (p == nullptr) return;
  const SessionState state = parts_.session.state;
  if (altogether || state == SessionState::kInRoom || state == SessionState::kGameResult) {
    RemovePlayer(players, playerId);
    parts_.senders.BroadcastPlayerList();
    parts_.shell.ReportRoomStateToLobby();
  } else {
    // During a count down or a battle the tank stays on the field, still.
    p->connected = 0;
    p->controls = 0;
    parts_.senders.BroadcastPlayerList();
  }
  parts_.shell.RedrawPanel();
}

void RoomHost::RemoveConnectionBySocket(SocketHandle s) { RemoveAt(table_.ConnectionPositionBySocket(s)); }

void RoomHost::RemoveConnectionByPlayer(uint16_t playerId) {
  RemoveAt(table_.ConnectionPositionByPlayer(playerId));
}

void RoomHost::RemoveAt(int position) {
  if (position < 0) return;
  Connection& c = table_.Entries()[position];
  if (c.socket == reading_) retired_ = std::move(c.buffer);
  table_.Entries().erase(table_.Entries().begin() + position);
}

uint16_t RoomHost::NewPlayerId() const {
  std::vector<uint16_t> ids = table_.PlayerIds();
  return bkm::NewPlayerId(parts_.world.players, ids);
}

void RoomHost::KickPlayer(int position) {
  PlayerList& players = parts_.world.players;
  if (parts_.session.state == SessionState::kRunning || players.size() < 2 || position <= 0 ||
      static_cast<size_t>(position) >= players.size())
    return;
  const uint16_t id = players[position].id;
  if (Connection* c = table_.FindConnectionByPlayer(id)) {
    EndConnection(c->socket, true);
  } else {
    // A player who dropped out of the last battle has no connection left.
    RemovePlayer(players, id);
    parts_.senders.BroadcastPlayerList();
    parts_.shell.ReportRoomStateToLobby();
  }
  parts_.shell.RepaintAllWindows();
}

void RoomHost::CloseRoom() {
  SocketPort& sockets = parts_.sockets;
  for (const Connection& c : table_.Entries()) {
    sockets.Shutdown(c.socket);
    sockets.Close(c.socket);
    parts_.wire.ForgetSocket(c.socket);
  }
  while (table_.Size() != 0) RemoveAt(static_cast<int>(table_.Size()) - 1);
  if (parts_.roomSocket != kNoSocket) sockets.Close(parts_.roomSocket);
  parts_.roomSocket = kNoSocket;
  parts_.wire.SetHostTable(nullptr);
  parts_.shell.CloseLobbyConnection();
  parts_.shell.EnterState(SessionState::kIdle);
  parts_.shell.Repaint();
}

void RoomHost::CloseUnnamedConnections() {
  const uint32_t now = parts_.clock.NowMs();
  std::vector<SocketHandle> silent;
  for (const Connection& c : table_.Entries())
    if (c.playerId == kNoPlayerId && ElapsedMs(c.acceptedAtMs, now) >= kNameTimeoutMs) silent.push_back(c.socket);
  for (SocketHandle s : silent) EndConnection(s);
}

DispatchResult RoomHost::StillOpen(SocketHandle s) const {
  return table_.ConnectionPositionBySocket(s) < 0 ? DispatchResult::kConnectionClosed
                                        : DispatchResult::kKeepReading;
}

DispatchResult RoomHost::OnFrame(SocketHandle s, const FrameView& frame) {
  parts_.dispatcher.OnFrame(s, frame);
  return StillOpen(s);
}

DispatchResult RoomHost::OnAcknowledgement(SocketHandle s, const FrameView& frame) {
  if (Connection* c = table_.FindConnectionBySocket(s))
    if (c->pendingAcknowledgement == (frame.kind & ~kAcknowledgementFlag)) c->pendingAcknowledgement = 0;
  return StillOpen(s);
}

}  // namespace bkm
