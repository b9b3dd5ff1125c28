// bkm-lobby against game-side protocol peers over loopback: registration with
// the connect back, the room list, entries with passwords and reservations,
// the counters across a restart, many peers at once, and bad peers.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/temp_database.h"
#include "lobby-server/testing/test_server.h"

namespace bkm::lobby {
namespace {

using testing::LobbyPeer;
using testing::RoomPort;
using testing::EntryAnswer;
using testing::EntryBody;
using testing::StateBody;
using testing::TempDatabase;
using testing::TestServer;
using testing::Verdict;

// The texts are copied unchecked, so they must fit their fields with the terminator. The
// management password is the same for every room, which lets a test search the list for it.
RoomSetting Setting(const char* name, const char* password, uint16_t maxIn = 8) {
  RoomSetting s{};
  s.maxIn = maxIn;
  s.comm = 40;
  std::strcpy(s.name, name);
  std::strcpy(s.comment, "comment of the room");
  std::strcpy(s.password, password);
  std::strcpy(s.mngPassword, "management");
  return s;
}

// A host as the game is one: name, list, registration, then its setting and state.
std::unique_ptr<LobbyPeer> RegisteredHost(uint16_t port, const RoomSetting& setting, int from = 1) {
  // The verdict is awaited before the setting is sent, because the setting of a host that was not
  // accepted is not listed. The room lasts only as long as this connection, so the caller must
  // keep the returned peer.
  auto host = std::make_unique<LobbyPeer>(port, from);
  EXPECT_TRUE(host->Identify("host"));
  EXPECT_TRUE(host->RequestList().ok);
  host->Send(CK_LOBBY_REGISTER);
  EXPECT_EQ(Verdict(*host), 1u);
  Body body;
  BuildLobbyRoomSetting(body, setting);
  host->Send(CK_LOBBY_ROOM_SETTING, body);
  host->Send(CK_LOBBY_ROOM_STATE, StateBody(1, 1));
  return host;
}

// Returns a peer that has said its name and nothing more. Used as a temporary, it disconnects at
// the end of the statement.
std::unique_ptr<LobbyPeer> Player(uint16_t port, const char* name = "player", int from = 1) {
  auto player = std::make_unique<LobbyPeer>(port, from);
  EXPECT_TRUE(player->Identify(name));
  return player;
}

// Searches the raw bytes, so it also finds text lying behind a string's terminator, where reading
// the fields as strings would miss it.
bool Contains(const std::vector<uint8_t>& bytes, const char* text) {
  return std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text)) != bytes.end();
}

class LobbyServerTest : public ::testing::Test {
 protected:
  // Declared before the server, whose configuration needs its port number, and therefore also
  // destroyed after it.
  RoomPort roomPort{true};
  std::unique_ptr<TestServer> server =
      std::make_unique<TestServer>(TestServer::Config(roomPort.Port()), TempDatabase("lobby"));
  uint16_t Port() const { return server->Port(); }
};

// Four connections take part: two hosts and the two players early and player. That gives the 4
// connections and 2 lobby players expected in the counters.
TEST_F(LobbyServerTest, AReachableHostsRoomIsListedWithoutItsPasswords) {
  ASSERT_TRUE(server->Bound());
  auto early = Player(Port(), "early");
  auto empty = early->RequestList();
  ASSERT_TRUE(empty.ok);
  EXPECT_TRUE(empty.rooms.empty()) << "an empty list is one entry with room id 0xFFFF";

  auto host = RegisteredHost(Port(), Setting("first", "secret"));
  auto second = RegisteredHost(Port(), Setting("second", ""));
  auto player = Player(Port());
  std::vector<uint8_t> everything;
  // Sent by hand instead of through RequestList, so that the raw bodies of all three frames, two
  // entries and the counters, can be searched for passwords afterwards.
  ASSERT_TRUE(player->Send(CK_LOBBY_ROOM_LIST));
  for (int i = 0; i < 3; ++i) {
    auto f = player->Next();
    ASSERT_TRUE(f);
    everything.insert(everything.end(), f->body.begin(), f->body.end());
    if (i < 2) {
      LobbyRoomEntry e;
      ASSERT_TRUE(ReadLobbyRoomEntry(f->body, e));
      // Comparing the two conditions checks both directions: the first entry must have sequence 0
      // and the second must not.
      EXPECT_EQ(e.sequence == 0, i == 0) << "sequence 0 on the first entry only";
      EXPECT_STREQ(e.name, i == 0 ? "first" : "second") << "in the order of registration";
      EXPECT_STREQ(e.creator, "host");
      EXPECT_STREQ(e.comment, "comment of the room");
      EXPECT_EQ(e.hasPassword, i == 0 ? 1u : 0u);
      EXPECT_EQ(e.maxPlayers, 8);
      EXPECT_EQ(e.players, 1);
      EXPECT_EQ(e.state, kLobbyBeforeBattle);
    } else {
      LobbyCounters c;
      ASSERT_TRUE(ReadLobbyCounters(f->body, c));
      EXPECT_EQ(c.rooms, 2);
      EXPECT_EQ(c.connections, 4);
      EXPECT_EQ(c.lobbyPlayers, 2) << "the hosts are in their rooms";
      EXPECT_EQ(c.today, 1u) << "four connections of one address are one visitor";
    }
  }
  EXPECT_FALSE(Contains(everything, "secret"));
  EXPECT_FALSE(Contains(everything, "management"));

  host->Close();
  auto after = player->RequestList();
  ASSERT_EQ(after.rooms.size(), 1u) << "a room vanishes with its host's connection";
  EXPECT_STREQ(after.rooms[0].name, "second");
}

