// The host over real loopback sockets: accepting, the connection table, the
// close handling, kicking, closing the room, and peers that misbehave.
#include "game/net/room_host.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/testing/loopback_client.h"
#include "game/net/testing/posix_socket_port.h"
#include "game/net/testing/room_host_rig.h"
#include "game/base/user_messages.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {
namespace {

using testing::Concat;
using testing::FrameBytes;
using testing::LoopbackClient;
using testing::PosixSocketPort;

// The greeting a client gets on being accepted, a header of 10 bytes and a body of 4. Its id field
// holds 0xFFFF because no player is bound yet; once one is, frames to that client carry the
// player's id instead.
const std::vector<uint8_t> kVersionFrame = FrameBytes(0xFFFF, CK_VERSION, {1, 0, 0, 4});

// The application and the senders as the host sees them, counting what it asks.
class FakeShell : public RoomSessionShell, public testing::QuietSenders {
 public:
  explicit FakeShell(Session& session) : session_(session) {}
  // Writes through to the session that the host reads, so a state change asked for by the host is
  // visible to its next decision. Only entries into kIdle are counted.
  void EnterState(SessionState s) override {
    session_.state = s;
    if (s == SessionState::kIdle) ++idles;
  }
  void Repaint() override {}
  void RedrawPanel() override { ++panelRedraws; }
  void RepaintAllWindows() override { ++repaints; }
  void PlayersChanged() override {}
  void ReportRoomStateToLobby() override { ++lobbyUpdates; }
  void CloseLobbyConnection() override { ++lobbyCloses; }
  void LayOutView() override {}
  void MapChanged() override {}
  void ShowConnectionLost() override {}
  // Nothing is sent to the clients, so the bytes a test finds in `received` come from the host and
  // the wire alone.
  void BroadcastPlayerList() override { ++broadcasts; }
  int idles = 0, broadcasts = 0, lobbyUpdates = 0, lobbyCloses = 0, panelRedraws = 0, repaints = 0;

 private:
  Session& session_;
};

class FakeMessages : public UserMessages {
 public:
  int ShowInfoMessage(const char*, int32_t, uint32_t) override { return 0; }
  int ShowErrorMessage(const char* format, int32_t value1, uint32_t) override {
    // Keeps the format unexpanded and the first value beside it, so a test can compare both
    // exactly; the second value is dropped.
    shown.push_back({format, value1});
    return 0;
  }
  std::vector<std::pair<std::string, int>> shown;
};

// One dispatched frame. The body is a copy, so it stays valid after the receive buffer it was read
// from has moved on or gone.
struct Received {
  SocketHandle socket;
  uint16_t kind;
  std::vector<uint8_t> body;
};

// Stands in for the host's message handlers: records every frame, and admits
// a client on its CK_SEND_NAME as the entry handler does.
class Handlers : public FrameDispatcher {
 public:
  // Records first, admits second and calls the test's hook last, so a frame whose hook ends the
  // connection is still in `frames`.
  DispatchResult OnFrame(SocketHandle s, const FrameView& f) override {
    frames.push_back({s, f.kind, {f.body.begin(), f.body.end()}});
    if (f.kind == CK_SEND_NAME && host && world) {
      // Binding the id to the connection's entry is what ties the two together: later frames to
      // this socket carry the id, and closing the socket finds the player to remove. The entry
      // must exist here, since the frame has just been read from its socket.
      uint16_t id = host->NewPlayerId();
      AdmitPlayer(world->players, id, "client", 10);
      host->Connections().FindConnectionBySocket(s)->playerId = id;
    }
    if (onFrame) onFrame(s, f);
    // Keeps this answer even when the hook has ended the connection, so stopping the pass over the
    // buffer is left to the host itself.
    return DispatchResult::kKeepReading;
  }
  std::vector<Received> frames;
  std::function<void(SocketHandle, const FrameView&)> onFrame;
  RoomHost* host = nullptr;
  World* world = nullptr;
};

class RoomHostTest : public ::testing::Test {
 protected:
  // The event handler looks up `host` at the time of each event instead of capturing the object,
  // so a test may replace the host and the new one gets the events.
  void SetUp() override {
    port.SetEventHandler([this](SocketHandle s, uint16_t event, uint16_t error) {
      host->OnRoomSocketEvent(s, event, error);
    });
    // Port 0 lets the system choose a free port, which keeps test runs from colliding on a fixed
    // one. The number chosen is known only after the socket is open, hence the later LocalPort
    // call.
    host = MakeHost(0);
    ASSERT_EQ(host->OpenRoomSocket(), 1);
    listenPort = port.LocalPort(roomSocket);
  }
  // A test that closed the room itself has left kNoSocket in the slot, and the room is not closed
  // a second time.
  void TearDown() override {
    if (roomSocket != kNoSocket) host->CloseRoom();
  }

