// A client's connection to its host: opening it (TCP 4913 of the host
// address), its connect, read and close events, the entry messages the
// client sends, the settings request of the one-second timer, and leaving.
// The connection uses the process's one room socket slot and the client's
// one room receive buffer.
#pragma once

#include <cstdint>

#include "game/net/room_ports.h"
#include "game/net/stream_buffer.h"
#include "game/net/wire.h"

namespace bkm {

class RoomClient {
 public:
  // A host that has sent no settings is asked again this long after the
  // last request.
  static constexpr uint32_t kSettingsRequestMs = 5001;
  // A host that has said nothing this long is gone (its machine stopped or
  // its link was cut): keep-alives come every second outside a battle and
  // game states every Comm in one.
  static constexpr uint32_t kHostSilenceMs = 10000;

  RoomClient(const RoomParts& parts, Wire& wire, SocketHandle& roomSocket, uint16_t port)
      : parts_(parts), wire_(wire), roomSocket_(roomSocket), port_(port) {}

  // Starts connecting to the host: 1, or 0 after the failure was shown (no
  // room socket is left). The own player id becomes 0.
  int OpenRoomSocket(uint32_t hostAddress);
  bool Owns(SocketHandle s) const { return s != kNoSocket && s == roomSocket_; }

  // The room socket's events.
  void OnConnected(uint16_t error);
  // One receive and every whole frame to `dispatcher`.
  void OnReadable(FrameDispatcher& dispatcher);
  // The host closed the connection, refused the client or went away.
  void OnLost();

  // The menu's leave command on a client: the socket closed without a
  // shutdown, the own player id none, idle.
  void Leave();
  // The connection closed here (a host of another version, a failed entry);
  // the state stays as it is.
  void Drop();

  // CK_SEND_NAME with the player's name and the entry password; on failure
  // the box "入室情報の送信に失敗しました。[%d]" after the connection was
  // dropped. 0 or -1.
  int SendName();
  // CK_TEAMCHANGE with the own player's team and tank picture.
  int SendTeamChange(uint8_t team, uint8_t picture);
  // Timer 4: CK_REQ_GAMESETTING while in a room without a player id, every
  // kSettingsRequestMs at the most.
  void RequestSettingsIfMissing();
  // Timer 4: a connected host that has been silent kHostSilenceMs is lost,
  // as when it closes the connection.
  void LeaveSilentHost();

  // Changes whenever a connection is opened or closed, so that a frame's
  // handler can tell that its connection, and the view into its receive
  // buffer, are gone.
  uint32_t Generation() const { return generation_; }
  StreamBuffer& Buffer() { return buffer_; }

 private:
  void CloseSocket();

  const RoomParts& parts_;
  Wire& wire_;
  SocketHandle& roomSocket_;
  uint16_t port_;
  StreamBuffer buffer_;
  uint32_t generation_ = 0;
  bool requestTimeNoted_ = false;
  // From the connect event on, when the host was last heard.
  bool connected_ = false;
  uint32_t heardAtMs_ = 0;
  uint32_t lastRequestMs_ = 0;
};

}  // namespace bkm