TEST(LobbyServerRefusal, ARegistrationIsRefusedWhenTheHostsPortIsClosed) {
  RoomPort closed(false);
  TestServer server(TestServer::Config(closed.Port()), TempDatabase("refused"));
  ASSERT_TRUE(server.Bound());
  LobbyPeer host(server.Port());
  ASSERT_TRUE(host.Identify("host"));
  host.Send(CK_LOBBY_REGISTER);
  EXPECT_EQ(Verdict(host), 0u);
  Body body;
  BuildLobbyRoomSetting(body, Setting("unlisted", ""));
  // The list request follows on the same connection, behind this setting, so an empty list shows
  // the setting was passed over and not merely late.
  host.Send(CK_LOBBY_ROOM_SETTING, body);
  EXPECT_TRUE(host.RequestList().rooms.empty()) << "the setting of a refused room is not listed";
  EXPECT_FALSE(host.ClosedWithin(100)) << "the connection stays open";
}

TEST_F(LobbyServerTest, PasswordsAreCheckedByTheLobby) {
  auto host = RegisteredHost(Port(), Setting("locked", "secret"));
  auto player = Player(Port());
  const uint16_t room = player->RequestList().rooms.at(0).roomId;
  // The right password comes last, after three wrong ones for the same room, which stays below the
  // default limit of five and so must still be let in. "secretX" checks that a matching beginning
  // is not enough, and room + 1 names a room that does not exist.
  const struct {
    uint16_t room;
    const char* password;
    uint32_t allowed;
  } cases[] = {{room, "wrong", 0}, {room, "", 0}, {room, "secretX", 0}, {static_cast<uint16_t>(room + 1), "secret", 0},
               {room, "secret", 1}};
  for (const auto& c : cases) {
    player->Send(CK_LOBBY_ENTRY, EntryBody(c.room, c.password));
    auto answer = EntryAnswer(*player);
    ASSERT_TRUE(answer) << c.password;
    EXPECT_EQ(answer->allowed, c.allowed) << c.password;
    // The host's address must not reach a player who was refused.
    EXPECT_EQ(answer->hostAddress, c.allowed ? testing::Loopback(1) : 0u) << c.password;
  }
}

TEST_F(LobbyServerTest, AnEntryDuringABattleIsReservedAndAdmittedAfterIt) {
  auto host = RegisteredHost(Port(), Setting("busy", "pw"));
  // The second number is the room's state. An entry made in state 3 is reserved, not admitted.
  host->Send(CK_LOBBY_ROOM_STATE, StateBody(2, 3));  // running
  auto player = Player(Port());
  const uint16_t room = player->RequestList().rooms.at(0).roomId;
  player->Send(CK_LOBBY_ENTRY, EntryBody(room, "pw"));
  auto reserved = EntryAnswer(*player);
  ASSERT_TRUE(reserved);
  EXPECT_EQ(reserved->allowed, 1u);
  // Allowed with address 0 is how a reservation is told apart from an admission.
  EXPECT_EQ(reserved->hostAddress, 0u);
  auto listing = Player(Port(), "watcher")->RequestList();
  ASSERT_EQ(listing.rooms.size(), 1u);
  EXPECT_EQ(listing.rooms[0].reservations, 1);
  EXPECT_EQ(listing.rooms[0].state, kLobbyInBattle);

  host->Send(CK_LOBBY_ROOM_STATE, StateBody(2, 4));  // the result screen
  // The player sends nothing more: this second answer comes on its own once the room's state
  // allows entries.
  auto admitted = EntryAnswer(*player);
  ASSERT_TRUE(admitted);
  EXPECT_EQ(admitted->allowed, 1u);
  EXPECT_EQ(admitted->hostAddress, testing::Loopback(1));

  // A reservation for a room whose host goes away ends in a refusal.
  host->Send(CK_LOBBY_ROOM_STATE, StateBody(2, 2));  // a count down
  // A count down reserves just as a battle does. The password is right, so the refusal at the end
  // can only come from the host leaving.
  auto late = Player(Port(), "late");
  late->Send(CK_LOBBY_ENTRY, EntryBody(room, "pw"));
  ASSERT_EQ(EntryAnswer(*late)->hostAddress, 0u);
  host->Close();
  auto refused = EntryAnswer(*late);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->allowed, 0u);
}

