// bkm-lobby attacked as anyone on the internet could, from a few loopback
// addresses (127.0.0.2, 127.0.0.3, ... stand for other machines): each test
// holds the attack and checks that honest peers from another address are
// still served, and what the lobby counted of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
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

// The limits a lobby runs with, on free loopback ports.
LobbyConfig RealLimits(uint16_t roomPort) {
  LobbyConfig c = TestServer::Config(roomPort);
  const LobbyConfig defaults;
  c.maxRoomsPerAddress = defaults.maxRoomsPerAddress;
  c.connectsPerSecond = defaults.connectsPerSecond;
  c.connectsBurst = defaults.connectsBurst;
  return c;
}

RoomSetting Setting(const char* name, const char* password, uint16_t maxIn = 8) {
  RoomSetting s{};
  s.maxIn = maxIn;
  s.comm = 40;
  std::strcpy(s.name, name);
  std::strcpy(s.password, password);
  return s;
}

// A host of 127.0.0.`from` that registers and sends its setting; nothing
// when the lobby refuses it.
std::unique_ptr<LobbyPeer> Host(uint16_t port, const RoomSetting& setting, int from = 1) {
  auto host = std::make_unique<LobbyPeer>(port, from);
  if (!host->Identify("host") || !host->Send(CK_LOBBY_REGISTER) || Verdict(*host) != 1u) return nullptr;
  Body body;
  BuildLobbyRoomSetting(body, setting);
  host->Send(CK_LOBBY_ROOM_SETTING, body);
  host->Send(CK_LOBBY_ROOM_STATE, StateBody(1, 1));
  return host;
}

std::unique_ptr<LobbyPeer> Player(uint16_t port, int from) {
  auto player = std::make_unique<LobbyPeer>(port, from);
  EXPECT_TRUE(player->Identify("player"));
  return player;
}

uint16_t OnlyRoom(LobbyPeer& peer) {
  auto listing = peer.RequestList();
  return listing.rooms.empty() ? 0 : listing.rooms[0].roomId;
}

uint64_t Count(TestServer& server, const char* what, const std::string& reason) {
  uint64_t n = 0;
  server.OnServerThread([&](LobbyServer& s) {
    const LobbyMetrics& m = s.Metrics();
    const auto& map = std::string(what) == "registrations" ? m.registrations
                      : std::string(what) == "entries"     ? m.entries
                                                           : m.connectionsRefused;
    auto it = map.find(reason);
    n = it == map.end() ? 0 : it->second;
  });
  return n;
}

// A raw HTTP exchange from 127.0.0.`from`: everything the server sent until
// it closed, or until `timeoutMs`.
std::string Http(uint16_t port, const std::string& request, int from = 1, int timeoutMs = 5000) {
  LobbyPeer socket(port, from);
  if (!socket.Connected() || !socket.SendBytes(std::vector<uint8_t>(request.begin(), request.end()))) return "";
  std::string response;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{socket.Fd(), POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[65536];
    const ssize_t n = recv(socket.Fd(), chunk, sizeof chunk, 0);
    if (n <= 0) break;
    response.append(chunk, static_cast<size_t>(n));
  }
  return response;
}

class AttackTest : public ::testing::Test {
 protected:
  RoomPort roomPort{true};
};

