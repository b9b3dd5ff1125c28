// A real bkm-lobby process for tests and scenarios, as an operator runs it:
// started with its arguments (and limits of its own), its standard error
// read line by line through a pipe, and killed at the end if it still runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bkm::lobby::testing {

// A field of /proc/PID/status in kB ("VmRSS:", "VmHWM:"), or 0.
inline long ProcessStatusKb(pid_t pid, const char* key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

// A process's processor time so far, user and system, in clock ticks.
inline long ProcessCpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  if (name == std::string::npos || name + 2 > text.size()) return 0;
  std::istringstream fields(text.substr(name + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return ticks;
}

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
    // Not inherited by another lobby started later: each sees its own end.
    if (pipe2(out, O_CLOEXEC) != 0) return;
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
    if (pid_ < 0) pid_ = -1;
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
  long CpuTicks() const { return ProcessCpuTicks(pid_); }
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
  uint16_t HttpPort() const { return webPort; }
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
  bool exited_ = false;
  FILE* output_ = nullptr;
  std::string seen_;
};

}  // namespace bkm::lobby::testing
