// The bkm-lobby program as an operator runs it: --help, and SIGTERM ending it
// within a second with every connection closed (a registered room's host
// sees its lobby connection end) and the counters in the database.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "lobby-server/sqlite_visitor_store.h"
#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/test_server.h"

extern char** environ;

namespace bkm::lobby {
namespace {

using testing::LobbyPeer;
using testing::RoomPort;

// bkm-lobby started with `arguments`, its standard error read through a pipe.
class LobbyProcess {
 public:
  explicit LobbyProcess(std::vector<std::string> arguments) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    arguments.insert(arguments.begin(), BKM_LOBBY_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, BKM_LOBBY_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = fdopen(out[0], "r");
  }
  ~LobbyProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_) fclose(output_);
  }

  // The next line it printed, or nothing once it closed its output.
  std::optional<std::string> Line() {
    char line[1024];
    if (!fgets(line, sizeof line, output_)) return std::nullopt;
    return std::string(line);
  }
  // The lobby port from its first line, "... listening on ADDRESS:PORT, ...".
  uint16_t ListeningPort() {
    static const std::regex listening("listening on [^:]+:([0-9]+)");
    while (std::optional<std::string> line = Line()) {
      std::smatch m;
      if (std::regex_search(*line, m, listening)) return static_cast<uint16_t>(std::stoi(m[1]));
    }
    return 0;
  }
  pid_t Pid() const { return pid_; }
  // Its exit status once it ended within `limit`, or nothing.
  std::optional<int> WaitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  FILE* output_ = nullptr;
};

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
  LobbyPeer player(port, 2);
  ASSERT_TRUE(player.Identify("player"));
  ASSERT_TRUE(player.RequestList().ok);

  ASSERT_EQ(kill(lobby.Pid(), SIGTERM), 0);
  EXPECT_EQ(lobby.WaitFor(std::chrono::seconds(1)), 0) << "a clean stop within a second";
  EXPECT_TRUE(host.ClosedWithin(1000)) << "the room's host sees its lobby connection closed";
  EXPECT_TRUE(player.ClosedWithin(1000));

  SqliteVisitorStore store(database);
  ASSERT_TRUE(store.Ok());
  EXPECT_EQ(store.Counts(LocalToday()).today, 2u) << "both visits are in the database";
}

}  // namespace
}  // namespace bkm::lobby