TEST(LobbyServerRestart, TheVisitorCountersSurviveARestart) {
  RoomPort roomPort(true);
  const std::string database = TempDatabase("restart");
  {
    // The inner block ends the first server before the second one opens the same database.
    TestServer first(TestServer::Config(roomPort.Port()), database);
    ASSERT_TRUE(first.Bound());
    // Three source addresses make three visitors. Each player is a temporary and is gone again
    // before the next one connects.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Player(first.Port(), "p", i + 1)->RequestList().ok);
  }
  TestServer second(TestServer::Config(roomPort.Port()), database);
  ASSERT_TRUE(second.Bound());
  // Address 1 was counted before the restart and must not count again. Address 4 below is new, so
  // the total is 3 + 1 = 4, for the day, the month and the year alike.
  auto again = Player(second.Port(), "again", 1);
  ASSERT_TRUE(again->RequestList().ok) << "seen today already";
  const auto listing = Player(second.Port(), "p", 4)->RequestList();
  ASSERT_TRUE(listing.ok);
  EXPECT_EQ(listing.counters.today, 4u);
  EXPECT_EQ(listing.counters.thisMonth, 4u);
  EXPECT_EQ(listing.counters.thisYear, 4u);
  // These two count the present and start afresh: only again and the player asking for the list
  // are connected, and neither has a room.
  EXPECT_EQ(listing.counters.connections, 2);
  EXPECT_EQ(listing.counters.lobbyPlayers, 2);
}

TEST(LobbyServerLoad, AThousandPlayersAskForTheListAtOnce) {
  // A thousand client sockets come close to a usual soft limit of 1,024 descriptors before
  // anything else is opened.
  testing::RaiseOpenFileLimit();
  RoomPort roomPort(true);
  LobbyConfig config = TestServer::Config(roomPort.Port());
  // All the players connect from one address, far beyond the default of 16 connections for each.
  config.maxConnectionsPerAddress = 2000;
  TestServer server(config, TempDatabase("thousand"));
  ASSERT_TRUE(server.Bound());
  auto host = RegisteredHost(server.Port(), Setting("busy room", ""));

  constexpr int kPlayers = 1000;
  std::vector<std::unique_ptr<LobbyPeer>> players;
  for (int i = 0; i < kPlayers; ++i) {
    players.push_back(std::make_unique<LobbyPeer>(server.Port()));
    ASSERT_TRUE(players.back()->Connected()) << i;
  }
  // Every player says its name and asks before any answer is read.
  for (auto& p : players) {
    ASSERT_TRUE(p->Identify("p"));
    ASSERT_TRUE(p->Send(CK_LOBBY_ROOM_LIST));
  }
  int answered = 0;
  for (auto& p : players) {
    // The list holds one room, so a full answer is one entry followed by the counters. Reading
    // them in this order relies on the counters coming last.
    auto entry = p->NextOf(CK_LOBBY_ROOM_LIST, 10000);
    auto counters = p->NextOf(CK_LOBBY_COUNTERS, 10000);
    LobbyRoomEntry e;
    if (entry && counters && ReadLobbyRoomEntry(entry->body, e) && std::strcmp(e.name, "busy room") == 0) ++answered;
  }
  EXPECT_EQ(answered, kPlayers);
}

