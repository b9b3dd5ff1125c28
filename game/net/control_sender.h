// A client's way to its host for its control word: one CK_CONTROL message.
#pragma once

#include "game/net/socket_port.h"
#include "game/world/records.h"

namespace bkm {

class Wire;

class ControlSender {
 public:
  virtual ~ControlSender() = default;
  // 0 sent, -1 failed.
  virtual int SendControl(ControlState controls) = 0;
};

// Over the room connection: CK_CONTROL, body the control word as a
// little-endian u32.
class WireControlSender : public ControlSender {
 public:
  WireControlSender(Wire& wire, SocketHandle host) : wire_(wire), host_(host) {}
  int SendControl(ControlState controls) override;

 private:
  Wire& wire_;
  SocketHandle host_;
};

}  // namespace bkm