  // Also points the handlers at the new host, so the latest host made is the one that gives out
  // ids. A test that makes a second host beside the first must point `handlers.host` back.
  std::unique_ptr<RoomHost> MakeHost(uint16_t onPort) {
    // The fake shell is passed twice because it plays two parts: the application and the senders
    // of the player list.
    auto h = rig.MakeHost(handlers, shell, shell, messages, onPort);
    handlers.host = h.get();
    handlers.world = &world;
    return h;
  }

  // Runs the host's event loop until `done` holds or two seconds pass.
  bool PumpUntil(const std::function<bool()>& done) {
    // Host and clients share this one thread, so nothing moves unless both are served in turn: the
    // poll runs the host's events, and the drain takes in what the clients were sent. The
    // condition is tested before the first round, so one that already holds costs no poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      port.PollOnce(5);
      for (auto& c : clients) c->Drain();
    }
    return true;
  }
  // For steps without a condition to wait for, above all to show that something does not happen:
  // it gives an unwanted frame or close the time to turn up.
  void Pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
      port.PollOnce(2);
      for (auto& c : clients) c->Drain();
    }
  }

  // Returns once the whole greeting has arrived or the host has closed the connection, so it
  // serves accepted and refused clients alike. The reference stays valid when more clients are
  // added, because the vector holds pointers and its growth does not move the clients.
  LoopbackClient& Connect() {
    clients.push_back(std::make_unique<LoopbackClient>(listenPort));
    LoopbackClient& c = *clients.back();
    size_t before = host->Connections().Size();
    EXPECT_TRUE(PumpUntil([&] { return c.received.size() >= kVersionFrame.size() || c.closedByPeer; }));
    (void)before;
    return c;
  }
  // Connects and goes on until the client's player is in the list. The list begins with the host's
  // own line, so in a new room the first client to enter gets id 1, the second 2.
  LoopbackClient& Enter() {
    LoopbackClient& c = Connect();
    size_t players = world.players.size();
    c.Send(FrameBytes(0, CK_SEND_NAME, std::vector<uint8_t>(65, 0)));
    EXPECT_TRUE(PumpUntil([&] { return world.players.size() == players + 1; }));
    return c;
  }

  // The order of these members matters: the rig is built on the port, and the references below are
  // bound to the rig. Destruction runs the other way, so the clients and the host go while the
  // port still exists.
  PosixSocketPort port;
  testing::RoomHostRig rig{port};
  World& world = rig.world;
  Wire& wire = rig.wire;
  SocketHandle& roomSocket = rig.roomSocket;
  FakeMessages messages;
  Session& session = rig.session;
  FakeShell shell{rig.session};
  Handlers handlers;
  std::unique_ptr<RoomHost> host;
  uint16_t listenPort = 0;
  std::vector<std::unique_ptr<LoopbackClient>> clients;
};

TEST_F(RoomHostTest, NineteenClientsAreAcceptedEachGreetedWithTheVersionAndTheTwentiethIsClosed) {
  for (int i = 0; i < 19; ++i) {
    LoopbackClient& c = Connect();
    ASSERT_EQ(c.received, kVersionFrame) << "client " << i;
  }
  ASSERT_EQ(host->Connections().Size(), 19u);
  // The sockets are compared before and after the refusal, not just counted, so an older entry
  // replaced by the new client would show as well.
  std::vector<SocketHandle> before;
  for (const auto& c : host->Connections().Entries()) before.push_back(c.socket);

  // Connect returns here through `closedByPeer`, as a refused client gets no greeting at all.
  LoopbackClient& refused = Connect();
  EXPECT_TRUE(refused.closedByPeer);
  EXPECT_TRUE(refused.received.empty());
  std::vector<SocketHandle> after;
  for (const auto& c : host->Connections().Entries()) after.push_back(c.socket);
  EXPECT_EQ(after, before);
  for (const auto& c : host->Connections().Entries()) EXPECT_EQ(c.playerId, kNoPlayerId);
}

