// The room this program is in, in one of two roles: the host, which listens
// on TCP 4913, keeps the connection table and simulates, or a client, which
// holds one connection to its host and mirrors the host's world. The room
// session owns the role, the room socket slot and the framing layer; it
// opens, joins and leaves rooms, routes every room socket event, dispatches
// every room frame (one dispatcher for both roles) and sends the room's
// messages. Commands and window messages of the application call it; it asks
// the application for what only the application can do through
// RoomSessionShell and the other ports of RoomParts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/net/chat.h"
#include "game/net/client_handlers.h"
#include "game/net/control_sender.h"
#include "game/net/host_handlers.h"
#include "game/net/host_senders.h"
#include "game/net/room_client.h"
#include "game/net/room_host.h"
#include "game/net/room_ports.h"
#include "game/net/socket_port.h"
#include "game/net/throttled_log.h"
#include "game/net/wire.h"
#include "game/session/session_ports.h"

namespace bkm {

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
  using Parts = RoomParts;

  // `port` is the room port: TCP 4913, another only in tests.
  explicit RoomSession(const Parts& parts, uint16_t port = kRoomPort);

  bool Hosting() const { return role_ == RoomRoleKind::kHost; }
  bool RoomOpen() const { return roomSocket_ != kNoSocket; }
  SocketHandle RoomSocket() const { return roomSocket_; }

  // After the room dialog's OK: a new hosted room when none is open,
  // otherwise the open room's settings change.
  RoomCreateResult CreateOrChangeRoom();
  // After the direct entry dialog's OK: the typed host (a dotted address or a
  // host name) is joined. 1 when the connection is under way; 0 when the
  // host is not known ("指定されたホストには接続できません。" was shown) or
  // the connection could not be started.
  int DirectEntry(std::string_view hostText);
  // Joins the room of the host at `hostAddress` (IPv4, network byte order)
  // as a client: 1 when the connection is under way, 0 when it could not be
  // started (the failure was shown) or a room is open already.
  int JoinRoom(uint32_t hostAddress);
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
  // After the game settings dialog's OK: a host in the room or on the result
  // screen sends every client the new settings and map.
  void GameSettingsChanged();
  // After the own tank dialog's OK: the host's clients see the new list; a
  // client tells its host.
  void OwnTankChanged();
  // Timer 4, once a second: the host's keep-alive outside a running battle
  // and its clock on connections that never name a player; a client's
  // settings request.
  void OnUpkeepTimer();
  // Timer 3, every 50 ms: the work that peers' frames asked for and that was
  // put off (see Coalescer) is done when due.
  void OnShortTimer();

  // While a tick runs its frames only queue; at its end each client is
  // handed that tick's frames, in their order, in one send call, and a client
  // that could not be sent to is ended.
  void HoldSends() { wire_.Hold(); }
  void ReleaseSends();
  class TickSends {
   public:
    explicit TickSends(RoomSession& room) : room_(room) { room_.HoldSends(); }
    ~TickSends() { room_.ReleaseSends(); }
    TickSends(const TickSends&) = delete;
    TickSends& operator=(const TickSends&) = delete;

   private:
    RoomSession& room_;
  };

  // What the tick announces on the host.
  void BroadcastSoundEvent(const SoundEvent& event) { senders_.BroadcastSoundEvent(event); }
  void BroadcastObjectChange(size_t objectIndex) { senders_.BroadcastObjectChange(objectIndex); }

  // BattleSenders: the host's messages to every client of the room.
  // A client the list cannot be sent to is ended through the one close path,
  // which sends the list again to those left.
  void BroadcastPlayerList() override;
  void BroadcastGameReset() override { senders_.BroadcastGameReset(); }
  void BroadcastGameState() override { senders_.BroadcastGameState(); }
  void BroadcastCountdown(int32_t count) override { senders_.BroadcastCountdown(count); }
  void BroadcastDamageLog() override { senders_.BroadcastDamageLog(); }
  void BroadcastGameEnd() override { senders_.BroadcastGameEnd(); }
  void ForgetDividedInTransit() override { senders_.ForgetDividedInTransit(); }

  // A client's control words to its host, over the room socket as it stands.
  WireControlSender ControlsToHost() { return WireControlSender(wire_, roomSocket_); }
  // The room as chat sees it now: the chat input sends its lines through it.
  ChatRoom Chat();

  // The one dispatcher of room frames, for both roles: 0 when the frame was
  // taken, -1 when it was refused or failed.
  int DispatchRoomFrame(SocketHandle s, const FrameView& frame);

  Wire& FramingLayer() { return wire_; }
  RoomHost& Host() { return host_; }
  uint32_t HostAddress() const { return hostAddress_; }

 private:
  // The room's frames to DispatchRoomFrame; it tells the framing layer when
  // a handler closed the frame's connection.
  class Dispatcher : public FrameDispatcher {
   public:
    explicit Dispatcher(RoomSession& room) : room_(room) {}
    DispatchResult OnFrame(SocketHandle s, const FrameView& frame) override;

   private:
    RoomSession& room_;
  };

  int OpenHostRoom();
  void OnClientSocketEvent(SocketHandle s, uint16_t event, uint16_t error);
  void EndBrokenClientConnection();

  // The room's error log: what its peers make it write is bounded.
  ThrottledLog log_;
  Parts parts_;
  RoomRoleKind role_ = RoomRoleKind::kClient;
  SocketHandle roomSocket_ = kNoSocket;
  uint32_t hostAddress_ = 0;
  Wire wire_;
  Dispatcher dispatcher_{*this};
  RoomHost host_;
  HostSenders senders_;
  HostHandlers hostHandlers_;
  RoomClient client_;
  ClientHandlers clientHandlers_;
};

}  // namespace bkm
