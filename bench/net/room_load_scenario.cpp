// A full room under load, over real loopback sockets: 19 clients each send
// 100 frames a second to the host while the host sends each of them a game
// state of 20 tanks and 200 shells 25 times a second (divided, nine pieces),
// and once a second one client leaves and, as soon as the host has closed its
// connection, a new one takes its place. Every
// frame is checked on arrival, in both directions: none may be lost, corrupted
// or out of order. BKM_LOAD_SECONDS sets the length (default 30).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/net/reassembly.h"
#include "game/net/room_host.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/testing/room_host_rig.h"
#include "game/net/testing/loopback_client.h"
#include "game/net/testing/posix_socket_port.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {
namespace {

using Clock = std::chrono::steady_clock;
using testing::LoopbackClient;

constexpr int kClients = 19;
constexpr int kClientRateHz = 100;
constexpr int kStateRateHz = 25;
constexpr size_t kClientBody = 48;

// The body a client sends as its frame number `seq`.
std::vector<uint8_t> ClientBody(uint32_t serial, uint32_t seq) {
  std::vector<uint8_t> b(kClientBody);
  std::memcpy(&b[0], &serial, 4);
  std::memcpy(&b[4], &seq, 4);
  for (size_t i = 8; i < b.size(); ++i) b[i] = static_cast<uint8_t>(serial * 31 + seq * 7 + i);
  return b;
}

// The host's side of the check: every client's frames in order and intact.
class Checker : public FrameDispatcher {
 public:
  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    if (f.kind != CK_CHAT || f.body.size() != kClientBody) {
      ++corrupted;
      return DispatchResult::kKeepReading;
    }
    uint32_t serial, seq;
    std::memcpy(&serial, f.body.data(), 4);
    std::memcpy(&seq, f.body.data() + 4, 4);
    std::lock_guard<std::mutex> lock(mutex);
    uint32_t& expected = nextSeq[serial];
    if (seq != expected || ClientBody(serial, seq) != std::vector<uint8_t>(f.body.begin(), f.body.end()))
      ++corrupted;
    expected = seq + 1;
    ++received;
    return DispatchResult::kKeepReading;
  }
  std::mutex mutex;
  std::map<uint32_t, uint32_t> nextSeq;
  long received = 0;
  long corrupted = 0;
};

// One client of the scenario, driven by the client thread.
struct Peer {
  uint32_t serial;
  std::unique_ptr<LoopbackClient> socket;
  uint32_t sent = 0;
  size_t parsed = 0;
  long piecesGood = 0;
  long piecesBad = 0;
  uint8_t nextFlags = 1;  // a first piece is due

  // Checks the host's frames: version first, then CK_DIV pieces in order.
  void Check() {
    socket->Drain();
    std::vector<uint8_t>& in = socket->received;
    while (in.size() - parsed >= 10) {
      const uint8_t* f = in.data() + parsed;
      size_t length = f[4] | (f[5] << 8);
      if (in.size() - parsed < 10 + length) break;
      uint32_t sum = 0, stated;
      for (size_t i = 0; i < 6 + length; ++i) sum += f[i];
      std::memcpy(&stated, f + 6 + length, 4);
      uint16_t kind = f[2] | (f[3] << 8);
      bool ok = sum == stated;
      if (ok && kind == CK_DIV) {
        uint8_t flags = f[7];
        ok = (flags & kFirstPiece) ? nextFlags == kFirstPiece : nextFlags == kContinuationPiece;
        nextFlags = (flags & kLastPiece) ? kFirstPiece : kContinuationPiece;
      } else if (ok) {
        ok = kind == CK_VERSION && parsed == 0;
      }
      (ok ? piecesGood : piecesBad)++;
      parsed += 10 + length;
    }
  }
};

