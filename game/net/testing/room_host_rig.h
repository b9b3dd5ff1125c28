// What a room host needs around it in tests and scenarios: a world whose
// first player is the host's own, the session's state, the framing layer over
// the given sockets and the process's room socket slot. Hosts made over one
// rig share them, as a room reopened in one process does.
#pragma once

#include <memory>

#include "game/net/room_host.h"
#include "game/net/testing/manual_clock.h"
#include "game/net/testing/quiet_room_shell.h"
#include "game/net/wire.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm::testing {

struct RoomHostRig {
  explicit RoomHostRig(SocketPort& port) : sockets(port), wire(port, world.ownPlayerId) {
    MakeHostPlayer(world.players, "host", 10);
    world.ownPlayerId = 0;
  }

  // A host listening on `onPort` once opened (0: any free port).
  std::unique_ptr<RoomHost> MakeHost(FrameDispatcher& dispatcher, RoomSessionShell& shell, BattleSenders& senders,
                                     UserMessages& messages, uint16_t onPort = 0) {
    return std::make_unique<RoomHost>(
        RoomHost::Parts{sockets, wire, world, session, messages, shell, senders, dispatcher, roomSocket, clock},
        onPort);
  }
  // The same in surroundings that ask nothing and show nothing.
  std::unique_ptr<RoomHost> MakeHost(FrameDispatcher& dispatcher, uint16_t onPort = 0) {
    return MakeHost(dispatcher, quietShell, quietSenders, silentMessages, onPort);
  }

  SocketPort& sockets;
  World world;
  Session session{SessionState::kInRoom, 0};
  Wire wire;
  SocketHandle roomSocket = kNoSocket;
  ManualClock clock;
  QuietRoomShell quietShell;
  QuietSenders quietSenders;
  SilentMessages silentMessages;
};

}  // namespace bkm::testing