// Honest peers from 127.0.0.1 while 127.0.0.2 holds half-open connections
// and 127.0.0.3 sends garbage.
TEST(LobbyServerAbuse, GarbageAndHalfOpenConnectionsDoNotStarveHonestPeers) {
  RoomPort roomPort(true);
  LobbyConfig config = TestServer::Config(roomPort.Port());
  // Small limits make the outcome countable: of the 100 half-open connections 8 are let in and 92
  // turned away, and those 8 run into the name timeout after one second.
  config.maxConnectionsPerAddress = 8;
  config.handshakeTimeoutMs = 1000;
  TestServer server(config, TempDatabase("abuse"));
  ASSERT_TRUE(server.Bound());

  std::vector<std::unique_ptr<LobbyPeer>> halfOpen;
  for (int i = 0; i < 100; ++i) halfOpen.push_back(std::make_unique<LobbyPeer>(server.Port(), 2));

  std::atomic<bool> stop{false};
  std::atomic<int> garbageClosed{0};
  std::thread garbage([&] {
    uint32_t seed = 1;
    while (!stop) {
      LobbyPeer bad(server.Port(), 3);
      std::vector<uint8_t> noise(512);
      // The assignment inside the cast moves the generator on and its low byte becomes the noise;
      // from seed 1 the first byte is 0xA6. The seed lives outside the loop, so each connection
      // sends different bytes, yet every run repeats the same sequence.
      for (auto& b : noise) b = static_cast<uint8_t>(seed = seed * 1103515245u + 12345u);
      bad.SendBytes(noise);
      // Noise that reads as the start of a long frame is closed only at the
      // name timeout: the bound is generous for a loaded machine.
      if (bad.ClosedWithin(10000)) ++garbageClosed;
    }
  });

  int served = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    // Each honest player disconnects before the next arrives, so they never come near the limit of
    // 8 themselves.
    auto honest = Player(server.Port());
    if (honest->RequestList().ok) ++served;
  }
  // Taken before the join, which may wait up to ten seconds for the last noisy connection and
  // would spoil the measurement.
  const auto took = std::chrono::steady_clock::now() - start;
  stop = true;
  garbage.join();
  EXPECT_EQ(served, 20);
  EXPECT_LT(took, std::chrono::seconds(5)) << "honest peers are not kept waiting behind the bad ones";
  EXPECT_GT(garbageClosed.load(), 0);

  // Beyond the limit of its address a connection is closed at once; the
  // ones let in are closed when they say no name in time.
  int closedAtOnce = 0;
  for (size_t i = 8; i < halfOpen.size(); ++i) closedAtOnce += halfOpen[i]->ClosedWithin(500) ? 1 : 0;
  EXPECT_EQ(closedAtOnce, 92);
  // Three seconds leave ample room for the one second name timeout.
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(halfOpen[i]->ClosedWithin(3000)) << i;
}

TEST_F(LobbyServerTest, PeersThatBreakTheProtocolAreClosed) {
  // Builds a well-formed frame, so that each case below breaks only the rule it is named for.
  auto frame = [](uint16_t kind, const Body& body) {
    std::vector<uint8_t> f(kFrameOverhead + body.size());
    BuildFrame(f.data(), 0, kind, static_cast<uint16_t>(body.size()), body.data());
    return f;
  };
  std::vector<uint8_t> badChecksum = frame(CK_LOBBY_ROOM_LIST, {});
  badChecksum.back() ^= 1;
  // Only the header is sent. The close must follow from the announced length alone: waiting for
  // the rest would last until the frame timeout, by default 10 seconds, while the test allows 2.
  std::vector<uint8_t> tooLong = {0, 0, CK_LOBBY_ROOM_LIST, 0, 0x00, 0x10};  // 4,096 bytes announced
  const struct {
    const char* what;
    bool identify;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a room setting before the name", false, frame(CK_LOBBY_ROOM_SETTING, Body(sizeof(RoomSetting)))},
      {"a bad checksum", true, badChecksum},
      {"a frame too long", true, tooLong},
      {"a kind the game never sends", true, frame(CK_GAME_STATE, {})},
      {"an acknowledgement", true, frame(CK_LOBBY_ROOM_LIST | kAcknowledgementFlag, {})},
      {"a list request with a body", true, frame(CK_LOBBY_ROOM_LIST, {1})},
      {"a second name", true, [&] {
         Body name;
         BuildSendName(name, "again", "");
         return frame(CK_SEND_NAME, name);
       }()},
  };
  for (const auto& c : cases) {
    LobbyPeer peer(Port());
    if (c.identify) {
      ASSERT_TRUE(peer.Identify("p")) << c.what;
    } else {
      // Without a name sent, the peer first reads the frame the server opens with. This shows the
      // connection was accepted, so the close that follows is due to the bytes sent.
      ASSERT_TRUE(peer.Next()) << c.what;
    }
    peer.SendBytes(c.bytes);
    EXPECT_TRUE(peer.ClosedWithin(2000)) << c.what;
  }
  // A flood of frames is cut off by the rate limit.
  LobbyPeer flood(Port());
  ASSERT_TRUE(flood.Identify("flood"));
  std::vector<uint8_t> many;
  // A hundred frames in one write exceed the default burst of 40, and at 10 more a second the
  // allowance cannot catch up.
  for (int i = 0; i < 100; ++i) {
    const auto f = frame(CK_LOBBY_ROOM_STATE, StateBody(1, 1));
    many.insert(many.end(), f.begin(), f.end());
  }
  flood.SendBytes(many);
  EXPECT_TRUE(flood.ClosedWithin(2000));
}

}  // namespace
}  // namespace bkm::lobby
