// The host's side of a room: the listening socket on TCP 4913, the table of
// accepted clients, and the socket events of every room socket turned into
// calls of the framing layer and of the room dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/net/clock.h"
#include "game/net/connection_table.h"
#include "game/net/socket_port.h"
#include "game/net/wire.h"
#include "game/session/session_ports.h"
#include "game/session/session_state.h"

namespace bkm {

class RoomSessionShell;
class UserMessages;
struct World;

class RoomHost : public FrameDispatcher {
 public:
  struct Parts {
    SocketPort& sockets;
    Wire& wire;
    World& world;
    Session& session;
    UserMessages& messages;
    RoomSessionShell& shell;       // the application, as the whole room session sees it
    BattleSenders& senders;        // the player list to every client
    FrameDispatcher& dispatcher;   // the room dispatcher of the host's handlers
    SocketHandle& roomSocket;      // the process's one room socket slot
    const Clock& clock;
  };

  // A connection that has not named its player this long after its
  // CK_VERSION is closed, so that silent connections cannot hold a room's
  // places for ever.
  static constexpr uint32_t kNameTimeoutMs = 30000;
  // A client that takes not a byte of what waits for it this long is gone:
  // its link was cut or its machine stopped.
  static constexpr uint32_t kStallMs = 20000;
  // TCP's own probes of a client that has gone quiet: a client the host
  // cannot reach fails within idle + ten intervals, 28 s.
  static constexpr uint32_t kKeepAliveIdleMs = 8000;
  static constexpr uint32_t kKeepAliveIntervalMs = 2000;
  // What the system holds for a client beyond the host's own queue: enough
  // for a full room's game states over a link of 300 ms, and little enough
  // that a client whose link comes back after a stall is not played seconds
  // of old states that the system kept (the queue keeps only the newest).
  static constexpr int kSendBufferBytes = 32 * 1024;

  explicit RoomHost(const Parts& parts, uint16_t port = kRoomPort);

  // Opens the listening socket: 1, or 0 after the failure was shown.
  int OpenRoomSocket();
  // The handler of WM_USER+1 while hosting.
  void OnRoomSocketEvent(SocketHandle s, uint16_t event, uint16_t error);
  // 0 and a filled `out`, or -1 (the new socket was closed).
  int AcceptClient(Connection& out);
  // The one end of a client's connection on the host, whatever ended it: its
  // close event, a failed send, the send bound, silence, the name timeout, a
  // refusal or a kick. The socket is shut down and closed and its entry goes;
  // its player leaves as a close event says: in the room and on the result
  // screen it leaves the list, during a count down or a battle its tank
  // stays, not connected and still (`altogether`: it leaves in every state).
  // When a player was bound, the others get the new list and the lobby the
  // new count.
  void EndConnection(SocketHandle s, bool altogether = false);
  // Every client whose socket broke (a failed send, the send bound) is
  // ended. Runs after each room socket event, after each tick and once a
  // second, never inside a walk over the table.
  void EndBrokenConnections();
  // Every client whose frames have waited kStallMs with not a byte taken is
  // ended: its peer is gone. Run once a second.
  void EndStalledConnections();
  void RemoveConnectionBySocket(SocketHandle s);
  void RemoveConnectionByPlayer(uint16_t playerId);
  uint16_t NewPlayerId() const;
  // The host removes the player at this position of the player list.
  void KickPlayer(int position);
  void CloseRoom();
  // Ends every connection still without a player kNameTimeoutMs or more
  // after it was accepted. Run once a second.
  void CloseUnnamedConnections();

  ConnectionTable& Connections() { return table_; }
  const ConnectionTable& Connections() const { return table_; }

  // FrameDispatcher: a client's frames go on to the room dispatcher; its
  // acknowledgements to OnAcknowledgement.
  DispatchResult OnFrame(SocketHandle s, const FrameView& frame) override;
  DispatchResult OnAcknowledgement(SocketHandle s, const FrameView& frame) override;

 private:
  void OnClientReadable(SocketHandle s);
  void OnClientAccepted();
  // Removes the entry; a receive buffer still being read is kept until the
  // pass over it ends.
  void RemoveAt(int position);
  DispatchResult StillOpen(SocketHandle s) const;

  Parts parts_;
  uint16_t port_;
  ConnectionTable table_;
  SocketHandle reading_ = kNoSocket;
  std::unique_ptr<StreamBuffer> retired_;
};

}  // namespace bkm
