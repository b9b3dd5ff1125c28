// Two bkm-lobby processes on one PostgreSQL server of the test's own: a room
// registered on one is listed and entered on the other, with its password;
// a reservation made on one is answered when the host's lobby reports the
// room free; the counters are summed over both; room ids stay apart; and
// the rooms of a lobby that is killed leave the other's list once its lease
// lapses.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/lobby_process.h"
#include "lobby-server/testing/postgres_server.h"
#include "lobby-server/testing/test_server.h"

namespace bkm::lobby {
namespace {

using testing::LobbyPeer;
using testing::LobbyProcess;
using testing::PostgresServer;
using testing::RoomPort;

// Waits for `done` up to `limit`, looking again every 200 ms (each look may
// be a new connection, which the lobby limits per address).
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

// One lobby of the two, with its ports.
struct Lobby {
  Lobby(const std::string& database, uint16_t roomPort)
      : process({"--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db", database, "--room-port",
                 std::to_string(roomPort), "--cluster-lease-ms", "3000", "--cluster-renew-ms", "500"}) {
    port = process.ListeningPort();
    http = process.HttpPort();
    // Its log is read to the end, so that it never waits on a full pipe.
    drain = std::thread([this] {
      while (process.Line()) {
      }
    });
  }
  // A clean stop, which takes the lobby's rooms out of the database at once.
  ~Lobby() {
    if (process.Signal(SIGTERM) && !process.WaitFor(std::chrono::seconds(10))) process.Signal(SIGKILL);
    drain.join();
  }
  // The rooms of its web page's JSON, which has no rate limit to wait for.
  nlohmann::json Rooms() {
    httplib::Client web("127.0.0.1", http);
    const auto result = web.Get("/rooms.json");
    if (!result || result->status != 200) return nlohmann::json::array();
    return nlohmann::json::parse(result->body)["rooms"];
  }
  bool Lists(const std::string& name) {
    const nlohmann::json rooms = Rooms();
    return std::any_of(rooms.begin(), rooms.end(), [&](const nlohmann::json& r) { return r["name"] == name; });
  }
  std::string RoomState(const std::string& name) {
    const nlohmann::json rooms = Rooms();
    for (const nlohmann::json& room : rooms) {
      if (room["name"] == name) return room["state"];
    }
    return "";
  }

  LobbyProcess process;
  uint16_t port = 0;
  uint16_t http = 0;
  std::thread drain;
};

std::unique_ptr<LobbyPeer> Identified(uint16_t port, const char* name) {
  auto peer = std::make_unique<LobbyPeer>(port);
  EXPECT_TRUE(peer->Identify(name));
  return peer;
}

std::unique_ptr<LobbyPeer> Host(uint16_t port, const char* room, const char* password) {
  auto host = Identified(port, "host");
  host->Send(CK_LOBBY_REGISTER);
  std::optional<testing::Frame> verdict = host->NextOf(CK_LOBBY_REGISTER);
  uint32_t allowed = 0;
  EXPECT_TRUE(verdict && ReadLobbyVerdict(verdict->body, allowed) && allowed != 0) << "registered";
  RoomSetting s{};
  s.maxIn = 8;
  s.comm = 40;
  std::strcpy(s.name, room);
  std::strcpy(s.comment, "a room of the cluster");
  std::strcpy(s.password, password);
  Body body;
  BuildLobbyRoomSetting(body, s);
  host->Send(CK_LOBBY_ROOM_SETTING, body);
  BuildLobbyRoomState(body, 1, 1);
  host->Send(CK_LOBBY_ROOM_STATE, body);
  return host;
}

void ReportState(LobbyPeer& host, uint16_t players, uint32_t state) {
  Body body;
  BuildLobbyRoomState(body, players, state);
  host.Send(CK_LOBBY_ROOM_STATE, body);
}

std::optional<LobbyEntryAnswer> Enter(LobbyPeer& player, uint16_t room, const char* password) {
  Body body;
  BuildLobbyEntryRequest(body, room, password);
  player.Send(CK_LOBBY_ENTRY, body);
  std::optional<testing::Frame> f = player.NextOf(CK_LOBBY_ENTRY, 10000);
  LobbyEntryAnswer answer;
  if (!f || !ReadLobbyEntryAnswer(f->body, answer)) return std::nullopt;
  return answer;
}

// A list by a peer of its own, so that no list interval stands between two.
testing::LobbyPeer::Listing ListOn(uint16_t port) { return Identified(port, "looker")->RequestList(); }

std::optional<LobbyRoomEntry> Find(const testing::LobbyPeer::Listing& listing, const char* name) {
  for (const LobbyRoomEntry& e : listing.rooms) {
    if (std::strcmp(e.name, name) == 0) return e;
  }
  return std::nullopt;
}

class LobbyClusterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { postgres_ = new PostgresServer(); }
  static void TearDownTestSuite() {
    delete postgres_;
    postgres_ = nullptr;
  }
  void SetUp() override {
    if (!postgres_->Running()) GTEST_SKIP() << "no PostgreSQL server for the test: " << postgres_->Why();
  }

