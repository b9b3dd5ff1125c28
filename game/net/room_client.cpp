#include "game/net/room_client.h"

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/session/session.h"
#include "game/world/player_list.h"

namespace bkm {

int RoomClient::OpenRoomSocket(uint32_t hostAddress) {
  SocketPort& sockets = parts_.sockets;
  parts_.world.ownPlayerId = 0;
  buffer_.Allocate();
  ++generation_;
  connected_ = false;
  const SocketHandle s = sockets.CreateTcp();
  if (s == kNoSocket) {
    parts_.messages.ShowErrorMessage("ソケットの作成に失敗しました。[%d]", sockets.LastError(), 0);
    return 0;
  }
  const char* failure = nullptr;
  if (!sockets.SetNoDelay(s)) {
    failure = "遅延送信アルゴリズムの解除に失敗しました。[%08x]";
  } else if (!sockets.RequestEvents(s, kSocketRead | kSocketWrite | kSocketConnect | kSocketClose)) {
    failure = "ソケットの非同期設定に失敗しました。[%08x]";
  } else if (!sockets.Connect(s, SocketAddress{hostAddress, port_})) {
    switch (sockets.LastError()) {
      case kConnectionRefused: failure = "サーバーはリッスンしていません。"; break;
      case kHostUnreachable: failure = "サーバーが存在しません。"; break;
      default: failure = "接続に失敗しました。[%08x]"; break;
    }
  }
  if (failure != nullptr) {
    const int error = sockets.LastError();
    sockets.Close(s);
    roomSocket_ = kNoSocket;
    parts_.messages.ShowErrorMessage(failure, error, 0);
    return 0;
  }
  roomSocket_ = s;
  return 1;
}

// Every end of the client's role comes here; what the host told it of its
// room and battle goes with the connection.
void RoomClient::CloseSocket() {
  if (roomSocket_ == kNoSocket) return;
  parts_.sockets.Close(roomSocket_);
  wire_.ForgetSocket(roomSocket_);
  roomSocket_ = kNoSocket;
  ++generation_;
  ForgetRoom(parts_.session, parts_.world);
}

// Each failure is shown after the connection is gone: socket events keep
// coming while the box is open.
void RoomClient::OnConnected(uint16_t error) {
  if (error == 0) {  // the host speaks first
    connected_ = true;
    heardAtMs_ = parts_.clock.NowMs();
    return;
  }
  CloseSocket();
  parts_.shell.EnterState(SessionState::kIdle);
  parts_.messages.ShowErrorMessage("接続に失敗しました。", 0, 0);
}

void RoomClient::OnReadable(FrameDispatcher& dispatcher) {
  const SocketHandle s = roomSocket_;
  connected_ = true;
  heardAtMs_ = parts_.clock.NowMs();
  // A host that announces a frame longer than the ring can hold can never
  // complete it: the connection is as good as lost.
  if (wire_.ReceiveFrames(s, buffer_, dispatcher) == ReceiveStatus::kFrameTooLong && Owns(s)) OnLost();
}

void RoomClient::OnLost() {
  CloseSocket();
  parts_.shell.EnterState(SessionState::kIdle);
  parts_.shell.ShowConnectionLost();
  parts_.shell.Repaint();
}

void RoomClient::Leave() {
  CloseSocket();
  parts_.world.ownPlayerId = kNoPlayerId;
  parts_.shell.EnterState(SessionState::kIdle);
  parts_.shell.Repaint();
}

void RoomClient::Drop() { CloseSocket(); }

int RoomClient::SendName() {
  const Settings& settings = parts_.settings;
  Body body;
  BuildSendName(body, settings.playerName, settings.room.password);
  if (wire_.SendFrame(roomSocket_, CK_SEND_NAME, static_cast<uint32_t>(body.size()), body.data()) == 0) return 0;
  const int error = parts_.sockets.LastError();
  Drop();
  parts_.messages.ShowErrorMessage("入室情報の送信に失敗しました。[%d]", error, 0);
  return -1;
}

int RoomClient::SendTeamChange(uint8_t team, uint8_t picture) {
  Body body;
  BuildTeamChange(body, team, picture);
  return wire_.SendFrame(roomSocket_, CK_TEAMCHANGE, static_cast<uint32_t>(body.size()), body.data());
}

void RoomClient::LeaveSilentHost() {
  if (roomSocket_ == kNoSocket || !connected_ || ElapsedMs(heardAtMs_, parts_.clock.NowMs()) < kHostSilenceMs) return;
  OnLost();
}

void RoomClient::RequestSettingsIfMissing() {
  const uint32_t now = parts_.clock.NowMs();
  if (!requestTimeNoted_) {
    requestTimeNoted_ = true;
    lastRequestMs_ = now;
    return;
  }
  if (roomSocket_ == kNoSocket || parts_.session.state == SessionState::kIdle || parts_.world.ownPlayerId != 0 ||
      ElapsedMs(lastRequestMs_, now) < kSettingsRequestMs)
    return;
  wire_.SendFrame(roomSocket_, CK_REQ_GAMESETTING, 0, nullptr);
  lastRequestMs_ = now;
}

}  // namespace bkm