void BM_RoomUnderLoad(benchmark::State& state) {
  int seconds = std::getenv("BKM_LOAD_SECONDS") ? std::atoi(std::getenv("BKM_LOAD_SECONDS")) : 30;
  for (auto _ : state) {
    testing::PosixSocketPort sockets;
    testing::RoomHostRig rig(sockets);
    Checker checker;
    std::unique_ptr<RoomHost> made = rig.MakeHost(checker);
    RoomHost& host = *made;
    World& world = rig.world;
    Wire& wire = rig.wire;
    SocketHandle& roomSocket = rig.roomSocket;
    sockets.SetEventHandler([&](SocketHandle s, uint16_t e, uint16_t err) { host.OnRoomSocketEvent(s, e, err); });
    if (host.OpenRoomSocket() != 1) {
      state.SkipWithError("no room");
      return;
    }
    uint16_t port = sockets.LocalPort(roomSocket);

    std::vector<Player> players(kMaxPlayers);
    std::vector<Shot> shots(200);
    Body gameState;
    BuildGameState(gameState, players, shots);

    std::atomic<bool> sending{true}, done{false};
    std::atomic<long> clientFramesSent{0}, piecesGood{0}, piecesBad{0}, churned{0}, connected{0};
    std::thread clients([&] {
      std::vector<Peer> peers;
      std::vector<Peer> leaving;  // sent their last frame; wait for the host to close
      std::vector<Peer> gone;
      uint32_t nextSerial = 0;
      auto join = [&] { peers.push_back(Peer{nextSerial++, std::make_unique<LoopbackClient>(port)}); };
      // Players come in one after another (the listen backlog is 5).
      for (int i = 0; i < kClients; ++i) {
        join();
        for (int wait = 0; wait < 200 && peers.back().socket->received.size() < 14; ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          peers.back().socket->Drain();
        }
      }
      auto start = Clock::now();
      long tick = 0;
      while (sending) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * ++tick));
        for (Peer& p : peers) {
          if (p.socket->Send(testing::FrameBytes(0, CK_CHAT, ClientBody(p.serial, p.sent)))) ++p.sent;
          p.Check();
        }
        for (Peer& p : leaving) p.Check();
        for (size_t i = 0; i < leaving.size();) {
          if (!leaving[i].socket->closedByPeer) {
            ++i;
            continue;
          }
          leaving[i].socket->Close();
          gone.push_back(std::move(leaving[i]));
          leaving.erase(leaving.begin() + static_cast<long>(i));
          if (sending) join();  // its place is free: the host has closed it
        }
        clientFramesSent += static_cast<long>(peers.size());
        if (tick % kClientRateHz == 0) {  // once a second one leaves, one comes
          auto goer = peers.begin() + static_cast<long>(static_cast<size_t>(tick / kClientRateHz) % peers.size());
          goer->socket->ShutdownSending();
          leaving.push_back(std::move(*goer));
          peers.erase(goer);
          ++churned;
        }
      }
      auto settle = Clock::now() + std::chrono::milliseconds(1500);
      while (Clock::now() < settle) {
        for (Peer& p : peers) p.Check();
        for (Peer& p : leaving) p.Check();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      for (const auto* list : {&peers, &leaving, &gone})
        for (const Peer& p : *list) {
          piecesGood += p.piecesGood;
          piecesBad += p.piecesBad;
        }
      {
        std::lock_guard<std::mutex> lock(checker.mutex);
        long expected = 0;
        for (const auto* list : {&peers, &leaving, &gone})
          for (const Peer& p : *list) expected += p.sent;
        clientFramesSent = expected;
      }
      connected = nextSerial;
      done = true;
    });

    long statesSent = 0, piecesSent = 0, sendFailures = 0;
    size_t maxQueued = 0;
    auto start = Clock::now();
    auto nextState = start;
    auto stopSending = start + std::chrono::seconds(seconds);
    while (!done) {
      sockets.PollOnce(1);
      auto now = Clock::now();
      if (now >= stopSending) sending = false;
      if (sending && now >= nextState) {
        nextState += std::chrono::milliseconds(1000 / kStateRateHz);
        for (const Connection& c : host.Connections().Entries()) {
          if (wire.SendDivided(c.socket, CK_GAME_STATE, static_cast<uint32_t>(gameState.size()),
                               gameState.data()) == 0) {
            ++statesSent;
            piecesSent += 9;
          } else {
            ++sendFailures;
          }
          maxQueued = std::max(maxQueued, wire.QueuedBytes(c.socket));
        }
      }
    }
    clients.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    host.CloseRoom();

    state.counters["seconds"] = elapsed;
    state.counters["client_frames_sent"] = static_cast<double>(clientFramesSent.load());
    state.counters["client_frames_received"] = static_cast<double>(checker.received);
    state.counters["client_frames_lost"] = static_cast<double>(clientFramesSent.load() - checker.received);
    state.counters["client_frames_corrupted"] = static_cast<double>(checker.corrupted);
    state.counters["states_sent"] = static_cast<double>(statesSent);
    state.counters["state_send_failures"] = static_cast<double>(sendFailures);
    state.counters["pieces_checked_ok"] = static_cast<double>(piecesGood.load());
    state.counters["pieces_bad"] = static_cast<double>(piecesBad.load());
    // Every client's first frame is its CK_VERSION; all others are pieces.
    state.counters["host_frames_lost"] =
        static_cast<double>(piecesSent + connected.load() - piecesGood.load() - piecesBad.load());
    state.counters["clients_replaced"] = static_cast<double>(churned.load());
    state.counters["max_queued_bytes"] = static_cast<double>(maxQueued);
  }
}
BENCHMARK(BM_RoomUnderLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace bkm
