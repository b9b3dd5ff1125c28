#include "game/net/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/connection_table.h"
#include "game/net/message_kind.h"
#include "game/net/stream_buffer.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"

namespace bkm {
namespace {

using testing::Concat;
using testing::FakeSocketPort;
using testing::FrameBytes;

constexpr SocketHandle kSocket = 7;

struct Dispatched {
  uint16_t playerId;
  uint16_t kind;
  std::vector<uint8_t> body;
  uint32_t bufferUsed;  // what was still in the ring when the frame was handed on
  bool operator==(const Dispatched& o) const {
    return playerId == o.playerId && kind == o.kind && body == o.body;
  }
};

class Recorder : public FrameDispatcher {
 public:
  explicit Recorder(const StreamBuffer* buffer = nullptr) : buffer_(buffer) {}
  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    frames.push_back({f.playerId, f.kind, {f.body.begin(), f.body.end()},
                      buffer_ ? buffer_->Used() : 0});
    return closeAfter == frames.size() ? DispatchResult::kConnectionClosed
                                       : DispatchResult::kKeepReading;
  }
  std::vector<Dispatched> frames;
  size_t closeAfter = 0;

 private:
  const StreamBuffer* buffer_;
};

class WireTest : public ::testing::Test {
 protected:
  uint16_t ownId = 0;
  FakeSocketPort port;
  Wire wire{port, ownId};
  StreamBuffer buffer;
  Recorder recorder{&buffer};

  // The bytes arrive; the socket reports reads while any of them wait (a
  // receive takes at most the ring's free run before its end).
  ReceiveStatus Event(std::vector<uint8_t> bytes) {
    port.Deliver(kSocket, std::move(bytes));
    ReceiveStatus status;
    do status = wire.ReceiveFrames(kSocket, buffer, recorder);
    while (status == ReceiveStatus::kDone && !port[kSocket].incoming.empty());
    return status;
  }
};

TEST(FrameTest, EmptyFrameIsTenBytesAndItsChecksumSumsTheHeader) {
  uint8_t out[16];
  ASSERT_EQ(BuildFrame(out, 0, CK_KEEPALIVE, 0, nullptr), 10u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 10),
            (std::vector<uint8_t>{0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00}));
}

TEST(FrameTest, ChecksumAddsUnsignedBytesIntoThirtyTwoBits) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t sum;
  } cases[] = {
      {{}, 0},
      {{0xFF}, 255},
      {{0xFF, 0xFF, 0x80}, 638},
      {std::vector<uint8_t>(65536, 0xFF), 65536u * 255u},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameChecksum(c.bytes.data(), c.bytes.size()), c.sum);
  // The wide paths against the byte-by-byte sum, at every length and
  // misalignment that reaches their tails.
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 167 + 13);
  for (size_t offset = 0; offset < 4; ++offset)
    for (size_t n = 0; n + offset <= bytes.size(); ++n) {
      uint32_t sum = 0;
      for (size_t i = 0; i < n; ++i) sum += bytes[offset + i];
      ASSERT_EQ(FrameChecksum(bytes.data() + offset, n), sum) << n << " at " << offset;
    }
}

TEST_F(WireTest, SendFrameWritesHeaderBodyAndChecksumInOneSend) {
  ownId = 3;
  std::vector<uint8_t> body = {1, 2, 0xFF};
  ASSERT_EQ(wire.SendFrame(kSocket, CK_CONTROL, 3, body.data()), 0);
  EXPECT_EQ(port[kSocket].sent, FrameBytes(3, CK_CONTROL, body));
  EXPECT_EQ(port[kSocket].sendCalls, 1);
}

TEST_F(WireTest, HostFramesCarryTheConnectionsIdUnlessTheOwnIdIsAsked) {
  ConnectionTable table;
  Connection c;
  c.socket = kSocket;
  c.playerId = 4;
  table.Append(std::move(c));
  wire.SetHostTable(&table);
  ASSERT_EQ(wire.SendFrame(kSocket, CK_KEEPALIVE, 0, nullptr), 0);
  ASSERT_EQ(wire.SendFrame(kSocket, CK_KEEPALIVE, 0, nullptr, /*useOwnId=*/true), 0);
  EXPECT_EQ(port[kSocket].sent,
            Concat({FrameBytes(4, CK_KEEPALIVE, {}), FrameBytes(0, CK_KEEPALIVE, {})}));
  EXPECT_EQ(wire.SendFrame(99, CK_KEEPALIVE, 0, nullptr), -1) << "no connection of that socket";
  EXPECT_EQ(port[99].sendCalls, 0);
}

