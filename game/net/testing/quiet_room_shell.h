// A room's surroundings that ask nothing and show nothing, for tests and
// scenarios that look only at the sockets.
#pragma once

#include "game/base/user_messages.h"
#include "game/net/room_ports.h"
#include "game/session/session_ports.h"

namespace bkm::testing {

class QuietRoomShell : public RoomSessionShell {
 public:
  void EnterState(SessionState) override {}
  void Repaint() override {}
  void RedrawPanel() override {}
  void RepaintAllWindows() override {}
  void PlayersChanged() override {}
  void ReportRoomStateToLobby() override {}
  void CloseLobbyConnection() override {}
  void LayOutView() override {}
  void MapChanged() override {}
  void ShowConnectionLost() override {}
};

// Senders that send nothing: the scenario sends what it measures itself.
class QuietSenders : public BattleSenders {
 public:
  void BroadcastPlayerList() override {}
  void BroadcastGameReset() override {}
  void BroadcastGameState() override {}
  void BroadcastCountdown(int32_t) override {}
  void BroadcastDamageLog() override {}
  void BroadcastGameEnd() override {}
  void ForgetDividedInTransit() override {}
};

class SilentMessages : public UserMessages {
 public:
  int ShowInfoMessage(const char*, int32_t, uint32_t) override { return 0; }
  int ShowErrorMessage(const char*, int32_t, uint32_t) override { return 0; }
};

}  // namespace bkm::testing
