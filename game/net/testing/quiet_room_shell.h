// A room host's surroundings that ask nothing and show nothing, for tests and
// scenarios that look only at the sockets.
#pragma once

#include "game/net/room_host.h"
#include "game/base/user_messages.h"

namespace bkm::testing {

class QuietRoomShell : public RoomHostShell {
 public:
  SessionState CurrentState() const override { return SessionState::kInRoom; }
  void EnterIdleState() override {}
  void BroadcastPlayerList() override {}
  void SendRoomStateToLobby() override {}
  void CloseLobbyConnection() override {}
  void RedrawPanel() override {}
  void RepaintAllWindows() override {}
};

class SilentMessages : public UserMessages {
 public:
  int ShowInfoMessage(const char*, int32_t, uint32_t) override { return 0; }
  int ShowErrorMessage(const char*, int32_t, uint32_t) override { return 0; }
};

}  // namespace bkm::testing
