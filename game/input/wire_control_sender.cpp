#include "game/input/wire_control_sender.h"

#include "game/net/message_kind.h"
#include "game/net/wire.h"

namespace bkm {

int WireControlSender::SendControl(ControlState controls) {
  const uint8_t body[4] = {static_cast<uint8_t>(controls), static_cast<uint8_t>(controls >> 8),
                           static_cast<uint8_t>(controls >> 16), static_cast<uint8_t>(controls >> 24)};
  return wire_.SendFrame(host_, CK_CONTROL, sizeof body, body);
}

}  // namespace bkm
