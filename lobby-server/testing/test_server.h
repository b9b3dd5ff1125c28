// A real bkm-lobby for tests and the benchmark: the server on a thread of
// its own, on ports the system chooses, with its visitor counters in a
// database file of the test's; and a listening socket that stands for a
// host's room port.
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "lobby-server/event_log.h"
#include "lobby-server/server.h"
#include "lobby-server/sqlite_visitor_store.h"

namespace bkm::lobby::testing {

// Bound to a port of the system's choice (or `port`) on 127.0.0.`at`;
// listening (and taking each connection as a host's room does, here by
// closing it at once) or not.
class RoomPort {
 public:
  explicit RoomPort(bool listening, int at = 1, uint16_t port = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(0x7F000000u | static_cast<uint32_t>(at));
    in.sin_port = htons(port);
    bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in);
    socklen_t size = sizeof in;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &size);
    port_ = ntohs(in.sin_port);
    if (!listening) {
      // Nothing listens on the port once it is given back.
      close(fd_);
      fd_ = -1;
      return;
    }
    listen(fd_, 64);
    taker_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
          const int c = accept(fd_, nullptr, nullptr);
          if (c >= 0) close(c);
        }
      }
    });
  }
  ~RoomPort() {
    stop_ = true;
    if (taker_.joinable()) taker_.join();
    if (fd_ >= 0) close(fd_);
  }
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread taker_;
};

class TestServer {
 public:
  // A config for tests: loopback, free ports, quick timeouts.
  static LobbyConfig Config(uint16_t roomPort) {
    LobbyConfig c;
    c.bindAddress = "127.0.0.1";
    c.port = 0;
    c.httpPort = 0;
    c.roomPort = roomPort;
    c.probeTimeoutMs = 1000;
    c.listIntervalMs = 0;
    // Most tests play many hosts and players from 127.0.0.1; the attack
    // tests set these limits back to what a lobby uses.
    c.maxRoomsPerAddress = 1000;
    c.connectsPerSecond = 1000000;
    c.connectsBurst = 1000000;
    return c;
  }

  TestServer(const LobbyConfig& config, const std::string& database)
      : log_(std::getenv("BKM_LOBBY_TEST_LOG") ? &std::cerr : &logText_), store_(database) {
    server_ = std::make_unique<LobbyServer>(config, store_, log_);
    bound_ = store_.Ok() && server_->Bind();
    if (bound_) thread_ = std::thread([this] { server_->Run(); });
  }
  ~TestServer() {
    if (bound_) {
      server_->Stop();
      thread_.join();
    }
  }

  bool Bound() const { return bound_; }
  // What it logged so far (nothing when the log goes to standard error).
  std::string Log() {
    std::string text;
    OnServerThread([&](LobbyServer&) { text = logText_.str(); });
    return text;
  }
  // Runs `f` on the server's thread and waits for it, so that it sees the
  // server between two of its events.
  template <typename F>
  void OnServerThread(F f) {
    std::promise<void> done;
    server_->Post([&] {
      f(*server_);
      done.set_value();
    });
    done.get_future().wait();
  }
  uint16_t Port() const { return server_->Port(); }
  uint16_t HttpPort() const { return server_->HttpPort(); }

 private:
  std::ostringstream logText_;
  EventLog log_;
  SqliteVisitorStore store_;
  std::unique_ptr<LobbyServer> server_;
  std::thread thread_;
  bool bound_ = false;
};

// The soft limit of open files raised to the hard one, for tests that hold
// thousands of connections (both of their ends) at once.
inline void RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace bkm::lobby::testing
