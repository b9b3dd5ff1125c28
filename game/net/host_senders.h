// The host's messages to its clients: each builds its body from the world
// records and walks the connection table in order, one SendFrame (or
// SendDivided) per connection; there is no multicast.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/net/catalog.h"
#include "game/net/coalescer.h"
#include "game/net/room_host.h"
#include "game/net/room_ports.h"
#include "game/net/wire.h"

namespace bkm {

class HostSenders {
 public:
  HostSenders(const RoomParts& parts, Wire& wire, RoomHost& host) : parts_(parts), wire_(wire), host_(host) {}

  // The room's settings and map to one client: CK_GAMESETTING, every map
  // object appended, CK_GAMESETTING_END. The result is the last frame's; -1
  // also when the socket has no connection.
  int SendGameSettings(SocketHandle s);
  // Every destructible obstacle and team base, in place, to the client bound
  // to the player (one who rejoins a running battle); -1 when none is.
  int SendMapObjects(uint16_t playerId);
  // CK_COUNTDOWN to one client.
  int SendCountdown(SocketHandle s, int32_t value);

  // To every client; the host's own sprites are rebuilt.
  int BroadcastPlayerList();
  // The same after a client's team change, at most once per
  // kCoalescePeriodMs: one asked for sooner goes when SendDueList finds it due.
  void BroadcastPlayerListSoon();
  // Run by the short timer.
  void SendDueList();
  // The tanks and shells, divided, to every client not awaiting its
  // acknowledgement; nothing (and -1) while the host is alone.
  int BroadcastGameState();
  void BroadcastCountdown(int32_t value);
  // The object's current record, in place.
  void BroadcastObjectChange(size_t objectIndex);
  // Every damage record in log order, each to every client before the next.
  void BroadcastDamageLog();
  void BroadcastGameReset();
  void BroadcastGameEnd();
  // To every client, then played here.
  void BroadcastSoundEvent(const SoundEvent& event);
  void BroadcastKeepAlive();
  // No connection awaits a game state's acknowledgement any more.
  void ForgetDividedInTransit();

 private:
  // One frame to every connection. A failed send breaks the socket, whose
  // connection the host ends after the walk.
  void ToEveryClient(uint16_t kind, const Body& body);

  const RoomParts& parts_;
  Wire& wire_;
  RoomHost& host_;
  // Kept between ticks, so that the game state of every tick reuses it.
  Body gameState_;
  Coalescer listChanges_{kCoalescePeriodMs};
};

}  // namespace bkm
