// The bkm-lobby program as an operator runs it: --help, and SIGTERM ending it
// within a second with every connection closed (a registered room's host
// sees its lobby connection end) and the counters in the database.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "common/version_numbers.h"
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

// A limit of the child's, e.g. few descriptors or a small largest file.
struct ChildLimit {
  int resource;
  rlim_t value;
};

// bkm-lobby started with `arguments` (and `limits`, soft and hard), its
// standard error read through a pipe.
class LobbyProcess {
 public:
  explicit LobbyProcess(std::vector<std::string> arguments, std::vector<ChildLimit> limits = {},
                        std::vector<std::string> environment = {}) {
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    arguments.insert(arguments.begin(), BKM_LOBBY_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      dup2(out[1], STDERR_FILENO);
      dup2(out[1], STDOUT_FILENO);
      // None of the test's own descriptors: the limits are the lobby's alone.
      close_range(3, ~0u, 0);
      for (const ChildLimit& l : limits) {
        const rlimit r{l.value, l.value};
        setrlimit(l.resource, &r);
      }
      // A write past the largest file fails instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      execve(BKM_LOBBY_PROGRAM, argv.data(), envp.data());
      _exit(127);
    }
    EXPECT_GT(pid_, 0);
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
    seen_ += line;
    return std::string(line);
  }
  // Reads lines until one contains `text`; false when the output ended.
  bool WaitForLine(const std::string& text) {
    while (std::optional<std::string> line = Line()) {
      if (line->find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Every line read so far.
  const std::string& Seen() const { return seen_; }
  // The web port from the line "... web page on port N".
  uint16_t webPort = 0;
  // Its processor time so far, user and system, in clock ticks.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) {
        stime = std::stol(field);
        break;
      }
    }
    return utime + stime;
  }
  // The lobby port from its first line, "... listening on ADDRESS:PORT, ...".
  uint16_t ListeningPort() {
    static const std::regex listening("listening on [^:]+:([0-9]+), web page on port ([0-9]+)");
    while (std::optional<std::string> line = Line()) {
      std::smatch m;
      if (std::regex_search(*line, m, listening)) {
        webPort = static_cast<uint16_t>(std::stoi(m[2]));
        return static_cast<uint16_t>(std::stoi(m[1]));
      }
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
  std::string seen_;
};

// A GET from 127.0.0.1: the status line and what follows, or "".
std::string Get(uint16_t port, const std::string& path) {
  LobbyPeer socket(port);
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
  if (!socket.SendBytes(std::vector<uint8_t>(request.begin(), request.end()))) return "";
  std::string response;
  pollfd p{socket.Fd(), POLLIN, 0};
  char chunk[65536];
  while (poll(&p, 1, 5000) > 0) {
    const ssize_t n = recv(socket.Fd(), chunk, sizeof chunk, 0);
    if (n <= 0) break;
    response.append(chunk, static_cast<size_t>(n));
  }
  return response;
}

TEST(LobbyProcess, VersionAndStartLineNameWhatItRuns) {
  LobbyProcess version({"--version"});
  EXPECT_EQ(version.Line().value_or(""), std::string("bkm-lobby ") + BKM_PRODUCT_VERSION + "\n");
  EXPECT_EQ(version.WaitFor(std::chrono::seconds(5)), 0);

  const std::string database = ::testing::TempDir() + "start-" + std::to_string(getpid()) + ".sqlite";
  LobbyProcess lobby({"--config", BKM_LOBBY_SAMPLE_CONFIG, "--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db",
                      database});
  ASSERT_NE(lobby.ListeningPort(), 0);
  EXPECT_NE(lobby.Seen().find(std::string("bkm-lobby ") + BKM_PRODUCT_VERSION + " starting: database " + database +
                              ", configuration " + BKM_LOBBY_SAMPLE_CONFIG),
            std::string::npos)
      << lobby.Seen();
  const std::string health = Get(lobby.webPort, "/healthz");
  EXPECT_NE(health.find("200 OK"), std::string::npos) << health;
  EXPECT_NE(health.find("{\"rooms\":0,\"peers\":0,\"queuedBytes\":0,\"databaseWritable\":true}"), std::string::npos)
      << health;
  const std::string metrics = Get(lobby.webPort, "/metrics");
  for (const char* name : {"bkm_lobby_peers 0", "bkm_lobby_rooms 0", "# TYPE bkm_lobby_registrations_total counter",
                           "bkm_lobby_database_errors_total 0", "bkm_lobby_queued_bytes 0"})
    EXPECT_NE(metrics.find(name), std::string::npos) << name << "\n" << metrics;
  std::remove(database.c_str());
}

// With few descriptors, accepting fails: the lobby rests instead of
// spinning, says so once, and serves again when descriptors are free.
TEST(LobbyProcess, RunningOutOfDescriptorsPausesAcceptingAndLogsItOnce) {
  RoomPort roomPort(true);
  const std::string database = ::testing::TempDir() + "fds-" + std::to_string(getpid()) + ".sqlite";
  LobbyProcess lobby({"--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db", database, "--room-port",
                      std::to_string(roomPort.Port()), "--max-per-address", "1000", "--connects-burst", "1000"},
                     {{RLIMIT_NOFILE, 48}});
  const uint16_t port = lobby.ListeningPort();
  ASSERT_NE(port, 0);
  // Every path of the server runs once before the descriptors are out: the
  // sanitizers check an object's type the first time with a pipe, which
  // they could not open then, and would report a valid object as broken.
  {
    LobbyPeer warm(port);
    ASSERT_TRUE(warm.Identify("warm"));
    ASSERT_TRUE(warm.RequestList().ok);
    ASSERT_NE(Get(lobby.webPort, "/healthz"), "");
  }
  std::vector<std::unique_ptr<LobbyPeer>> held;
  for (int i = 0; i < 60; ++i) held.push_back(std::make_unique<LobbyPeer>(port));
  ASSERT_TRUE(lobby.WaitForLine("accept failed"));
  const long before = lobby.CpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long used = lobby.CpuTicks() - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "under a quarter of a core while descriptors are out";
  held.clear();
  LobbyPeer after(port);
  EXPECT_TRUE(after.Identify("after")) << "served again once descriptors are free";
  EXPECT_TRUE(after.RequestList().ok);
  kill(lobby.Pid(), SIGTERM);
  EXPECT_EQ(lobby.WaitFor(std::chrono::seconds(5)), 0);
  while (lobby.Line()) {
  }
  size_t lines = 0;
  for (size_t at = lobby.Seen().find("accept failed"); at != std::string::npos;
       at = lobby.Seen().find("accept failed", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << lobby.Seen();
  std::remove(database.c_str());
}

// A database that cannot be written (here: a full disk, as a small largest
// file): the lobby runs on, says so once, and /healthz answers 503.
TEST(LobbyProcess, ADatabaseThatCannotBeWrittenIsLoggedOnceAndFailsTheHealthCheck) {
  RoomPort roomPort(true);
  const std::string database = ::testing::TempDir() + "full-" + std::to_string(getpid()) + ".sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((database + suffix).c_str());
  {
    SqliteVisitorStore created(database);  // the tables, before the disk is full
    ASSERT_TRUE(created.Ok());
  }
  LobbyProcess lobby({"--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db", database, "--room-port",
                      std::to_string(roomPort.Port())},
                     {{RLIMIT_FSIZE, 40 * 1024}});
  const uint16_t port = lobby.ListeningPort();
  ASSERT_NE(port, 0);
  std::string health;
  std::vector<std::unique_ptr<LobbyPeer>> visitors;
  for (int at = 2; at < 60 && health.find("503") == std::string::npos; ++at) {
    visitors.push_back(std::make_unique<LobbyPeer>(port, at));
    ASSERT_TRUE(visitors.back()->Identify("visitor"));
    ASSERT_TRUE(visitors.back()->RequestList().ok) << "the lobby serves on";
    health = Get(lobby.webPort, "/healthz");
  }
  EXPECT_NE(health.find("503 Service Unavailable"), std::string::npos) << health;
  EXPECT_NE(health.find("\"databaseWritable\":false"), std::string::npos) << health;
  for (int i = 0; i < 5; ++i) {
    LobbyPeer more(port, 100 + i);
    ASSERT_TRUE(more.Identify("more"));
    ASSERT_TRUE(more.RequestList().ok);
  }
  const std::string metrics = Get(lobby.webPort, "/metrics");
  EXPECT_EQ(metrics.find("bkm_lobby_database_errors_total 0\n"), std::string::npos) << metrics;
  kill(lobby.Pid(), SIGTERM);
  EXPECT_EQ(lobby.WaitFor(std::chrono::seconds(5)), 0);
  while (lobby.Line()) {
  }
  size_t lines = 0;
  for (size_t at = lobby.Seen().find("database error"); at != std::string::npos;
       at = lobby.Seen().find("database error", at + 1))
    ++lines;
  EXPECT_GE(lines, 1u) << lobby.Seen();
  EXPECT_LE(lines, 2u) << "once per kind of failure, not once per visit\n" << lobby.Seen();
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((database + suffix).c_str());
}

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
