// Two bkm-lobby over one PostgreSQL server (a fresh one of the scenario's
// own), against one bkm-lobby over SQLite: how long after a host's room
// setting a room is listed on the other lobby (on the same one over
// SQLite), and how many registrations the lobbies sustain, with 32 hosts
// that register and leave again BKM_LOBBY_BENCH_REGISTRATIONS times each
// (default 100: each registration is two loopback connections, whose ports
// linger for a minute), spread over both lobbies over PostgreSQL.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/lobby_process.h"
#include "lobby-server/testing/postgres_server.h"
#include "lobby-server/testing/test_server.h"

namespace {

using bkm::lobby::testing::LobbyPeer;
using bkm::lobby::testing::LobbyProcess;
using bkm::lobby::testing::PostgresServer;
using bkm::lobby::testing::RoomPort;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 50;
constexpr int kRegisteringHosts = 32;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Lobby {
  Lobby(const std::string& database, uint16_t roomPort)
      : process({"--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db", database, "--room-port",
                 std::to_string(roomPort), "--max-per-address", "100000", "--max-connections", "100000",
                 "--max-rooms", "60000", "--max-rooms-per-address", "60000", "--connects-burst", "1000000",
                 "--connects-per-second", "1000000", "--max-http-per-address", "256"}) {
    port = process.ListeningPort();
    http = process.HttpPort();
    drain = std::thread([this] {
      while (process.Line()) {
      }
    });
  }
  ~Lobby() {
    process.Signal(SIGKILL);
    drain.join();
  }
  bool Lists(const std::string& name) {
    httplib::Client web("127.0.0.1", http);
    const auto result = web.Get("/rooms.json");
    if (!result || result->status != 200) return false;
    const nlohmann::json rooms = nlohmann::json::parse(result->body)["rooms"];
    return std::any_of(rooms.begin(), rooms.end(), [&](const nlohmann::json& r) { return r["name"] == name; });
  }
  LobbyProcess process;
  uint16_t port = 0, http = 0;
  std::thread drain;
};

bool Register(LobbyPeer& host, const std::string& name) {
  if (!host.Identify("host") || !host.Send(bkm::CK_LOBBY_REGISTER)) return false;
  auto verdict = host.NextOf(bkm::CK_LOBBY_REGISTER);
  if (!verdict || verdict->body.size() != 4 || verdict->body[0] == 0) return false;
  bkm::RoomSetting s{};
  s.maxIn = 20;
  std::snprintf(s.name, sizeof s.name, "%s", name.c_str());
  std::snprintf(s.comment, sizeof s.comment, "a comment of some length for %s, as players write them", name.c_str());
  bkm::Body body;
  bkm::BuildLobbyRoomSetting(body, s);
  return host.Send(bkm::CK_LOBBY_ROOM_SETTING, body);
}

struct Figures {
  double median = 0, p99 = 0, max = 0;
  double registrationsPerSecond = 0;
  int missed = 0;
};

// `on` registers, `seen` lists; the registering hosts alternate over `all`.
Figures Measure(Lobby& on, Lobby& seen, const std::vector<Lobby*>& all, int registrationsPerHost) {
  Figures f;
  std::vector<double> samples;
  for (int round = 0; round < kRounds; ++round) {
    const std::string name = "listed " + std::to_string(round);
    LobbyPeer host(on.port);
    if (!Register(host, name)) {
      ++f.missed;
      continue;
    }
    const auto sent = Clock::now();
    // Looked for every millisecond: the figure is the time until the list
    // has it, within a look and a millisecond.
    while (!seen.Lists(name) && Clock::now() - sent < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (Clock::now() - sent >= std::chrono::seconds(10)) {
      ++f.missed;
      continue;
    }
    samples.push_back(Ms(Clock::now() - sent));
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) {
    f.median = samples[samples.size() / 2];
    f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    f.max = samples.back();
  }

  std::atomic<long> registered{0};
  std::vector<std::thread> hosts;
  const auto start = Clock::now();
  for (int t = 0; t < kRegisteringHosts; ++t) {
    hosts.emplace_back([&, t] {
      const uint16_t port = all[static_cast<size_t>(t) % all.size()]->port;
      for (int n = 0; n < registrationsPerHost; ++n) {
        // Each host from an address of its own: one connect back at a time per address.
        LobbyPeer host(port, 2 + t);
        // Appended piece by piece: GCC 12 warns wrongly of an overlap in "r" + text.
        std::string name = "r";
        name.append(std::to_string(t)).append("-").append(std::to_string(n));
        if (Register(host, name)) ++registered;
      }
    });
  }
  for (auto& t : hosts) t.join();
  f.registrationsPerSecond = static_cast<double>(registered) / (Ms(Clock::now() - start) / 1000.0);
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("  %s: listed after median %.1f ms, p99 %.1f ms, max %.1f ms (%d of %d not listed within 10 s); "
              "registrations sustained %.0f per second\n",
              what, f.median, f.p99, f.max, f.missed, kRounds, f.registrationsPerSecond);
}

}  // namespace

int main() {
  bkm::lobby::testing::RaiseOpenFileLimit();
  const char* countText = std::getenv("BKM_LOBBY_BENCH_REGISTRATIONS");
  const int perHost = countText ? std::max(1, std::atoi(countText)) : 100;
  RoomPort roomPort(true);
  // The registering hosts' room ports, on their own addresses.
  std::vector<std::unique_ptr<RoomPort>> hostPorts;
  for (int t = 0; t < kRegisteringHosts; ++t) hostPorts.push_back(std::make_unique<RoomPort>(true, 2 + t, roomPort.Port()));

  const std::string sqlite = "/tmp/bkm-lobby-cluster-bench-" + std::to_string(getpid()) + ".sqlite";
  Figures alone;
  {
    Lobby lobby(sqlite, roomPort.Port());
    if (lobby.port == 0) {
      std::fprintf(stderr, "lobby_cluster_scenario: bkm-lobby did not start over SQLite\n");
      return 1;
    }
    alone = Measure(lobby, lobby, {&lobby}, perHost);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((sqlite + suffix).c_str());

  PostgresServer postgres;
  if (!postgres.Running()) {
    std::fprintf(stderr, "lobby_cluster_scenario: no PostgreSQL server: %s\n", postgres.Why().c_str());
    return 1;
  }
  Figures shared;
  {
    Lobby a(postgres.Uri(), roomPort.Port()), b(postgres.Uri(), roomPort.Port());
    if (a.port == 0 || b.port == 0) {
      std::fprintf(stderr, "lobby_cluster_scenario: bkm-lobby did not start over PostgreSQL:\n%s%s\n",
                   a.process.Seen().c_str(), b.process.Seen().c_str());
      return 1;
    }
    shared = Measure(a, b, {&a, &b}, perHost);
  }

  std::printf("lobby_cluster_scenario: a room registered, and %d registrations by each of %d hosts, loopback\n",
              perHost, kRegisteringHosts);
  Print("one lobby over SQLite (listed on the same lobby)", alone);
  Print("two lobbies over PostgreSQL (listed on the other lobby)", shared);
  return 0;
}