// A full send buffer refuses a frame before its first byte: the frame waits
// whole for the write event, and the frames behind it wait behind it.
TEST_F(WireTest, AFrameTheSocketRefusesWholeWaitsForTheWriteEventAndNothingIsLost) {
  std::vector<uint8_t> a(40, 0xA1), b(12, 0xB2);
  port[kSocket].sendRoom = 0;
  EXPECT_EQ(wire.SendFrame(kSocket, CK_SOUND_EVENT, 40, a.data()), 0);
  EXPECT_EQ(wire.SendFrame(kSocket, CK_SOUND_EVENT, 12, b.data()), 0);
  EXPECT_EQ(wire.QueuedBytes(kSocket), 50u + 22u);
  port[kSocket].sendRoom = SIZE_MAX;
  wire.OnWritable(kSocket);
  EXPECT_EQ(port[kSocket].sent, Concat({FrameBytes(0, CK_SOUND_EVENT, a), FrameBytes(0, CK_SOUND_EVENT, b)}));
  EXPECT_TRUE(wire.BrokenSockets().empty());
}

TEST_F(WireTest, AnySocketErrorButAFullBufferBreaksTheSocketForEveryLaterFrame) {
  port[kSocket].sendError = 10054;
  EXPECT_EQ(wire.SendFrame(kSocket, CK_KEEPALIVE, 0, nullptr), -1);
  EXPECT_EQ(wire.BrokenSockets(), std::vector<SocketHandle>{kSocket});
  port[kSocket].sendError = 0;
  EXPECT_EQ(wire.SendFrame(kSocket, CK_KEEPALIVE, 0, nullptr), -1) << "the stream would have a gap";
  EXPECT_TRUE(port[kSocket].sent.empty());
  wire.ForgetSocket(kSocket);
  EXPECT_EQ(wire.SendFrame(kSocket, CK_KEEPALIVE, 0, nullptr), 0) << "a new connection on a reused handle";
}

// While held, frames only queue; each socket then gets its frames, in their
// order, in one send call: the bytes of one send per frame.
TEST_F(WireTest, HeldFramesGoOutInOneSendPerSocketWithTheSameBytes) {
  constexpr SocketHandle kOther = 8;
  const std::vector<uint8_t> sound(12, 0x5E), object(26, 0x0B), state(1700, 0x57);
  wire.Hold();
  for (SocketHandle s : {kSocket, kOther}) ASSERT_EQ(wire.SendFrame(s, CK_SOUND_EVENT, 12, sound.data()), 0);
  for (SocketHandle s : {kSocket, kOther}) ASSERT_EQ(wire.SendFrame(s, CK_GAME_OBJECT, 26, object.data()), 0);
  for (SocketHandle s : {kSocket, kOther}) ASSERT_EQ(wire.SendDivided(s, CK_GAME_STATE, 1700, state.data()), 0);
  EXPECT_EQ(port[kSocket].sendCalls + port[kOther].sendCalls, 0);
  wire.Release();

  FakeSocketPort alone;
  uint16_t id = 0;
  Wire unheld(alone, id);
  unheld.SendFrame(kSocket, CK_SOUND_EVENT, 12, sound.data());
  unheld.SendFrame(kSocket, CK_GAME_OBJECT, 26, object.data());
  unheld.SendDivided(kSocket, CK_GAME_STATE, 1700, state.data());
  for (SocketHandle s : {kSocket, kOther}) {
    EXPECT_EQ(port[s].sendCalls, 1);
    EXPECT_EQ(port[s].sent.size(), alone[kSocket].sent.size());
  }
  EXPECT_EQ(port[kSocket].sent, alone[kSocket].sent);
  EXPECT_EQ(wire.QueuedBytes(kSocket), 0u);
}

// A peer that takes nothing for a while comes back to the present: of the
// game states sent meanwhile only the newest waits; every other frame stays.
TEST_F(WireTest, AStalledPeerIsKeptOneGameStateAndEveryOtherFrame) {
  port[kSocket].sendRoom = 0;
  std::vector<uint8_t> sound(12, 0x5E);
  for (uint8_t tick = 0; tick < 50; ++tick) {
    std::vector<uint8_t> state(80, tick);
    ASSERT_EQ(wire.SendFrame(kSocket, CK_SOUND_EVENT, 12, sound.data()), 0);
    ASSERT_EQ(wire.SendDivided(kSocket, CK_GAME_STATE, 80, state.data()), 0);
  }
  port[kSocket].sendRoom = SIZE_MAX;
  wire.OnWritable(kSocket);
  const std::vector<testing::SentFrame> frames = testing::ParseFrames(port[kSocket].sent);
  ASSERT_EQ(frames.size(), 51u);
  for (size_t i = 0; i < 50; ++i) EXPECT_EQ(frames[i].kind, CK_SOUND_EVENT);
  ASSERT_EQ(frames[50].kind, CK_DIV);
  EXPECT_EQ(frames[50].body[10], 49) << "the newest state";
}