// 1. Thousands of ranges in one small request get one whole answer.
TEST_F(AttackTest, AManyRangeRequestGetsOneWholeAnswer) {
  TestServer server(RealLimits(roomPort.Port()), TempDatabase("ranges"));
  ASSERT_TRUE(server.Bound());
  auto host = Host(server.Port(), Setting("ranged", ""));
  ASSERT_TRUE(host);
  const std::string whole = Http(server.HttpPort(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_NE(whole.find("200 OK"), std::string::npos) << whole;
  // 6 KB of ranges, each the page's last byte.
  std::string ranges = "bytes=-1";
  for (int i = 1; i < 2000; ++i) ranges += ",-1";
  for (const char* path : {"/", "/rooms.json"}) {
    const std::string answer =
        Http(server.HttpPort(), std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nRange: " + ranges + "\r\n\r\n");
    EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << path;
    EXPECT_EQ(answer.find("multipart/byteranges"), std::string::npos) << path;
    EXPECT_LT(answer.size(), whole.size() + 4096) << path << ": no larger than the whole page";
  }
}

// 2 and 5. Readers that read nothing share one encoded list; the server's
// queues stay within its budget and an honest player is served.
TEST_F(AttackTest, NonReadingPeersShareOneEncodedList) {
  LobbyConfig config = RealLimits(roomPort.Port());
  config.maxRoomsPerAddress = 100;
  config.maxConnectionsPerAddress = 200;
  config.connectsBurst = 200;
  config.maxQueuedBytesTotal = 4 << 20;
  TestServer server(config, TempDatabase("sharing"));
  ASSERT_TRUE(server.Bound());
  std::vector<std::unique_ptr<LobbyPeer>> hosts;
  for (int i = 0; i < 100; ++i) {
    hosts.push_back(Host(server.Port(), Setting(("room " + std::to_string(i)).c_str(), "")));
    ASSERT_TRUE(hosts.back()) << i;
  }
  auto honest = Player(server.Port(), 3);
  ASSERT_EQ(honest->RequestList().rooms.size(), 100u) << "every setting is in the list";
  uint64_t encodedBefore = 0;
  server.OnServerThread([&](LobbyServer& s) { encodedBefore = s.Metrics().listsEncoded; });

  // 150 peers that ask for the list of 100 rooms and never read it: 9 MB as
  // copies, one list shared.
  std::vector<std::unique_ptr<LobbyPeer>> idle;
  for (int i = 0; i < 150; ++i) {
    idle.push_back(Player(server.Port(), 2));
    idle.back()->Send(CK_LOBBY_ROOM_LIST);
  }
  // The last one's list is queued once its counters frame follows it.
  ASSERT_TRUE(honest->RequestList().ok);
  size_t queued = 0;
  uint64_t encoded = 0, served = 0;
  server.OnServerThread([&](LobbyServer& s) {
    queued = s.QueuedBytes();
    encoded = s.Metrics().listsEncoded;
    served = s.Metrics().listsServed;
  });
  EXPECT_GE(served, 152u);
  EXPECT_EQ(encoded, encodedBefore) << "nothing changed: the list is not encoded again";
  EXPECT_LT(queued, 1u << 20) << "one list of 60 KB queued for 150 peers, not 150 copies";
  EXPECT_FALSE(idle.front()->ClosedWithin(50)) << "within its own bound, a slow reader stays";

  // Settings and states in a burst are encoded at most once a rebuild interval.
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 3; ++round) {
    for (auto& host : hosts) host->Send(CK_LOBBY_ROOM_STATE, StateBody(static_cast<uint16_t>(round + 2), 1));
  }
  ASSERT_EQ(honest->RequestList().rooms.at(99).players, 4) << "the list shows the last state";
  const auto elapsed = std::chrono::steady_clock::now() - start;
  server.OnServerThread([&](LobbyServer& s) { encoded = s.Metrics().listsEncoded - encodedBefore; });
  const auto intervals = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / config.listRebuildMs;
  EXPECT_LE(encoded, static_cast<uint64_t>(intervals) + 2) << "300 state frames";
}

// 3. A guesser of entry passwords is stopped per address and room; an honest
// player from another address gets in; reconnecting is limited too.
TEST_F(AttackTest, EntryPasswordGuessingIsLimitedPerAddressAndRoom) {
  LobbyConfig config = RealLimits(roomPort.Port());
  config.maxConnectionsPerAddress = 100;
  TestServer server(config, TempDatabase("guess"));
  ASSERT_TRUE(server.Bound());
  auto host = Host(server.Port(), Setting("locked", "4913"));
  ASSERT_TRUE(host);
  auto guesser = Player(server.Port(), 2);
  const uint16_t room = OnlyRoom(*guesser);
  ASSERT_NE(room, 0);
  int refused = 0;
  for (int guess = 0; guess < 12; ++guess) {
    // The right password among the guesses, after the limit.
    const std::string password = guess == 8 ? "4913" : std::to_string(1000 + guess);
    guesser->Send(CK_LOBBY_ENTRY, EntryBody(room, password.c_str()));
    auto answer = EntryAnswer(*guesser);
    ASSERT_TRUE(answer) << guess;
    refused += answer->allowed == 0 ? 1 : 0;
  }
  EXPECT_EQ(refused, 12) << "after 5 wrong tries even the right one is refused, unchecked";
  EXPECT_EQ(Count(server, "entries", "wrong password"), 5u);
  EXPECT_EQ(Count(server, "entries", "too many wrong passwords"), 7u);

  auto honest = Player(server.Port(), 3);
  honest->Send(CK_LOBBY_ENTRY, EntryBody(room, "4913"));
  auto answer = EntryAnswer(*honest);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->allowed, 1u) << "another address is never locked out";

  // Reconnecting to guess again: 20 connections at once, then 10 a second.
  int greeted = 0;
  std::vector<std::unique_ptr<LobbyPeer>> again;
  for (int i = 0; i < 40; ++i) {
    again.push_back(std::make_unique<LobbyPeer>(server.Port(), 4));
    greeted += again.back()->Next(2000) ? 1 : 0;
  }
  EXPECT_GE(greeted, 20);
  EXPECT_LT(greeted, 40);
  EXPECT_GT(Count(server, "connections", "connect rate"), 0u);
  EXPECT_TRUE(Player(server.Port(), 5)->RequestList().ok) << "another address connects";
}

// 4. One room per address; a full lobby's refusal has its own reason.
TEST(AttackRooms, RoomsCannotBeSquattedFromOneAddress) {
  RoomPort first(true);
  RoomPort second(true, 2, first.Port());
  RoomPort third(true, 3, first.Port());
  LobbyConfig config = RealLimits(first.Port());
  config.maxRooms = 2;
  TestServer server(config, TempDatabase("squat"));
  ASSERT_TRUE(server.Bound());
  auto a = Host(server.Port(), Setting("a", ""), 1);
  ASSERT_TRUE(a);
  EXPECT_FALSE(Host(server.Port(), Setting("a again", ""), 1)) << "one room per address";
  auto b = Host(server.Port(), Setting("b", ""), 2);
  ASSERT_TRUE(b);
  EXPECT_FALSE(Host(server.Port(), Setting("c", ""), 3)) << "the lobby is full";
  EXPECT_EQ(Count(server, "registrations", "address has a room"), 1u);
  EXPECT_EQ(Count(server, "registrations", "lobby full"), 1u);
  EXPECT_EQ(Count(server, "registrations", "unreachable"), 0u) << "no refusal blames port 4913 wrongly";
  const std::string log = server.Log();
  EXPECT_NE(log.find("register refused"), std::string::npos);
  EXPECT_NE(log.find("the lobby is full (2 rooms)"), std::string::npos) << log;
  a.reset();
  EXPECT_TRUE(Host(server.Port(), Setting("c", ""), 3)) << "a room freed by its host is free for another";
}

// A port that takes no connection: its accept queue full, further connects
// hang as they do towards a machine that drops them.
class StalledPort {
 public:
  StalledPort(int at, uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = testing::Loopback(at);
    in.sin_port = htons(port);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0 && listen(fd_, 0) == 0;
    for (int i = 0; i < 4; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(c, reinterpret_cast<sockaddr*>(&in), sizeof in);
      fillers_.push_back(c);
    }
  }
  ~StalledPort() {
    for (int c : fillers_) close(c);
    close(fd_);
  }
  bool Bound() const { return bound_; }

 private:
  int fd_ = -1;
  bool bound_ = false;
  std::vector<int> fillers_;
};

// 6. Addresses whose room port hangs hold one connect back each, not all.
TEST(AttackProbes, HangingRoomPortsHoldOneConnectBackPerAddress) {
  // The hanging ports take the honest port's number on four other addresses,
  // where another test's socket may hold it: another number is tried then.
  std::unique_ptr<RoomPort> honest;
  std::vector<std::unique_ptr<StalledPort>> stalled;
  for (int attempt = 0; attempt < 20 && stalled.size() < 4; ++attempt) {
    stalled.clear();
    honest = std::make_unique<RoomPort>(true);
    for (int at = 2; at <= 5; ++at) {
      stalled.push_back(std::make_unique<StalledPort>(at, honest->Port()));
      if (!stalled.back()->Bound()) {
        stalled.clear();
        break;
      }
    }
  }
  ASSERT_EQ(stalled.size(), 4u) << "no port number was free on all five addresses";
  RoomPort& honestPort = *honest;
  LobbyConfig config = RealLimits(honestPort.Port());
  config.probeTimeoutMs = 3000;
  config.maxConcurrentProbes = 16;
  TestServer server(config, TempDatabase("probes"));
  ASSERT_TRUE(server.Bound());
  std::vector<std::unique_ptr<LobbyPeer>> attackers;
  for (int at = 2; at <= 5; ++at) {
    for (int i = 0; i < 16; ++i) {
      attackers.push_back(Player(server.Port(), at));
      attackers.back()->Send(CK_LOBBY_REGISTER);
    }
  }
  int refusedAtOnce = 0;
  for (size_t i = 0; i < attackers.size(); ++i) {
    if (i % 16 != 0) refusedAtOnce += Verdict(*attackers[i], 1000) == 0u ? 1 : 0;
  }
  EXPECT_EQ(refusedAtOnce, 60) << "one connect back per address; the others are refused at once";
  for (int honest = 0; honest < 5; ++honest) {
    const auto start = std::chrono::steady_clock::now();
    auto host = Host(server.Port(), Setting("honest", ""), 1);
    EXPECT_TRUE(host) << honest;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << "not after a timeout";
  }
  EXPECT_EQ(Count(server, "registrations", "address being checked"), 60u);
}

// 7. Slow headers hold a connection until the request's deadline, never the
// web side: an honest GET from another address is answered meanwhile.
TEST_F(AttackTest, SlowHeadersDoNotStopTheWebPage) {
  LobbyConfig config = RealLimits(roomPort.Port());
  config.httpRequestTimeoutMs = 1500;
  TestServer server(config, TempDatabase("slow"));
  ASSERT_TRUE(server.Bound());
  std::vector<std::unique_ptr<LobbyPeer>> slow;
  for (int at = 2; at <= 6; ++at) {
    for (int i = 0; i < 10; ++i) {
      slow.push_back(std::make_unique<LobbyPeer>(server.HttpPort(), at));
      slow.back()->SendBytes({'G'});
    }
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (auto& s : slow) s->SendBytes({'E'});
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (int i = 0; i < 10; ++i) {
    const std::string answer = Http(server.HttpPort(), "GET /rooms.json HTTP/1.1\r\nHost: x\r\n\r\n", 1, 3000);
    EXPECT_NE(answer.find("200 OK"), std::string::npos) << i;
  }
  int closed = 0;
  for (auto& s : slow) closed += s->ClosedWithin(5000) ? 1 : 0;
  stop = true;
  trickle.join();
  EXPECT_EQ(closed, 50) << "every slow request ends at its deadline, or at once beyond 8 per address";
}

// 11 and 12. Requests sent before the name are taken once it comes; peer
// texts (a web request's method, a name) reach the log escaped.
TEST_F(AttackTest, EarlyRequestsAreAnsweredAndPeerTextIsEscapedInTheLog) {
  TestServer server(RealLimits(roomPort.Port()), TempDatabase("early"));
  ASSERT_TRUE(server.Bound());
  auto host = Host(server.Port(), Setting("open", ""));
  ASSERT_TRUE(host);
  const uint16_t room = OnlyRoom(*Player(server.Port(), 2));
  LobbyPeer early(server.Port(), 3);
  ASSERT_TRUE(early.Next());  // the version
  ASSERT_TRUE(early.Send(CK_LOBBY_ROOM_LIST));
  ASSERT_TRUE(early.Send(CK_LOBBY_ENTRY, EntryBody(room, "")));
  Body name;
  BuildSendName(name, "early\x1b[31m\n", "");
  ASSERT_TRUE(early.Send(CK_SEND_NAME, name));
  auto entry = early.NextOf(CK_LOBBY_ROOM_LIST);
  ASSERT_TRUE(entry) << "the list asked for before the name";
  auto answer = EntryAnswer(early);
  ASSERT_TRUE(answer) << "the entry asked for before the name";
  EXPECT_EQ(answer->allowed, 1u);

  Http(server.HttpPort(), "G\x1b]0;owned\x07\nET / HTTP/1.1\r\n\r\n");
  const std::string log = server.Log();
  for (const char c : log) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (b >= 0x20 && b < 0x7F)) << "byte " << int{b} << " in the log";
    if (c != '\n' && (b < 0x20 || b >= 0x7F)) break;
  }
  EXPECT_NE(log.find("early\\x1B[31m"), std::string::npos) << log;
  EXPECT_EQ(log.find("http "), std::string::npos) << "web requests are not logged one by one";
}

