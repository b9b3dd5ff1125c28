// The per-socket send queue against a socket that never takes everything.
#include "game/net/send_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/net/testing/fake_socket_port.h"

namespace bkm {
namespace {

using testing::FakeSocketPort;

constexpr SocketHandle kSocket = 7;
constexpr size_t kFrameBytes = 65546;  // the longest frame

std::vector<uint8_t> Numbered(size_t size, size_t from) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((from + i) * 7 + (from + i) / 251);
  return bytes;
}

// A slow or spiteful peer: on every write event it takes all but the last
// few bytes queued, so the queue never empties.
TEST(SendQueues, MemoryStaysWithinTheBoundWhenAPeerAlwaysLeavesBytesUnread) {
  FakeSocketPort port;
  SendQueues queues;
  std::vector<uint8_t> appended;
  size_t held = 0;
  for (int round = 0; round < 300; ++round) {  // about 19 MiB in all
    const std::vector<uint8_t> frame = Numbered(kFrameBytes, appended.size());
    ASSERT_TRUE(queues.Append(kSocket, frame.data(), frame.size())) << "round " << round;
    appended.insert(appended.end(), frame.begin(), frame.end());
    port[kSocket].sendRoom = queues.QueuedBytes(kSocket) - 5;
    queues.Drain(port, kSocket);
    ASSERT_EQ(queues.QueuedBytes(kSocket), 5u);
    held = std::max(held, queues.HeldBytes(kSocket));
  }
  EXPECT_LE(held, SendQueues::kMaxQueuedBytes);
  port[kSocket].sendRoom = SIZE_MAX;
  queues.Drain(port, kSocket);
  EXPECT_TRUE(port[kSocket].sent == appended) << "every byte went out once, in order";
  EXPECT_FALSE(queues.Has(kSocket));
  EXPECT_EQ(queues.HeldBytes(kSocket), 0u);
}

TEST(SendQueues, PastTheBoundEveryLaterFrameIsRefusedUntilTheSocketIsForgotten) {
  FakeSocketPort port;
  SendQueues queues;
  port[kSocket].sendRoom = 0;
  const std::vector<uint8_t> frame = Numbered(kFrameBytes, 0);
  size_t accepted = 0;
  while (queues.Append(kSocket, frame.data(), frame.size())) ++accepted;
  EXPECT_EQ(accepted, SendQueues::kMaxQueuedBytes / kFrameBytes);
  EXPECT_EQ(queues.OverBound(), std::vector<SocketHandle>{kSocket});
  const uint8_t small[10] = {};
  EXPECT_FALSE(queues.Append(kSocket, small, sizeof small)) << "a frame would be missing from the stream";
  EXPECT_TRUE(queues.Append(kSocket + 1, small, sizeof small)) << "other sockets are not affected";

  // What was accepted still goes out whole; the socket stays over the bound.
  port[kSocket].sendRoom = SIZE_MAX;
  queues.Drain(port, kSocket);
  EXPECT_EQ(port[kSocket].sent.size(), accepted * kFrameBytes);
  EXPECT_EQ(queues.HeldBytes(kSocket), 0u);
  EXPECT_FALSE(queues.Append(kSocket, small, sizeof small));
  EXPECT_EQ(queues.OverBound(), std::vector<SocketHandle>{kSocket});
  queues.Forget(kSocket);
  EXPECT_TRUE(queues.OverBound().empty());
  EXPECT_TRUE(queues.Append(kSocket, small, sizeof small)) << "a new connection on a reused handle";
}

}  // namespace
}  // namespace bkm