TEST_F(RoomHostTest, AClientThatNeverSendsItsNameHoldsAnEntryUntilItLeaves) {
  LoopbackClient& silent = Connect();
  Enter();
  ASSERT_EQ(host->Connections().Size(), 2u);
  EXPECT_EQ(host->Connections().Entries()[0].playerId, kNoPlayerId);
  EXPECT_EQ(host->Connections().Entries()[1].playerId, 1);
  // Closing a connection without a player frees its entry but takes nobody from the list: the host
  // and the one named client remain.
  silent.Close();
  ASSERT_TRUE(PumpUntil([&] { return host->Connections().Size() == 1; }));
  EXPECT_EQ(world.players.size(), 2u);
}

TEST_F(RoomHostTest, AnIdFreedBeforeTheBattleIsGivenToTheNextClient) {
  Enter();
  // The three clients get ids 1, 2 and 3. When the second leaves, 2 is the lowest gap, and
  // NewPlayerId must offer it instead of going on to 4.
  LoopbackClient& second = Enter();
  Enter();
  ASSERT_EQ(world.players.size(), 4u);
  int broadcasts = shell.broadcasts;
  second.Close();
  ASSERT_TRUE(PumpUntil([&] { return world.players.size() == 3; }));
  EXPECT_EQ(FindPlayer(world.players, 2), nullptr);
  EXPECT_EQ(host->Connections().ConnectionPositionByPlayer(2), -1);
  EXPECT_EQ(shell.broadcasts, broadcasts + 1);
  EXPECT_EQ(shell.lobbyUpdates, 1);
  EXPECT_GE(shell.panelRedraws, 1);
  EXPECT_EQ(host->NewPlayerId(), 2);
  Enter();
  EXPECT_NE(FindPlayer(world.players, 2), nullptr);
}

