// Divided messages: how SendDivided cuts a body into CK_DIV pieces, and how the
// receiver puts them together again.
#include "game/net/reassembly.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/net/message_kind.h"
#include "game/net/stream_buffer.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/recording_log.h"
#include "game/net/wire.h"

namespace bkm {
namespace {

using testing::FakeSocketPort;
using testing::RecordingLog;

constexpr SocketHandle kSocket = 5;

struct Piece {
  uint8_t number;
  uint8_t flags;
  uint16_t dataLength;
  std::vector<uint8_t> data;
};

// Takes the sent stream apart again, frame by frame.
std::vector<Piece> SentPieces(const std::vector<uint8_t>& sent) {
  std::vector<Piece> pieces;
  for (size_t at = 0; at + 10 <= sent.size();) {
    uint16_t kind = sent[at + 2] | (sent[at + 3] << 8);
    uint16_t length = sent[at + 4] | (sent[at + 5] << 8);
    EXPECT_EQ(kind, CK_DIV);
    const uint8_t* b = &sent[at + 6];
    bool first = b[1] & kFirstPiece;
    size_t head = first ? kFirstPieceHead : kContinuationHead;
    uint16_t n = first ? b[8] | (b[9] << 8) : b[2] | (b[3] << 8);
    EXPECT_EQ(length, head + n);
    pieces.push_back({b[0], b[1], n, {b + head, b + head + n}});
    at += 10 + length;
  }
  return pieces;
}

std::vector<uint8_t> Body(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + 7);
  return v;
}

class Collector : public DividedMessageHandler, public FrameDispatcher {
 public:
  explicit Collector(Reassembly& r) : reassembly_(r) {}
  void OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) override {
    messages.push_back({kind, {body.begin(), body.end()}});
  }
  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    if (f.kind == CK_DIV) reassembly_.Accept(f.body, *this);
    return DispatchResult::kKeepReading;
  }
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> messages;

 private:
  Reassembly& reassembly_;
};

class DividedTest : public ::testing::Test {
 protected:
  uint16_t ownId = 0;
  FakeSocketPort port;
  Wire wire{port, ownId};
  RecordingLog log;
  Reassembly reassembly{log};
  Collector collector{reassembly};

  std::vector<uint8_t> First(uint8_t number, uint8_t flags, uint32_t total,
                             const std::vector<uint8_t>& data, uint16_t kind = CK_GAME_STATE) {
    std::vector<uint8_t> p = {number, flags, static_cast<uint8_t>(kind),
                              static_cast<uint8_t>(kind >> 8)};
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(total >> (8 * i)));
    p.push_back(static_cast<uint8_t>(data.size()));
    p.push_back(static_cast<uint8_t>(data.size() >> 8));
    p.insert(p.end(), data.begin(), data.end());
    return p;
  }
  std::vector<uint8_t> Next(uint8_t number, uint8_t flags, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> p = {number, flags, static_cast<uint8_t>(data.size()),
                              static_cast<uint8_t>(data.size() >> 8)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
  }
  void Feed(const std::vector<uint8_t>& piece) { reassembly.Accept(piece, collector); }
};

TEST_F(DividedTest, BodiesAreCutIntoPiecesOfEightHundredWithTheirFlags) {
  struct Case {
    size_t total;
    std::vector<uint8_t> flags;
    std::vector<uint16_t> lengths;
  } cases[] = {
      {0, {5}, {0}},
      {80, {5}, {80}},  // 2 players, no shell
      {800, {5}, {800}},
      {801, {1, 6}, {800, 1}},
      {1048, {1, 6}, {800, 248}},  // 20 players, 10 shells
      {1600, {1, 6}, {800, 800}},
      {1700, {1, 2, 6}, {800, 800, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    port[kSocket].sent.clear();
    auto body = Body(c.total);
    uint8_t number = wire.NextFrameNumber();
    ASSERT_EQ(wire.SendDivided(kSocket, CK_GAME_STATE, static_cast<uint32_t>(c.total), body.data()), 0);
    auto pieces = SentPieces(port[kSocket].sent);
    ASSERT_EQ(pieces.size(), c.flags.size());
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].number, number);
      EXPECT_EQ(pieces[i].flags, c.flags[i]);
      EXPECT_EQ(pieces[i].dataLength, c.lengths[i]);
      joined.insert(joined.end(), pieces[i].data.begin(), pieces[i].data.end());
    }
    EXPECT_EQ(joined, body);
  }
}

TEST_F(DividedTest, TheFrameNumberCountsMessagesAndWraps) {
  auto body = Body(10);
  for (int i = 0; i < 256; ++i) wire.SendDivided(kSocket, CK_GAME_STATE, 10, body.data());
  EXPECT_EQ(wire.NextFrameNumber(), 0);
  auto pieces = SentPieces(port[kSocket].sent);
  EXPECT_EQ(pieces[255].number, 255);
}

