// The bkm-lobby program as an operator runs it: --help, and SIGTERM ending it
// within a second with every connection closed (a registered room's host
// sees its lobby connection end) and the counters in the database.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "lobby-server/sqlite_visitor_store.h"
#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/lobby_process.h"
#include "lobby-server/testing/test_server.h"

namespace bkm::lobby {
namespace {

using testing::LobbyPeer;
using testing::LobbyProcess;
using testing::RoomPort;

TEST(LobbyProcess, HelpListsTheOptionsAndStartsNothing) {
  LobbyProcess lobby({"--help"});
  std::string text;
  while (std::optional<std::string> line = lobby.Line()) text += *line;
  EXPECT_EQ(lobby.WaitFor(std::chrono::seconds(5)), 0);
  EXPECT_NE(text.find("usage: bkm-lobby"), std::string::npos) << text;
  EXPECT_NE(text.find("--config FILE"), std::string::npos);
  EXPECT_NE(text.find("--db"), std::string::npos);
}

TEST(LobbyProcess, SigtermEndsItWithinASecondWithConnectionsClosedAndCountersSaved) {
  RoomPort roomPort(true);
  const std::string database = ::testing::TempDir() + "stop-" + std::to_string(getpid()) + ".sqlite";
  std::remove(database.c_str());
  LobbyProcess lobby({"--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db", database, "--room-port",
                      std::to_string(roomPort.Port())});
  const uint16_t port = lobby.ListeningPort();
  ASSERT_NE(port, 0);

  LobbyPeer host(port);
  ASSERT_TRUE(host.Identify("host"));
  ASSERT_TRUE(host.RequestList().ok);
  ASSERT_TRUE(host.Send(CK_LOBBY_REGISTER));
  std::optional<testing::Frame> verdict = host.NextOf(CK_LOBBY_REGISTER);
  uint32_t allowed = 0;
  ASSERT_TRUE(verdict && ReadLobbyVerdict(verdict->body, allowed));
  ASSERT_EQ(allowed, 1u) << "the room is registered";
  LobbyPeer player(port);
  ASSERT_TRUE(player.Identify("player"));
  ASSERT_TRUE(player.RequestList().ok);

  ASSERT_TRUE(lobby.Signal(SIGTERM));
  EXPECT_EQ(lobby.WaitFor(std::chrono::seconds(1)), 0) << "a clean stop within a second";
  EXPECT_TRUE(host.ClosedWithin(1000)) << "the room's host sees its lobby connection closed";
  EXPECT_TRUE(player.ClosedWithin(1000));

  SqliteVisitorStore store(database);
  ASSERT_TRUE(store.Ok());
  EXPECT_EQ(store.Counts(LocalToday()).today, 2u) << "both visits are in the database";
}

}  // namespace
}  // namespace bkm::lobby
