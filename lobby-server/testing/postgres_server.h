// A PostgreSQL server of its own for a test: a fresh cluster (Debian's
// postgresql package) in a temporary folder, on a free loopback port with
// its socket in that folder, run as the postgres user when the test runs as
// root (PostgreSQL refuses root) and as the test's own user otherwise.
// A guardian process, started first, stops the server and removes the folder
// when the test process ends in any way, a crash or a kill included.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bkm::lobby::testing {

class PostgresServer {
 public:
  PostgresServer() {
    const std::string bin = NewestBinaries();
    if (bin.empty()) {
      why_ = "no PostgreSQL server: install Debian's postgresql package (scripts/setup.sh does)";
      return;
    }
    std::string as;
    if (geteuid() == 0) {
      const passwd* postgres = getpwnam("postgres");
      if (postgres == nullptr) {
        why_ = "running as root and there is no postgres user to run PostgreSQL as";
        return;
      }
      uid_ = postgres->pw_uid;
      gid_ = postgres->pw_gid;
      as = "runuser -u postgres -- ";
    }
    char folder[] = "/tmp/lobby-cluster-pg-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      why_ = "cannot make a temporary folder";
      return;
    }
    folder_ = folder;
    if (geteuid() == 0 && chown(folder, uid_, gid_) != 0) {
      why_ = "cannot give the temporary folder to postgres";
      return;
    }
    port_ = FreePort();
    const std::string data = folder_ + "/data";
    StartGuardian(as + bin + "/pg_ctl stop -D " + data + " -m immediate -w >/dev/null 2>&1; rm -rf " + folder_);
    const std::string initdb = as + bin + "/initdb -D " + data + " -U postgres -A trust -E UTF8 --locale=C --no-sync >" +
                               folder_ + "/initdb.log 2>&1";
    if (std::system(initdb.c_str()) != 0) {
      why_ = "initdb failed: " + Tail(folder_ + "/initdb.log");
      return;
    }
    const std::string start = as + bin + "/pg_ctl start -w -t 120 -D " + data + " -l " + folder_ +
                              "/server.log -o \"-p " + std::to_string(port_) + " -k " + folder_ +
                              " -c listen_addresses=127.0.0.1 -c fsync=off\" >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
      why_ = "the server did not start: " + Tail(folder_ + "/server.log");
      return;
    }
    running_ = true;
  }

  ~PostgresServer() {
    // The guardian sees its pipe close, stops the server and removes the folder.
    if (guard_ >= 0) close(guard_);
    if (guardian_ > 0) waitpid(guardian_, nullptr, 0);
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool Running() const { return running_; }
  // Why it is not running.
  const std::string& Why() const { return why_; }
  std::string Uri() const { return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

 private:
  // Debian keeps each major version's programs apart: the newest installed.
  static std::string NewestBinaries() {
    glob_t found{};
    std::vector<std::string> dirs;
    if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
      for (size_t i = 0; i < found.gl_pathc; ++i) dirs.emplace_back(found.gl_pathv[i]);
    }
    globfree(&found);
    if (dirs.empty()) return {};
    auto version = [](const std::string& path) { return std::atoi(path.c_str() + std::strlen("/usr/lib/postgresql/")); };
    std::sort(dirs.begin(), dirs.end(), [&](const std::string& a, const std::string& b) { return version(a) < version(b); });
    return dirs.back().substr(0, dirs.back().size() - std::strlen("/initdb"));
  }

  // The end of a log, which goes with the folder.
  static std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

  static uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
    socklen_t size = sizeof in;
    getsockname(fd, reinterpret_cast<sockaddr*>(&in), &size);
    close(fd);
    return ntohs(in.sin_port);
  }

  // A process of its own session that waits for the end of the pipe, then
  // runs `cleanup`: only async-signal-safe calls between fork and exec.
  void StartGuardian(const std::string& cleanup) {
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return;
    const char* argv[] = {"/bin/sh", "-c", cleanup.c_str(), nullptr};
    guardian_ = fork();
    if (guardian_ == 0) {
      close(pipe[1]);
      setsid();
      char byte;
      for (;;) {
        const ssize_t n = read(pipe[0], &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
      }
      execv("/bin/sh", const_cast<char* const*>(argv));
      _exit(127);
    }
    close(pipe[0]);
    guard_ = pipe[1];
  }

  std::string why_;
  std::string folder_;
  uint16_t port_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t guardian_ = -1;
  int guard_ = -1;
  bool running_ = false;
};

}  // namespace bkm::lobby::testing
