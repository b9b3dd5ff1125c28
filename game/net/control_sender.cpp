#include "game/net/control_sender.h"

#include "common/bytes.h"
#include "game/net/message_kind.h"
#include "game/net/wire.h"

namespace bkm {

int WireControlSender::SendControl(ControlState controls) {
  uint8_t body[4];
  PutU32(body, controls);
  return wire_.SendFrame(host_, CK_CONTROL, sizeof body, body);
}

}  // namespace bkm