  static PostgresServer* postgres_;
  RoomPort roomPort_{true};
};

PostgresServer* LobbyClusterTest::postgres_ = nullptr;

TEST_F(LobbyClusterTest, APlayerOnEitherLobbyListsEntersAndReservesEveryRoom) {
  Lobby a(postgres_->Uri(), roomPort_.Port());
  Lobby b(postgres_->Uri(), roomPort_.Port());
  ASSERT_NE(a.port, 0) << a.process.Seen();
  ASSERT_NE(b.port, 0) << b.process.Seen();

  auto host = Host(a.port, "on lobby a", "pw");
  ASSERT_TRUE(WaitUntil([&] { return b.Lists("on lobby a"); })) << "the other lobby lists the room";
  const std::optional<LobbyRoomEntry> onA = Find(ListOn(a.port), "on lobby a");
  const std::optional<LobbyRoomEntry> onB = Find(ListOn(b.port), "on lobby a");
  ASSERT_TRUE(onA && onB);
  EXPECT_EQ(onB->roomId, onA->roomId) << "one id on every lobby";
  EXPECT_EQ(onB->hasPassword, 1u);
  EXPECT_STREQ(onB->creator, "host");
  EXPECT_STREQ(onB->comment, "a room of the cluster");

  auto player = Identified(b.port, "player");
  std::optional<LobbyEntryAnswer> answer = Enter(*player, onB->roomId, "wrong");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->allowed, 0u) << "a wrong password is refused on the other lobby too";
  answer = Enter(*player, onB->roomId, "pw");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->allowed, 1u);
  EXPECT_EQ(answer->hostAddress, testing::Loopback(1)) << "the host's address comes back";

  // In battle: the entry is reserved, counted on both lobbies, and answered
  // with the address once the host's lobby reports the room free again.
  ReportState(*host, 2, 3);
  ASSERT_TRUE(WaitUntil([&] { return b.RoomState("on lobby a") == "in battle"; }));
  answer = Enter(*player, onB->roomId, "pw");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->allowed, 1u);
  EXPECT_EQ(answer->hostAddress, 0u) << "reserved";
  EXPECT_TRUE(WaitUntil([&] {
    const std::optional<LobbyRoomEntry> e = Find(ListOn(a.port), "on lobby a");
    return e && e->reservations == 1;
  })) << "the host's lobby counts the reservation made on the other";
  ReportState(*host, 2, 4);
  std::optional<testing::Frame> admitted = player->NextOf(CK_LOBBY_ENTRY, 10000);
  LobbyEntryAnswer late;
  ASSERT_TRUE(admitted && ReadLobbyEntryAnswer(admitted->body, late));
  EXPECT_EQ(late.allowed, 1u);
  EXPECT_EQ(late.hostAddress, testing::Loopback(1));

  // Connections summed: the host and the player, and each list's own looker.
  EXPECT_TRUE(WaitUntil([&] {
    const testing::LobbyPeer::Listing onA = ListOn(a.port), onB = ListOn(b.port);
    return onA.ok && onB.ok && onA.counters.connections == 3 && onB.counters.connections == 3 &&
           onA.counters.rooms == 1 && onB.counters.rooms == 1 && onA.counters.today == onB.counters.today &&
           onA.counters.today >= 1;
  })) << "the counters are those of both lobbies";
}

TEST_F(LobbyClusterTest, TheRoomsOfAKilledLobbyLeaveTheOthersListWhenItsLeaseLapses) {
  Lobby a(postgres_->Uri(), roomPort_.Port());
  Lobby b(postgres_->Uri(), roomPort_.Port());
  ASSERT_NE(a.port, 0) << a.process.Seen();
  ASSERT_NE(b.port, 0) << b.process.Seen();
  auto hostA = Host(a.port, "dies with a", "");
  auto hostB = Host(b.port, "stays on b", "");
  ASSERT_TRUE(WaitUntil([&] { return b.Lists("dies with a") && a.Lists("stays on b"); }));
  const testing::LobbyPeer::Listing both = ListOn(b.port);
  const std::optional<LobbyRoomEntry> dies = Find(both, "dies with a"), stays = Find(both, "stays on b");
  ASSERT_TRUE(dies && stays);
  EXPECT_NE(dies->roomId, stays->roomId) << "ids stay apart across lobbies";

  ASSERT_TRUE(a.process.Signal(SIGKILL));
  const auto killed = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil([&] { return !b.Lists("dies with a"); }, std::chrono::seconds(30)))
      << "the dead lobby's room leaves the list";
  std::cout << "the room left the other lobby's list "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count()
            << " ms after its lobby was killed (lease 3000 ms)\n";
  EXPECT_TRUE(b.Lists("stays on b"));

  // A clean stop takes the lobby's rooms with it at once.
  ASSERT_TRUE(b.process.Signal(SIGTERM));
  EXPECT_EQ(b.process.WaitFor(std::chrono::seconds(5)), 0);
  Lobby c(postgres_->Uri(), roomPort_.Port());
  EXPECT_TRUE(ListOn(c.port).rooms.empty()) << "nothing is left of the stopped lobby";
}

}  // namespace
}  // namespace bkm::lobby
