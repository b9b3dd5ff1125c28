// The host's handling of its clients' frames: admitting players
// (CK_SEND_NAME), their controls (CK_CONTROL) and team changes
// (CK_TEAMCHANGE) and requests for the room's settings (CK_REQ_GAMESETTING);
// chat lines go to game/net/chat.h from the room session's dispatcher. A
// frame whose body does not have its kind's layout, or that names a player
// other than its connection's, changes nothing.
#pragma once

#include <cstdint>

#include "game/net/catalog.h"
#include "game/net/frame.h"
#include "game/net/host_senders.h"
#include "game/net/room_host.h"
#include "game/net/room_ports.h"
#include "game/net/wire.h"

namespace bkm {

class HostHandlers {
 public:
  HostHandlers(const RoomParts& parts, Wire& wire, RoomHost& host, HostSenders& senders)
      : parts_(parts), wire_(wire), host_(host), senders_(senders) {}

  // 0 when the frame was taken, -1 when it was refused or failed; a frame of
  // a kind the host does not act on is taken and ignored.
  int OnFrame(SocketHandle s, const FrameView& frame);

 private:
  int OnSendName(Connection& c, const FrameView& frame);
  int EnterDuringBattle(Connection& c, uint16_t claimedId, const SendNameBody& body);
  int OnControl(Connection& c, const FrameView& frame);
  int OnTeamChange(Connection& c, const FrameView& frame);
  int OnRequestSettings(Connection& c);
  // The acknowledgement hook; on failure the text goes to the error log and
  // the client is dropped.
  bool Acknowledged(SocketHandle s, uint16_t kind, const char* failure);
  // Closes the client's connection; the result of a refused frame.
  int Refuse(SocketHandle s);

  const RoomParts& parts_;
  Wire& wire_;
  RoomHost& host_;
  HostSenders& senders_;
};

}  // namespace bkm
