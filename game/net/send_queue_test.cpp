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

TEST(SendQueues, PastTheBoundTheSocketIsBrokenAndRefusesEveryLaterFrameUntilForgotten) {
  FakeSocketPort port;
  SendQueues queues;
  port[kSocket].sendRoom = 0;
  const std::vector<uint8_t> frame = Numbered(kFrameBytes, 0);
  size_t accepted = 0;
  while (queues.Append(kSocket, frame.data(), frame.size())) ++accepted;
  EXPECT_EQ(accepted, SendQueues::kMaxQueuedBytes / kFrameBytes);
  EXPECT_EQ(queues.Broken(), std::vector<SocketHandle>{kSocket});
  const uint8_t small[10] = {};
  EXPECT_FALSE(queues.Append(kSocket, small, sizeof small)) << "a frame would be missing from the stream";
  EXPECT_FALSE(queues.AppendGameState(kSocket, small, sizeof small));
  EXPECT_TRUE(queues.Append(kSocket + 1, small, sizeof small)) << "other sockets are not affected";
  EXPECT_EQ(queues.HeldBytes(kSocket), 0u) << "a broken socket's storage goes at once";

  // Nothing more goes to it, even when it could take it.
  port[kSocket].sendRoom = SIZE_MAX;
  queues.Drain(port, kSocket);
  EXPECT_TRUE(port[kSocket].sent.empty());
  queues.Forget(kSocket);
  EXPECT_TRUE(queues.Broken().empty());
  EXPECT_TRUE(queues.Append(kSocket, small, sizeof small)) << "a new connection on a reused handle";
}

// Windows reports the next write event only after a send was refused, never
// after a short one: the queue asks until the socket refuses or takes all.
TEST(SendQueues, AShortSendIsFollowedByAnotherUntilTheSocketRefuses) {
  FakeSocketPort port;
  SendQueues queues;
  const std::vector<uint8_t> bytes = Numbered(100, 0);
  ASSERT_TRUE(queues.Append(kSocket, bytes.data(), bytes.size()));
  port[kSocket].sendRoom = 30;
  queues.Drain(port, kSocket);
  EXPECT_EQ(port[kSocket].sendCalls, 2) << "the second, refused, arms the write event";
  EXPECT_EQ(queues.QueuedBytes(kSocket), 70u);
  port[kSocket].sendRoom = SIZE_MAX;
  queues.Drain(port, kSocket);
  EXPECT_TRUE(port[kSocket].sent == bytes);
  EXPECT_EQ(port[kSocket].sendCalls, 3) << "one call when the socket takes all";
}

TEST(SendQueues, ASendErrorOtherThanAFullBufferBreaksTheSocket) {
  FakeSocketPort port;
  SendQueues queues;
  const uint8_t bytes[10] = {1, 2, 3};
  port[kSocket].sendRoom = 0;
  ASSERT_TRUE(queues.Append(kSocket, bytes, sizeof bytes));
  queues.Drain(port, kSocket);
  EXPECT_TRUE(queues.Broken().empty()) << "a full buffer waits for the write event";
  port[kSocket].sendError = 10054;
  queues.Drain(port, kSocket);
  EXPECT_EQ(queues.Broken(), std::vector<SocketHandle>{kSocket});
  EXPECT_FALSE(queues.Append(kSocket, bytes, sizeof bytes));
}

// Game states are whole snapshots: of those that wait, only the newest goes.
TEST(SendQueues, ANewerGameStateReplacesOneThatWaitsWholeAndNothingElseIsDropped) {
  FakeSocketPort port;
  SendQueues queues;
  const std::vector<uint8_t> state1(900, 0x51), sound(22, 0x5E), state2(1200, 0x52), state3(700, 0x53);
  ASSERT_TRUE(queues.AppendGameState(kSocket, state1.data(), state1.size()));
  ASSERT_TRUE(queues.Append(kSocket, sound.data(), sound.size()));
  ASSERT_TRUE(queues.AppendGameState(kSocket, state2.data(), state2.size()));
  EXPECT_EQ(queues.QueuedBytes(kSocket), sound.size() + state2.size());

  // Once a byte of a state went out, the rest of it must follow.
  port[kSocket].sendRoom = 10;
  queues.Drain(port, kSocket);
  port[kSocket].sendRoom = 100;
  queues.Drain(port, kSocket);  // into state2
  ASSERT_TRUE(queues.AppendGameState(kSocket, state3.data(), state3.size()));
  // A state kept on purpose (the last of a battle) stays too.
  queues.KeepWaitingGameState(kSocket);
  ASSERT_TRUE(queues.AppendGameState(kSocket, state1.data(), state1.size()));
  port[kSocket].sendRoom = SIZE_MAX;
  queues.Drain(port, kSocket);
  std::vector<uint8_t> expected;
  for (const auto* part : {&sound, &state2, &state3, &state1}) expected.insert(expected.end(), part->begin(), part->end());
  EXPECT_TRUE(port[kSocket].sent == expected);
  EXPECT_FALSE(queues.Has(kSocket));
  EXPECT_EQ(queues.TakenBytes(kSocket), expected.size());
}

}  // namespace
}  // namespace bkm
