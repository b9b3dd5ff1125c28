#include "game/net/control_sender.h"

#include <gtest/gtest.h>

#include "game/net/message_kind.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/wire.h"

namespace bkm {
namespace {

TEST(WireControlSender, SendsTheWordAsOneControlFrameWithTheOwnId) {
  testing::FakeSocketPort port;
  const uint16_t ownId = 3;
  Wire wire(port, ownId);
  WireControlSender sender(wire, 9);
  ASSERT_EQ(sender.SendControl(0x00000291), 0);
  EXPECT_EQ(port[9].sent, testing::FrameBytes(3, CK_CONTROL, {0x91, 0x02, 0x00, 0x00}));

  port[9].sendError = 10054;
  EXPECT_EQ(sender.SendControl(0x001), -1);
}

}  // namespace
}  // namespace bkm