// The game state before a battle's end carries the ranks: a later one does
// not replace it.
TEST_F(WireTest, TheLastGameStateOfABattleIsNeverReplaced) {
  port[kSocket].sendRoom = 0;
  std::vector<uint8_t> last(80, 1), next(80, 2);
  ASSERT_EQ(wire.SendDivided(kSocket, CK_GAME_STATE, 80, last.data()), 0);
  ASSERT_EQ(wire.SendFrame(kSocket, CK_GAME_END, 0, nullptr), 0);
  ASSERT_EQ(wire.SendDivided(kSocket, CK_GAME_STATE, 80, next.data()), 0);
  port[kSocket].sendRoom = SIZE_MAX;
  wire.OnWritable(kSocket);
  EXPECT_EQ(testing::KindsOf(testing::ParseFrames(port[kSocket].sent)),
            (std::vector<uint16_t>{CK_DIV, CK_GAME_END, CK_DIV}));
}

TEST_F(WireTest, APartlyTakenFrameIsFinishedOnTheWriteEventAndLaterFramesWaitBehindIt) {
  std::vector<uint8_t> a(300, 0xA1), b(20, 0xB2);
  port[kSocket].sendRoom = 100;
  ASSERT_EQ(wire.SendFrame(kSocket, CK_CHAT, 300, a.data()), 0);
  EXPECT_EQ(wire.QueuedBytes(kSocket), 210u);
  port[kSocket].sendRoom = SIZE_MAX;  // room again, but no write event yet
  ASSERT_EQ(wire.SendFrame(kSocket, CK_CHAT, 20, b.data()), 0);
  EXPECT_EQ(port[kSocket].sent.size(), 100u) << "the second frame must not overtake the first";
  wire.OnWritable(kSocket);
  EXPECT_EQ(port[kSocket].sent, Concat({FrameBytes(0, CK_CHAT, a), FrameBytes(0, CK_CHAT, b)}));
  EXPECT_EQ(wire.QueuedBytes(kSocket), 0u);
}

TEST_F(WireTest, TheSendQueueIsBounded) {
  std::vector<uint8_t> body(60000);
  port[kSocket].sendRoom = 0;
  int accepted = 0;
  while (wire.SendFrame(kSocket, CK_CHAT, 60000, body.data()) == 0) ++accepted;
  EXPECT_EQ(accepted, static_cast<int>(SendQueues::kMaxQueuedBytes / 60010));
  EXPECT_EQ(wire.BrokenSockets(), std::vector<SocketHandle>{kSocket});
  wire.ForgetSocket(kSocket);
  EXPECT_EQ(wire.QueuedBytes(kSocket), 0u);
}

TEST_F(WireTest, AFrameSplitAnywhereIsDispatchedOnceAfterItsLastByte) {
  auto frame = FrameBytes(2, CK_CHAT, {2, 0, 255, 3, 'a', 'b', 'c'});
  for (size_t split = 1; split < frame.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    recorder.frames.clear();
    Event({frame.begin(), frame.begin() + static_cast<long>(split)});
    EXPECT_TRUE(recorder.frames.empty());
    Event({frame.begin() + static_cast<long>(split), frame.end()});
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0], (Dispatched{2, CK_CHAT, {2, 0, 255, 3, 'a', 'b', 'c'}, 0}));
    EXPECT_EQ(buffer.Used(), 0u);
  }
}

TEST_F(WireTest, ThreeFramesInOneReadGoOutInOrderEachBeforeTheNextIsTaken) {
  auto a = FrameBytes(1, CK_CONTROL, {1, 0, 0, 0});
  auto b = FrameBytes(1, CK_KEEPALIVE, {});
  auto c = FrameBytes(1, CK_TEAMCHANGE, {3, 1});
  Event(Concat({a, b, c}));
  ASSERT_EQ(recorder.frames.size(), 3u);
  EXPECT_EQ(recorder.frames[0].kind, CK_CONTROL);
  EXPECT_EQ(recorder.frames[1].kind, CK_KEEPALIVE);
  EXPECT_EQ(recorder.frames[2].kind, CK_TEAMCHANGE);
  EXPECT_EQ(recorder.frames[0].bufferUsed, b.size() + c.size());
  EXPECT_EQ(recorder.frames[1].bufferUsed, c.size());
  EXPECT_EQ(recorder.frames[2].bufferUsed, 0u);
}

