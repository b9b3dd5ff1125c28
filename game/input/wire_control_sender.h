// A client's control messages to its host over the room connection.
#pragma once

#include "game/input/controls.h"
#include "game/net/socket_port.h"

namespace bkm {

class Wire;

class WireControlSender : public ControlSender {
 public:
  WireControlSender(Wire& wire, SocketHandle host) : wire_(wire), host_(host) {}
  // CK_CONTROL, body: the control word as a little-endian u32.
  int SendControl(ControlState controls) override;

 private:
  Wire& wire_;
  SocketHandle host_;
};

}  // namespace bkm