// 13. Reservations are admitted only into free seats.
TEST_F(AttackTest, ReservationsAreAdmittedOnlyIntoFreeSeats) {
  TestServer server(RealLimits(roomPort.Port()), TempDatabase("seats"));
  ASSERT_TRUE(server.Bound());
  auto host = Host(server.Port(), Setting("two seats", "", 2));
  ASSERT_TRUE(host);
  host->Send(CK_LOBBY_ROOM_STATE, StateBody(1, 3));  // in battle, one seat free
  const uint16_t room = OnlyRoom(*Player(server.Port(), 2));
  std::vector<std::unique_ptr<LobbyPeer>> waiting;
  int reserved = 0;
  for (int i = 0; i < 12; ++i) {
    waiting.push_back(Player(server.Port(), 10 + i));
    waiting.back()->Send(CK_LOBBY_ENTRY, EntryBody(room, ""));
    auto answer = EntryAnswer(*waiting.back());
    ASSERT_TRUE(answer);
    reserved += answer->allowed == 1 && answer->hostAddress == 0 ? 1 : 0;
  }
  EXPECT_EQ(reserved, 1) << "one seat, one reservation";
  host->Send(CK_LOBBY_ROOM_STATE, StateBody(1, 4));  // the result screen
  auto admitted = EntryAnswer(*waiting[0]);
  ASSERT_TRUE(admitted);
  EXPECT_EQ(admitted->hostAddress, testing::Loopback(1));
  for (size_t i = 1; i < waiting.size(); ++i) EXPECT_FALSE(waiting[i]->NextOf(CK_LOBBY_ENTRY, 50)) << i;
  EXPECT_EQ(Count(server, "entries", "admitted"), 1u);
}

}  // namespace
}  // namespace bkm::lobby
