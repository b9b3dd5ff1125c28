// The room this program is in, in one of two roles: the host, which listens
// on TCP 4913, keeps the connection table and simulates, or a client, which
// holds one connection to its host and mirrors the host's world. The room
// session owns the role, the room socket slot and the framing layer; it
// opens and leaves rooms, routes every room socket event, dispatches every
// room frame (one dispatcher for both roles) and sends the room's messages.
// Commands and window messages of the application call it; it asks the
// application for what only the application can do through RoomSessionShell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/base/settings.h"
#include "game/net/control_sender.h"
#include "game/net/room_host.h"
#include "game/net/socket_port.h"
#include "game/net/wire.h"
#include "game/session/session_ports.h"
#include "game/session/session_state.h"

namespace bkm {

class ErrorLog;
class UserMessages;
struct World;

// What the room session asks of the application.
class RoomSessionShell {
 public:
  virtual ~RoomSessionShell() = default;
  // Through the one state setter (menu, title, lobby report).
  virtual void EnterState(SessionState state) = 0;
  // The main view painted again now.
  virtual void Repaint() = 0;
  // The heads-up display drawn again.
  virtual void RedrawPanel() = 0;
  virtual void RepaintAllWindows() = 0;
  // The player list changed its members, teams or tanks: the tank sprites are
  // rebuilt for it.
  virtual void PlayersChanged() = 0;
  // The room's player count and state to the lobby, when registered there.
  virtual void ReportRoomStateToLobby() = 0;
  // Ends the lobby connection if one is open; the room leaves the lobby.
  virtual void CloseLobbyConnection() = 0;
};

enum class RoomRoleKind : uint8_t {
  kClient,  // not the host of a room (also when in no room at all)
  kHost,
};

// What the room-create command did after its dialog's OK.
enum class RoomCreateResult : uint8_t {
  kOpened,   // a new room, hosted here
  kFailed,   // the room could not be opened (the failure was shown)
  kChanged,  // a room was open: its settings changed
};

class RoomSession : public BattleSenders {
 public:
  struct Parts {
    SocketPort& sockets;
    ErrorLog& log;
    UserMessages& messages;
    World& world;
    Session& session;
    Settings& settings;  // the player's own settings, the room's when hosting
    RoomSessionShell& shell;
  };

  explicit RoomSession(const Parts& parts, uint16_t port = kRoomPort);

  bool Hosting() const { return role_ == RoomRoleKind::kHost; }
  bool RoomOpen() const { return roomSocket_ != kNoSocket; }
  SocketHandle RoomSocket() const { return roomSocket_; }

  // After the room dialog's OK: a new hosted room when none is open,
  // otherwise the open room's settings change.
  RoomCreateResult CreateOrChangeRoom();
  // The menu's leave command for either role: the room is closed, idle.
  void LeaveRoom();
  // WM_USER+1: an event on any room socket.
  void OnRoomSocketEvent(SocketHandle s, uint16_t event, uint16_t error);
  // The host removes the player on this row of the panel's player list.
  void KickPlayer(int position);
  // The host's own game settings and communication interval become the
  // world's, which the tick and the battle setup read. A client's world holds
  // the host's values, so this changes nothing on a client in a room.
  void SyncHostSettings();
  // After the game settings dialog's OK.
  void GameSettingsChanged();
  // After the own tank dialog's OK: the host's clients see the new list.
  void OwnTankChanged();
  // Timer 4, once a second.
  void OnUpkeepTimer();

  // What the tick announces on the host.
  void BroadcastSoundEvent(const SoundEvent& event);
  void BroadcastObjectChange(size_t objectIndex);

  // BattleSenders: the host's messages to every client of the room.
  void BroadcastPlayerList() override;
  void BroadcastGameReset() override;
  void BroadcastGameState() override;
  void BroadcastCountdown(int32_t count) override;
  void BroadcastDamageLog() override;
  void BroadcastGameEnd() override;
  void ForgetDividedInTransit() override;

  // A client's control words to its host, over the room socket as it stands.
  WireControlSender ControlsToHost() { return WireControlSender(wire_, roomSocket_); }

  Wire& FramingLayer() { return wire_; }
  RoomHost& Host() { return host_; }

 private:
  // The room's one frame dispatcher, for both roles.
  class Dispatcher : public FrameDispatcher {
   public:
    explicit Dispatcher(RoomSession& room) : room_(room) {}
    DispatchResult OnFrame(SocketHandle s, const FrameView& frame) override;

   private:
    RoomSession& room_;
  };

  // The host's server sees the rest of the room through this.
  class HostShell : public RoomHostShell {
   public:
    explicit HostShell(RoomSession& room) : room_(room) {}
    SessionState CurrentState() const override;
    void EnterIdleState() override;
    void BroadcastPlayerList() override;
    void SendRoomStateToLobby() override;
    void CloseLobbyConnection() override;
    void RedrawPanel() override;
    void RepaintAllWindows() override;

   private:
    RoomSession& room_;
  };

  int OpenHostRoom();
  void CloseClientConnection();
  DispatchResult DispatchRoomFrame(SocketHandle s, const FrameView& frame);

  Parts parts_;
  RoomRoleKind role_ = RoomRoleKind::kClient;
  SocketHandle roomSocket_ = kNoSocket;
  Wire wire_;
  Dispatcher dispatcher_{*this};
  HostShell hostShell_{*this};
  RoomHost host_;
};

}  // namespace bkm
