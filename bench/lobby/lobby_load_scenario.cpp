// bkm-lobby under load, over loopback, as its own process (so that its memory
// is its own): 1,000 registered rooms and 5,000 connected players; the
// latency of a whole list (1,000 entries and the counters) asked for by one
// player at a time and by all of them at once; an honest connect, name and
// list while 300 addresses flood list requests; registrations sustained by 32
// hosts that register and leave again for BKM_LOBBY_BENCH_SECONDS (default
// 5); and the server's memory.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/lobby_process.h"
#include "lobby-server/testing/test_server.h"

namespace {

using bkm::lobby::testing::ProcessCpuTicks;
using bkm::lobby::testing::ProcessStatusKb;
using bkm::lobby::testing::LobbyPeer;
using bkm::lobby::testing::RoomPort;
using Clock = std::chrono::steady_clock;

constexpr int kRooms = 1000;
constexpr int kPlayers = 5000;
constexpr int kFlooders = 300;
constexpr int kRegisteringHosts = 32;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// bkm-lobby started with a pipe on its standard error, from which the port
// it listens on is read.
struct LobbyProcess {
  pid_t pid = -1;
  uint16_t port = 0;

  bool Start(uint16_t roomPort, const std::string& database) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], 2);
      close(pipeFds[0]);
      const std::string room = std::to_string(roomPort);
      // The rooms and players all come from 127.0.0.1: the limits per
      // address are lifted; the flooders meet the ones a lobby has.
      execl(BKM_LOBBY_PROGRAM, BKM_LOBBY_PROGRAM, "--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db",
            database.c_str(), "--room-port", room.c_str(), "--max-per-address", "100000", "--max-connections",
            "100000", "--max-rooms", "60000", "--max-rooms-per-address", "60000", "--connects-burst", "1000000",
            "--connects-per-second", "1000000", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    // The line "... listening on 127.0.0.1:PORT, web page on port N".
    std::string line;
    for (char c; line.find("listening on") == std::string::npos;) {
      line.clear();
      while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
      if (line.empty()) return false;
    }
    const size_t at = line.find("127.0.0.1:");
    if (at == std::string::npos) return false;
    port = static_cast<uint16_t>(std::atoi(line.c_str() + at + 10));
    // The rest of the log is read and dropped, so that the server never blocks on it.
    std::thread([fd = pipeFds[0]] {
      char buffer[65536];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    }).detach();
    return port != 0;
  }
  long RssKb(const char* which = "VmRSS:") const { return ProcessStatusKb(pid, which); }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

bool Register(LobbyPeer& host, int n) {
  if (!host.Identify("host") || !host.Send(bkm::CK_LOBBY_REGISTER)) return false;
  auto verdict = host.NextOf(bkm::CK_LOBBY_REGISTER);
  if (!verdict || verdict->body.size() != 4 || verdict->body[0] == 0) return false;
  bkm::RoomSetting s{};
  s.maxIn = 20;
  std::snprintf(s.name, sizeof s.name, "room %d", n);
  std::snprintf(s.comment, sizeof s.comment, "a comment of some length for room %d, as players write them", n);
  bkm::Body body;
  bkm::BuildLobbyRoomSetting(body, s);
  return host.Send(bkm::CK_LOBBY_ROOM_SETTING, body);
}