TEST_F(RoomHostTest, AClientLostDuringABattleStaysStillAndDisconnected) {
  LoopbackClient& c = Enter();
  // Controls are held down at the moment of the loss, so the zero checked below shows that they
  // were cleared and not merely never set.
  FindPlayer(world.players, 1)->controls = control::kForward | control::kFire;
  session.state = SessionState::kRunning;
  c.Close();
  ASSERT_TRUE(PumpUntil([&] { return host->Connections().Size() == 0; }));
  const Player* p = FindPlayer(world.players, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(uint32_t{p->connected}, 0u);
  EXPECT_EQ(ControlState{p->controls}, 0u);
  // The tank stays in the list, so the player count is unchanged and the lobby hears nothing,
  // while the clients still get a list that shows the player as not connected.
  EXPECT_EQ(shell.lobbyUpdates, 0);
  EXPECT_EQ(shell.broadcasts, 1);
}

TEST_F(RoomHostTest, InterleavedSplitFramesAreReassembledEachFromItsOwnBuffer) {
  LoopbackClient& a = Enter();
  LoopbackClient& b = Enter();
  handlers.frames.clear();
  // The chat frame is 19 bytes, cut after 3 (inside its 10-byte header) and after 12 (two bytes
  // into its body). The control frame is 14 bytes, cut after 7.
  auto fa = FrameBytes(1, CK_CHAT, {1, 0, 255, 5, 'a', 'a', 'a', 'a', 'a'});
  auto fb = FrameBytes(2, CK_CONTROL, {0x11, 0x02, 0, 0});
  // Each frame in three pieces, alternating, with a third client coming and
  // going in between.
  a.Send({fa.begin(), fa.begin() + 3});
  Pump();
  b.Send({fb.begin(), fb.begin() + 7});
  Pump();
  // Adds and removes a table entry while the other two clients each have half a frame waiting, so
  // a buffer that did not stay with its own connection would spoil them.
  LoopbackClient& passer = Connect();
  a.Send({fa.begin() + 3, fa.begin() + 12});
  Pump();
  passer.Close();
  Pump();
  b.Send({fb.begin() + 7, fb.end()});
  Pump();
  // The control frame is complete while the chat frame still lacks its last 7 bytes, so the frame
  // begun second is dispatched first.
  EXPECT_EQ(handlers.frames.size(), 1u);
  a.Send({fa.begin() + 12, fa.end()});
  ASSERT_TRUE(PumpUntil([&] { return handlers.frames.size() == 2; }));
  EXPECT_EQ(handlers.frames[0].kind, CK_CONTROL);
  EXPECT_EQ(handlers.frames[0].body, (std::vector<uint8_t>{0x11, 0x02, 0, 0}));
  EXPECT_EQ(handlers.frames[1].kind, CK_CHAT);
  EXPECT_EQ(handlers.frames[1].body, (std::vector<uint8_t>{1, 0, 255, 5, 'a', 'a', 'a', 'a', 'a'}));
  EXPECT_EQ(host->Connections().Size(), 2u);
}

TEST_F(RoomHostTest, FramesToAClientCarryItsBoundId) {
  LoopbackClient& c = Enter();
  c.received.clear();
  // The caller passes no id; the wire takes it from the entry bound to the socket. With an empty
  // body the frame is the 10-byte header alone.
  ASSERT_EQ(wire.SendFrame(host->Connections().Entries()[0].socket, CK_KEEPALIVE, 0, nullptr), 0);
  ASSERT_TRUE(PumpUntil([&] { return c.received.size() == 10; }));
  EXPECT_EQ(c.received, FrameBytes(1, CK_KEEPALIVE, {}));
}

TEST_F(RoomHostTest, CloseRoomClosesEveryClientAndTheListener) {
  for (int i = 0; i < 3; ++i) Enter();
  host->CloseRoom();
  EXPECT_TRUE(PumpUntil([&] {
    for (auto& c : clients)
      if (!c->closedByPeer) return false;
    return true;
  }));
  EXPECT_EQ(host->Connections().Size(), 0u);
  EXPECT_EQ(roomSocket, kNoSocket);
  EXPECT_EQ(port.OpenSockets(), 0u);
  EXPECT_EQ(session.state, SessionState::kIdle);
  EXPECT_EQ(shell.lobbyCloses, 1);
  EXPECT_EQ(world.players.size(), 4u) << "the next room replaces the list";
  // Built directly and not through Connect, which would pump for a greeting that cannot come. The
  // short sleep gives the failed connection time to show.
  LoopbackClient late(listenPort);
  usleep(20000);
  late.Drain();
  EXPECT_TRUE(late.closedByPeer) << "nobody listens any more";
}

TEST_F(RoomHostTest, ARoomOpensAgainOnItsPortRightAfterItClosed) {
  Enter();
  Enter();
  host->CloseRoom();  // the host closes first: its side lingers in TIME_WAIT
  Pump();
  // Binds the very port whose old connections may still be in TIME_WAIT, a state in which a plain
  // bind can be refused.
  host = MakeHost(listenPort);
  ASSERT_EQ(host->OpenRoomSocket(), 1);
  EXPECT_TRUE(messages.shown.empty());
  // Drops the clients of the closed room, so that only the new connection is drained from here on.
  clients.clear();
  EXPECT_EQ(Connect().received, kVersionFrame);
}

TEST_F(RoomHostTest, ASecondRoomOnABusyPortReportsTheBindFailure) {
  // Both hosts share the one room socket slot, and the failed opening leaves kNoSocket in it. The
  // first room's handle is saved here and put back at the end, or TearDown would not close that
  // room.
  SocketHandle first = roomSocket;
  auto second = MakeHost(listenPort);
  EXPECT_EQ(second->OpenRoomSocket(), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, "ローカルアドレスとソケット関連付けに失敗しました。[%08x]");
  EXPECT_EQ(messages.shown[0].second, 10048);
  EXPECT_EQ(roomSocket, kNoSocket);
  roomSocket = first;  // the first room is still open
  // `second` is destroyed when the test returns, so the handlers must not go on pointing at it.
  handlers.host = host.get();
}

TEST_F(RoomHostTest, KickingAPlayerClosesItsConnectionAndRemovesIt) {
  LoopbackClient& first = Enter();
  LoopbackClient& second = Enter();
  session.state = SessionState::kRunning;
  host->KickPlayer(1);
  EXPECT_EQ(world.players.size(), 3u) << "not while the battle runs";
  session.state = SessionState::kGameResult;
  host->KickPlayer(0);
  // The list has positions 0 to 2 here, so 3 lies just past its end.
  host->KickPlayer(3);
  EXPECT_EQ(world.players.size(), 3u) << "neither the host's own line nor a line without a player";
  host->KickPlayer(1);
  EXPECT_EQ(world.players.size(), 2u);
  EXPECT_EQ(FindPlayer(world.players, 1), nullptr);
  EXPECT_EQ(host->Connections().ConnectionPositionByPlayer(1), -1);
  // One repaint after four calls: the three kicks that were turned down had no visible effect.
  EXPECT_EQ(shell.repaints, 1);
  EXPECT_TRUE(PumpUntil([&] { return first.closedByPeer; }));
  // Further rounds after the first client's close, so that a wrongly closed second client would be
  // noticed.
  Pump();
  EXPECT_FALSE(second.closedByPeer);
  EXPECT_EQ(host->Connections().Size(), 1u);
}

TEST_F(RoomHostTest, AHandlerThatDropsItsClientEndsThePassOverThatBuffer) {
  LoopbackClient& c = Enter();
  handlers.frames.clear();
  // Ends the connection from inside the host's own pass over that client's buffer, the case in
  // which the buffer has to outlive its table entry.
  handlers.onFrame = [&](SocketHandle s, const FrameView& f) {
    if (f.kind == CK_TEAMCHANGE) host->EndConnection(s);
  };
  auto ok = FrameBytes(1, CK_CONTROL, {1, 0, 0, 0});
  // The four frames go out in one send, so the last two can already be in the buffer when the
  // second ends the connection. They must not be dispatched: two recorded frames, not four.
  c.Send(Concat({ok, FrameBytes(1, CK_TEAMCHANGE, {1, 1}), ok, ok}));
  ASSERT_TRUE(PumpUntil([&] { return c.closedByPeer; }));
  ASSERT_EQ(handlers.frames.size(), 2u);
  EXPECT_EQ(handlers.frames[1].kind, CK_TEAMCHANGE);
  EXPECT_EQ(host->Connections().Size(), 0u);
}

TEST_F(RoomHostTest, AcknowledgementsClearTheAwaitedKindOnly) {
  LoopbackClient& c = Enter();
  // This reference holds only while the table is unchanged; nobody connects or leaves during the
  // rest of the test.
  Connection& entry = host->Connections().Entries()[0];
  entry.pendingAcknowledgement = CK_GAME_STATE;
  c.Send(FrameBytes(1, CK_CHAT | kAcknowledgementFlag, {}));
  Pump();
  EXPECT_EQ(entry.pendingAcknowledgement, CK_GAME_STATE);
  c.Send(FrameBytes(1, CK_GAME_STATE | kAcknowledgementFlag, {}));
  ASSERT_TRUE(PumpUntil([&] { return entry.pendingAcknowledgement == 0; }));
  // Acknowledgements go to OnAcknowledgement and stay out of the dispatcher, so no recorded kind
  // has the flag set.
  for (const auto& f : handlers.frames) EXPECT_EQ(f.kind & kAcknowledgementFlag, 0);
}

// Garbage, a bad checksum and a frame no buffer can hold, each from its own
// peer, while an honest client's stream goes on beside them.
TEST_F(RoomHostTest, MisbehavingPeersHurtNobodyElse) {
  LoopbackClient& honest = Enter();
  LoopbackClient& garbage = Enter();
  LoopbackClient& checksum = Enter();
  LoopbackClient& tooLong = Enter();
  handlers.frames.clear();
  auto control = [](uint8_t n) { return FrameBytes(1, CK_CONTROL, {n, 0, 0, 0}); };
  auto bad = FrameBytes(3, CK_CONTROL, {9, 9, 9, 9});
  // Byte 10 is the first of the body, just after the header. Flipping one bit turns 9 into 0x49
  // while the checksum still belongs to the old body.
  bad[10] ^= 0x40;

  honest.Send(control(1));
  garbage.Send(std::vector<uint8_t>(3000, 0xEE));  // announces a 61,166-byte body
  // A good frame follows the damaged one, so the stream has something to go on with after the
  // drop.
  checksum.Send(Concat({bad, FrameBytes(3, CK_KEEPALIVE, {})}));
  honest.Send(control(2));
  // Six bytes are enough: id 4, the kind and a body length of 65,535, low byte first. The host
  // closes on the length alone, without waiting for the rest of the header.
  tooLong.Send({4, 0, CK_CHAT, 0, 0xFF, 0xFF});
  honest.Send(control(3));
  ASSERT_TRUE(PumpUntil([&] { return tooLong.closedByPeer; }));
  Pump();
  std::vector<uint8_t> honestBytes;
  // The honest client entered first, so its entry is at position 0, and the removal of a later one
  // does not move it.
  for (const auto& f : handlers.frames)
    if (f.socket == host->Connections().Entries()[0].socket) honestBytes.push_back(f.body[0]);
  EXPECT_EQ(honestBytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(checksum.closedByPeer) << "a bad checksum only drops the frame";
  EXPECT_FALSE(garbage.closedByPeer) << "its frame may yet be completed";
  EXPECT_FALSE(honest.closedByPeer);
  EXPECT_EQ(host->Connections().Size(), 3u);
  EXPECT_EQ(world.players.size(), 4u) << "the peer with the endless frame left the room";
  EXPECT_EQ(FindPlayer(world.players, 4), nullptr);
}

// The host sends frames of 60,000 bytes to a client that reads nothing,
// while `more` says so; what was accepted, in order.
std::vector<uint8_t> SendUnread(Wire& wire, SocketHandle s, const std::function<bool(uint32_t)>& more) {
  std::vector<uint8_t> accepted;
  for (uint32_t i = 0; more(i); ++i) {
    // The fill byte changes from frame to frame, so a lost, repeated or swapped frame makes the
    // comparison fail.
    std::vector<uint8_t> body(60000, static_cast<uint8_t>(i));
    // A refused frame is left out of the result, which thus holds just the bytes the client is
    // owed. The frames are rebuilt with id 1, so the socket must belong to the player with that
    // id.
    if (wire.SendFrame(s, CK_CHAT, 60000, body.data()) != 0) break;
    const std::vector<uint8_t> frame = FrameBytes(1, CK_CHAT, body);
    accepted.insert(accepted.end(), frame.begin(), frame.end());
  }
  return accepted;
}

TEST_F(RoomHostTest, FramesTheSocketCannotTakeAtOnceFollowOnTheWriteEvent) {
  LoopbackClient& c = Enter();
  c.received.clear();
  SocketHandle s = host->Connections().Entries()[0].socket;
  // Past what the socket buffers hold, but within the send queue's bound.
  const std::vector<uint8_t> expected = SendUnread(wire, s, [&](uint32_t i) {
    // One frame is 60,010 bytes on the wire, and the loop goes on only while two more would fit,
    // so no send can cross the bound. The limit of 1000 ends the loop if the queue never fills.
    return i < 1000 && wire.QueuedBytes(s) + 2 * 60010 <= SendQueues::kMaxQueuedBytes;
  });
  ASSERT_GT(wire.QueuedBytes(s), 0u);
  ASSERT_TRUE(PumpUntil([&] { return c.received.size() >= expected.size(); }));
  EXPECT_TRUE(c.received == expected) << "every accepted frame arrives whole and in order";
  EXPECT_EQ(wire.QueuedBytes(s), 0u);
  EXPECT_EQ(host->Connections().Size(), 1u);
}

// Small frames to a client that reads nothing for a while, as sound events
// go to a client behind a lossy link: once the socket's buffers are full it
// refuses a frame before its first byte. Every frame still arrives, whole and
// in order, when the client reads again.
TEST_F(RoomHostTest, FramesTheSocketRefusesWholeAreNotLost) {
  LoopbackClient& c = Enter();
  c.received.clear();
  SocketHandle s = host->Connections().Entries()[0].socket;
  // Small buffers on both sides fill after a few of the 22-byte frames. All 2000 come to 44,000
  // bytes.
  const int small = 4096;
  setsockopt(static_cast<int>(s), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(c.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::vector<uint8_t> expected;
  uint32_t refusedWhole = 0;
  for (uint32_t i = 0; i < 2000; ++i) {
    // The first two bytes number the frame, low byte first: 1999 is sent as 0xCF, 0x07. That makes
    // each body different and its place in the order checkable.
    const std::vector<uint8_t> body = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0,
                                       1, 0, 0, 0, 2, 0, 0, 0};
    // Bytes already waiting mean that this frame has to queue behind them from its first byte,
    // which is the case under test.
    if (wire.QueuedBytes(s) != 0) ++refusedWhole;
    ASSERT_EQ(wire.SendFrame(s, CK_SOUND_EVENT, 12, body.data()), 0) << "frame " << i;
    const std::vector<uint8_t> frame = FrameBytes(1, CK_SOUND_EVENT, body);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  ASSERT_GT(refusedWhole, 0u) << "the socket's buffers never filled";
  ASSERT_TRUE(PumpUntil([&] { return c.received.size() >= expected.size(); }))
      << c.received.size() << " of " << expected.size() << ", " << wire.QueuedBytes(s) << " waiting";
  EXPECT_TRUE(c.received == expected);
  EXPECT_EQ(host->Connections().Size(), 1u);
}

// A client whose machine stops answers nothing: TCP's own probes end its
// connection within 30 s in every state, and data that waits unacknowledged
// as long ends it too.
TEST_F(RoomHostTest, EveryClientsSocketIsProbedWhenItGoesQuietAndHoldsLittleInTheSystem) {
  Connect();
  const int fd = static_cast<int>(host->Connections().Entries()[0].socket);
  auto option = [fd](int level, int name) {
    unsigned value = 0;
    socklen_t length = sizeof value;
    getsockopt(fd, level, name, &value, &length);
    return value;
  };
  EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1u);
  const unsigned idle = option(IPPROTO_TCP, TCP_KEEPIDLE), interval = option(IPPROTO_TCP, TCP_KEEPINTVL);
  const unsigned probes = option(IPPROTO_TCP, TCP_KEEPCNT);
  // With the host's settings this is 8 + 10 * 2 = 28 seconds.
  EXPECT_LE(idle + probes * interval, 30u);
  EXPECT_GE(idle + probes * interval, 20u) << "a short stall is no reason to drop a player";
  // Keep-alive probes cover an idle connection, while this timeout covers sent data that nobody
  // acknowledges. It is given in milliseconds and the probe times in seconds, hence 28 becomes
  // 28,000.
  EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), (idle + probes * interval) * 1000);
  // The system keeps little of a stalled client's game states: the host's
  // queue keeps the newest. (Linux reports twice what was set.)
  EXPECT_EQ(option(SOL_SOCKET, SO_SNDBUF), 2u * RoomHost::kSendBufferBytes);
}

TEST_F(RoomHostTest, AClientThatLetsMoreThanTheBoundWaitIsDroppedAsIfItHadLeft) {
  LoopbackClient& stuck = Enter();
  LoopbackClient& reading = Enter();
  SocketHandle s = host->Connections().Entries()[0].socket;
  // Sends until the wire refuses a frame; 1000 merely caps the loop.
  SendUnread(wire, s, [](uint32_t i) { return i < 1000; });
  // Passing the bound only marks the socket as broken. The entry and the player stay until
  // EndBrokenConnections runs, so a send in the middle of a walk over the table cannot change the
  // table.
  ASSERT_EQ(wire.BrokenSockets(), std::vector<SocketHandle>{s});
  EXPECT_LE(wire.QueuedBytes(s), SendQueues::kMaxQueuedBytes);
  // The next event of any room socket drops it, and the upkeep timer would.
  reading.Send(FrameBytes(2, CK_CHAT, {2, 0, 255, 3, 'a', 'b', 'c'}));
  ASSERT_TRUE(PumpUntil([&] { return host->Connections().Size() == 1; }));
  EXPECT_EQ(host->Connections().Entries()[0].playerId, 2);
  EXPECT_EQ(FindPlayer(world.players, 1), nullptr) << "in the room the player leaves";
  EXPECT_NE(FindPlayer(world.players, 2), nullptr);
  EXPECT_GE(shell.broadcasts, 1);
  // Ending the connection must also clear the wire's mark, or the same socket would be ended again
  // on the next event.
  EXPECT_TRUE(wire.BrokenSockets().empty());
  EXPECT_TRUE(PumpUntil([&] { return stuck.closedByPeer; }));
}

}  // namespace
}  // namespace bkm
