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
#include "game/session/session_state.h"

namespace bkm {

class UserMessages;
struct World;

// What the room host asks of the rest of the game.
class RoomHostShell {
 public:
  virtual ~RoomHostShell() = default;
  virtual SessionState CurrentState() const = 0;
  // Through the one state setter, which also redraws.
  virtual void EnterIdleState() = 0;
  virtual void BroadcastPlayerList() = 0;
  // The room's player count and state to the lobby, when registered there.
  virtual void SendRoomStateToLobby() = 0;
  // Ends the lobby connection if one is open; the room leaves the lobby.
  virtual void CloseLobbyConnection() = 0;
  virtual void RedrawPanel() = 0;
  virtual void RepaintAllWindows() = 0;
};

class RoomHost : public FrameDispatcher {
 public:
  struct Parts {
    SocketPort& sockets;
    Wire& wire;
    World& world;
    UserMessages& messages;
    RoomHostShell& shell;
    FrameDispatcher& dispatcher;  // the room dispatcher of the host's handlers
    SocketHandle& roomSocket;     // the process's one room socket slot
    const Clock& clock;
  };

  // A connection that has not named its player this long after its
  // CK_VERSION is closed, so that silent connections cannot hold a room's
  // places for ever.
  static constexpr uint32_t kNameTimeoutMs = 30000;

  explicit RoomHost(const Parts& parts, uint16_t port = kRoomPort);

  // Opens the listening socket: 1, or 0 after the failure was shown.
  int OpenRoomSocket();
  // The handler of WM_USER+1 while hosting.
  void OnRoomSocketEvent(SocketHandle s, uint16_t event, uint16_t error);
  // 0 and a filled `out`, or -1 (the new socket was closed).
  int AcceptClient(Connection& out);
  // Shut down, closed and removed; the player list is left alone.
  void CloseConnection(SocketHandle s);
  // Every client whose peer let more than the send queue's bound wait is
  // dropped as if its connection had closed. Runs after each room socket
  // event and once a second, never inside a walk over the table.
  void DropOverBoundClients();
  void RemoveConnectionBySocket(SocketHandle s);
  void RemoveConnectionByPlayer(uint16_t playerId);
  uint16_t NewPlayerId() const;
  // The host removes the player at this position of the player list.
  void KickPlayer(int position);
  void CloseRoom();
  // Closes every connection still without a player kNameTimeoutMs or more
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
  void OnClientClosed(SocketHandle s);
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