struct Percentiles {
  double median, p99;
};
Percentiles Of(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

// Peers of 300 addresses that ask for the list as fast as they may, read
// what comes and connect again when the lobby closes them.
class Flood {
 public:
  Flood(uint16_t port, int addresses) {
    for (int t = 0; t < 6; ++t) {
      threads_.emplace_back([this, port, addresses, t] {
        std::vector<std::unique_ptr<LobbyPeer>> peers;
        for (int a = t; a < addresses; a += 6) peers.push_back(nullptr);
        std::vector<uint8_t> request(bkm::kFrameOverhead);
        bkm::BuildFrame(request.data(), 0, bkm::CK_LOBBY_ROOM_LIST, 0, nullptr);
        while (!stop_) {
          for (size_t i = 0; i < peers.size(); ++i) {
            auto& p = peers[i];
            const int address = 256 + t + static_cast<int>(i) * 6;  // 127.0.1.0 and on
            if (!p) {
              p = std::make_unique<LobbyPeer>(port, address);
              if (!p->Connected() || !p->Identify("flood")) {
                p.reset();
                continue;
              }
            }
            send(p->Fd(), request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ++requests_;
            char sink[65536];
            for (;;) {
              const ssize_t n = recv(p->Fd(), sink, sizeof sink, MSG_DONTWAIT);
              if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                p.reset();
                break;
              }
              if (n < 0) break;
            }
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      });
    }
  }
  ~Flood() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  long Requests() const { return requests_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> requests_{0};
  std::vector<std::thread> threads_;
};

}  // namespace

int main() {
  bkm::lobby::testing::RaiseOpenFileLimit();
  const char* secondsText = std::getenv("BKM_LOBBY_BENCH_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 5;
  RoomPort roomPort(true);
  const std::string database = "/tmp/bkm-lobby-bench-" + std::to_string(getpid()) + ".sqlite";
  LobbyProcess lobby;
  if (!lobby.Start(roomPort.Port(), database)) {
    std::fprintf(stderr, "lobby_load_scenario: bkm-lobby did not start\n");
    return 1;
  }

  std::vector<std::unique_ptr<LobbyPeer>> hosts;
  for (int i = 0; i < kRooms; ++i) {
    hosts.push_back(std::make_unique<LobbyPeer>(lobby.port));
    if (!Register(*hosts.back(), i)) {
      std::fprintf(stderr, "lobby_load_scenario: room %d was not registered\n", i);
      lobby.Stop();
      return 1;
    }
  }
  const long rssBefore = lobby.RssKb();
  std::vector<std::unique_ptr<LobbyPeer>> players;
  for (int i = 0; i < kPlayers; ++i) {
    players.push_back(std::make_unique<LobbyPeer>(lobby.port));
    players.back()->Identify("player");
  }
  // Each player's first list, so that every connection has been served once.
  for (auto& p : players) p->RequestList();
  const long rssAfter = lobby.RssKb();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the lobby's one list a second

  std::vector<double> one, all;
  for (int i = 0; i < 1000; ++i) {
    auto& p = players[static_cast<size_t>(i)];
    const auto start = Clock::now();
    const auto listing = p->RequestList();
    one.push_back(Ms(Clock::now() - start));
    if (listing.rooms.size() != kRooms) std::fprintf(stderr, "a list had %zu rooms\n", listing.rooms.size());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the lobby's one list a second
  long rssPeak = 0;
  std::atomic<bool> sampling{true};
  std::thread sampler([&] {
    while (sampling) {
      rssPeak = std::max(rssPeak, lobby.RssKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const auto burst = Clock::now();
  for (auto& p : players) p->Send(bkm::CK_LOBBY_ROOM_LIST);
  for (auto& p : players) {
    p->NextOf(bkm::CK_LOBBY_COUNTERS, 30000);
    all.push_back(Ms(Clock::now() - burst));
  }
  sampling = false;
  sampler.join();

  // An honest player of an address of its own, each time, while 300
  // addresses flood list requests.
  std::vector<double> honest;
  long flooded = 0;
  double floodSeconds = 0;
  {
    Flood flood(lobby.port, kFlooders);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto floodStart = Clock::now();
    const long before = flood.Requests();
    for (int i = 0; i < 300; ++i) {
      const auto start = Clock::now();
      LobbyPeer p(lobby.port, 2 + (i % 200) + 65536);  // 127.1.0.x
      const bool ok = p.Identify("honest") && p.RequestList().ok;
      if (ok) honest.push_back(Ms(Clock::now() - start));
    }
    flooded = flood.Requests() - before;
    floodSeconds = Ms(Clock::now() - floodStart) / 1000.0;
  }

  std::atomic<bool> stop{false};
  std::atomic<long> registered{0};
  std::vector<std::thread> registering;
  const auto sustained = Clock::now();
  for (int t = 0; t < kRegisteringHosts; ++t) {
    registering.emplace_back([&, t] {
      for (int n = 0; !stop; ++n) {
        LobbyPeer host(lobby.port);
        if (Register(host, 100000 + t * 10000 + n)) ++registered;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stop = true;
  for (auto& t : registering) t.join();
  const double elapsed = Ms(Clock::now() - sustained) / 1000.0;
  const long peakKb = lobby.RssKb("VmHWM:");
  lobby.Stop();
  std::remove(database.c_str());

  const Percentiles single = Of(one), burstAll = Of(all), underFlood = Of(honest.empty() ? std::vector<double>{0} : honest);
  std::printf("lobby_load_scenario: %d rooms, %d connected players, loopback\n", kRooms, kPlayers);
  std::printf("  list of %d rooms, one player at a time: median %.3f ms, p99 %.3f ms\n", kRooms, single.median,
              single.p99);
  std::printf("  list of %d rooms, all %d players at once: median %.1f ms, p99 %.1f ms, last %.1f ms (until each had it all)\n",
              kRooms, kPlayers, burstAll.median, burstAll.p99, *std::max_element(all.begin(), all.end()));
  std::printf("  honest connect, name and list while %d addresses flood list requests (%.0f a second): median %.2f ms, p99 %.2f ms, %zu of 300 served\n",
              kFlooders, static_cast<double>(flooded) / floodSeconds, underFlood.median, underFlood.p99, honest.size());
  std::printf("  registrations sustained (%d hosts registering and leaving, connect back included): %.0f per second\n",
              kRegisteringHosts, static_cast<double>(registered) / elapsed);
  std::printf("  server memory: resident %ld KiB with %d rooms, %ld KiB with %d players more, %ld KiB at most while all of them had the list, peak %ld KiB\n",
              rssBefore, kRooms, rssAfter, kPlayers, rssPeak, peakKb);
  return 0;
}