TEST_F(WireTest, AWrongChecksumDropsTheFrameAndTheOneBehindWaitsForTheNextRead) {
  auto bad = FrameBytes(1, CK_CONTROL, {1, 0, 0, 0});
  bad.back() ^= 1;
  auto good = FrameBytes(1, CK_KEEPALIVE, {});
  EXPECT_EQ(Event(Concat({bad, good})), ReceiveStatus::kDone);
  EXPECT_TRUE(recorder.frames.empty());
  EXPECT_EQ(buffer.Used(), good.size());
  Event(FrameBytes(1, CK_GAME_END, {}));
  ASSERT_EQ(recorder.frames.size(), 2u);
  EXPECT_EQ(recorder.frames[0].kind, CK_KEEPALIVE);
  EXPECT_EQ(recorder.frames[1].kind, CK_GAME_END);
}

TEST_F(WireTest, AcknowledgementsNeverReachTheDispatcher) {
  Event(Concat({FrameBytes(1, CK_GAME_STATE | kAcknowledgementFlag, {}),
                FrameBytes(1, 0xFFFF, {}), FrameBytes(1, CK_KEEPALIVE, {})}));
  ASSERT_EQ(recorder.frames.size(), 1u);
  EXPECT_EQ(recorder.frames[0].kind, CK_KEEPALIVE);
}

TEST_F(WireTest, FramesStraddlingTheRingEndArriveWholeAndUnchanged) {
  // 250 frames of 1,001 bytes pass the 65,536-byte ring almost four times;
  // every read hands over one and a half frames.
  std::vector<uint8_t> stream;
  std::vector<std::vector<uint8_t>> bodies;
  for (int i = 0; i < 250; ++i) {
    std::vector<uint8_t> body(991);
    for (size_t j = 0; j < body.size(); ++j) body[j] = static_cast<uint8_t>(i * 7 + j);
    bodies.push_back(body);
    auto f = FrameBytes(static_cast<uint16_t>(i), CK_CHAT, body);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  for (size_t at = 0; at < stream.size(); at += 1500)
    Event({stream.begin() + static_cast<long>(at),
           stream.begin() + static_cast<long>(std::min(at + 1500, stream.size()))});
  ASSERT_EQ(recorder.frames.size(), 250u);
  for (int i = 0; i < 250; ++i) {
    EXPECT_EQ(recorder.frames[i].playerId, i);
    EXPECT_EQ(recorder.frames[i].body, bodies[i]);
  }
}

TEST_F(WireTest, ALargestFrameFillsTheRingExactly) {
  std::vector<uint8_t> body(kMaxBodyBytes, 0x5A);
  auto frame = FrameBytes(1, CK_CHAT, body);
  ASSERT_EQ(frame.size(), 65536u);
  Event({frame.begin(), frame.begin() + 40000});
  Event({frame.begin() + 40000, frame.end()});
  ASSERT_EQ(recorder.frames.size(), 1u);
  EXPECT_EQ(recorder.frames[0].body, body);
}

TEST_F(WireTest, AFrameLongerThanTheRingIsReportedSoThePeerCanBeClosed) {
  std::vector<uint8_t> header = {1, 0, CK_CHAT, 0, 0xF7, 0xFF};  // 65,527 body bytes
  EXPECT_EQ(Event(header), ReceiveStatus::kFrameTooLong);
  EXPECT_TRUE(recorder.frames.empty());
}

TEST_F(WireTest, AHandlerThatClosesTheConnectionEndsThePass) {
  recorder.closeAfter = 1;
  auto f = FrameBytes(1, CK_KEEPALIVE, {});
  EXPECT_EQ(Event(Concat({f, f, f})), ReceiveStatus::kConnectionClosed);
  EXPECT_EQ(recorder.frames.size(), 1u);
}

TEST_F(WireTest, AReceiveErrorChangesNothing) {
  EXPECT_EQ(wire.ReceiveFrames(kSocket, buffer, recorder), ReceiveStatus::kReceiveFailed);
  EXPECT_EQ(buffer.Used(), 0u);
}

}  // namespace
}  // namespace bkm
