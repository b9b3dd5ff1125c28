// The room host's view of the rest of the game: the battle state, the state
// setter, redraws and the call points of the senders, the lobby and the
// host's message handlers.
#pragma once

#include "game/net/room_host.h"
#include "game/net/wire.h"

namespace bkm {

struct App;

class RoomHostAdapter : public RoomHostShell, public FrameDispatcher {
 public:
  explicit RoomHostAdapter(App& app) : app_(app) {}

  // RoomHostShell
  SessionState CurrentState() const override;
  void EnterIdleState() override;
  void BroadcastPlayerList() override;
  void SendRoomStateToLobby() override;
  void CloseLobbyConnection() override;
  void RedrawPanel() override;
  void RepaintAllWindows() override;

  // The host's room dispatcher: a client's frames.
  DispatchResult OnFrame(SocketHandle s, const FrameView& frame) override;

 private:
  App& app_;
};

}  // namespace bkm