TEST_F(DividedTest, AFailedSendStopsTheWholeMessage) {
  auto body = Body(1700);
  port[kSocket].sendError = 10054;
  EXPECT_EQ(wire.SendDivided(kSocket, CK_GAME_STATE, 1700, body.data()), -1);
  EXPECT_EQ(port[kSocket].sendCalls, 1);
  EXPECT_TRUE(port[kSocket].sent.empty());
}

TEST_F(DividedTest, SentPiecesReassembleThroughTheReceivePath) {
  auto body = Body(1048);
  wire.SendDivided(kSocket, CK_GAME_STATE, 1048, body.data());
  wire.SendDivided(kSocket, CK_GAME_STATE, 80, body.data());
  StreamBuffer buffer;
  port.Deliver(kSocket, port[kSocket].sent);
  wire.ReceiveFrames(kSocket, buffer, collector);
  ASSERT_EQ(collector.messages.size(), 2u);
  EXPECT_EQ(collector.messages[0].first, CK_GAME_STATE);
  EXPECT_EQ(collector.messages[0].second, body);
  EXPECT_EQ(collector.messages[1].second, std::vector<uint8_t>(body.begin(), body.begin() + 80));
  EXPECT_FALSE(reassembly.InProgress());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(DividedTest, AContinuationWithoutAFirstPieceIsDroppedQuietly) {
  Feed(Next(0, 6, Body(5)));
  EXPECT_TRUE(collector.messages.empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(DividedTest, AStrayFrameNumberIsLoggedAndTheMessageStillCompletes) {
  auto body = Body(1000);
  Feed(First(7, 1, 1000, {body.begin(), body.begin() + 800}));
  Feed(Next(8, 6, {body.begin() + 800, body.end()}));
  EXPECT_EQ(log.lines, std::vector<std::string>{"[CK_DIV]フレーム番号不一致"});
  EXPECT_TRUE(reassembly.InProgress());
  Feed(Next(7, 6, {body.begin() + 800, body.end()}));
  ASSERT_EQ(collector.messages.size(), 1u);
  EXPECT_EQ(collector.messages[0].second, body);
}

TEST_F(DividedTest, ANewFirstPieceReplacesAnUnfinishedMessage) {
  auto body = Body(900);
  Feed(First(1, 1, 5000, Body(800), CK_CHAT));
  Feed(First(2, 1, 900, {body.begin(), body.begin() + 800}));
  Feed(Next(2, 6, {body.begin() + 800, body.end()}));
  ASSERT_EQ(collector.messages.size(), 1u);
  EXPECT_EQ(collector.messages[0].first, CK_GAME_STATE);
  EXPECT_EQ(collector.messages[0].second, body);
}

TEST_F(DividedTest, SizeErrorsAreLoggedAndFreeTheMessage) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> pieces;
    const char* text;
  } cases[] = {
      {"more data than announced",
       {First(1, 1, 900, Body(800)), Next(1, 2, Body(101))},
       "[CK_DIV]受信サイズエラー"},
      {"a first piece larger than its total", {First(1, 5, 10, Body(20))}, "[CK_DIV]受信サイズエラー"},
      {"the last piece before the total",
       {First(1, 1, 1700, Body(800)), Next(1, 6, Body(800))},
       "[CK_DIV]受信サイズエラー2"},
      {"a total beyond any message of the game",
       {First(1, 1, 0xFFFFFFFF, Body(800))},
       "[CK_DIV]受信サイズエラー"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.lines.clear();
    for (const auto& p : c.pieces) Feed(p);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.text});
    EXPECT_FALSE(reassembly.InProgress());
    Feed(Next(1, 6, Body(100)));
    EXPECT_TRUE(collector.messages.empty());
  }
}

TEST_F(DividedTest, PiecesWhoseLengthFieldLiesAreDroppedWithoutTouchingTheMessage) {
  auto body = Body(900);
  Feed(First(3, 1, 900, {body.begin(), body.begin() + 800}));
  auto lying = Next(3, 6, {body.begin() + 800, body.end()});
  lying[2] = 200;  // says 200 data bytes, carries 100
  Feed(lying);
  Feed({3});                                       // no flags at all
  Feed({3, 2, 0});                                 // shorter than its own head
  auto shortFirst = First(4, 1, 900, Body(10));
  shortFirst.resize(9);
  Feed(shortFirst);
  EXPECT_TRUE(reassembly.InProgress());
  EXPECT_EQ(reassembly.FrameNumber(), 3);
  EXPECT_EQ(reassembly.Received(), 800u);
  Feed(Next(3, 6, {body.begin() + 800, body.end()}));
  ASSERT_EQ(collector.messages.size(), 1u);
  EXPECT_EQ(collector.messages[0].second, body);
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace bkm
