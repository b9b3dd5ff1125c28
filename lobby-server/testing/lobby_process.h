// A real bkm-lobby process for tests, as an operator runs it: started with
// its arguments, its standard error read line by line through a pipe, and
// killed at the end if it is still running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bkm::lobby::testing {

// bkm-lobby started with `arguments`, its standard error read through a pipe;
// one that could not be started prints nothing and has no pid.
class LobbyProcess {
 public:
  explicit LobbyProcess(std::vector<std::string> arguments) {
    int out[2];
    // Not inherited by another lobby started later: each sees its own end.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    arguments.insert(arguments.begin(), BKM_LOBBY_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, BKM_LOBBY_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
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
    if (!output_ || !fgets(line, sizeof line, output_)) return std::nullopt;
    return std::string(line);
  }
  // The lobby port from its line "... listening on ADDRESS:PORT, web page
  // on port PORT"; the web port is kept for HttpPort().
  uint16_t ListeningPort() {
    static const std::regex listening("listening on [^:]+:([0-9]+), web page on port ([0-9]+)");
    while (std::optional<std::string> line = Line()) {
      before_ += *line;
      std::smatch m;
      if (std::regex_search(*line, m, listening)) {
        httpPort_ = static_cast<uint16_t>(std::stoi(m[2]));
        return static_cast<uint16_t>(std::stoi(m[1]));
      }
    }
    return 0;
  }
  uint16_t HttpPort() const { return httpPort_; }
  // What it printed up to that line: the reason when it did not listen.
  const std::string& Before() const { return before_; }
  pid_t Pid() const { return pid_; }
  // Signals the process, never anything else: false when it has no pid.
  bool Signal(int signal) { return pid_ > 0 && !exited_ && kill(pid_, signal) == 0; }
  // Its exit status once it ended within `limit`, or nothing.
  std::optional<int> WaitFor(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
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
  uint16_t httpPort_ = 0;
  std::string before_;
  bool exited_ = false;
  FILE* output_ = nullptr;
};

}  // namespace bkm::lobby::testing
