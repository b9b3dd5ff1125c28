// The receive path at full speed: a client's stream of game states of 20
// tanks and 200 shells (7,128-byte bodies, nine CK_DIV pieces each), framed,
// checked, reassembled and read. The argument is the most a read event hands
// over: one TCP segment (1,460), one game state's worth (8,192), or whatever
// the ring has room for (65,536) when the stream keeps the socket full. Compared
// with a plain memcpy of the same bytes, and counted for heap allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/net/reassembly.h"
#include "game/net/stream_buffer.h"
#include "game/net/wire.h"
#include "game/base/error_log.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace bkm {
namespace {

constexpr SocketHandle kSocket = 1;
constexpr int kStatesPerPass = 64;

// Sends into a byte vector and receives from one, as a socket would.
class StreamPort : public SocketPort {
 public:
  std::vector<uint8_t> sent;
  const std::vector<uint8_t>* incoming = nullptr;
  size_t at = 0;
  size_t readLimit = 65536;

  SocketHandle CreateTcp() override { return kNoSocket; }
  bool Bind(SocketHandle, const SocketAddress&) override { return false; }
  bool AllowQuickRebind(SocketHandle) override { return false; }
  bool Listen(SocketHandle, int) override { return false; }
  SocketHandle Accept(SocketHandle, SocketAddress*) override { return kNoSocket; }
  bool Connect(SocketHandle, const SocketAddress&) override { return false; }
  int Send(SocketHandle, const void* data, size_t size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    sent.insert(sent.end(), b, b + size);
    return static_cast<int>(size);
  }
  int Receive(SocketHandle, void* data, size_t size) override {
    size_t n = std::min({size, readLimit, incoming->size() - at});
    if (n == 0) return -1;
    std::memcpy(data, incoming->data() + at, n);
    at += n;
    return static_cast<int>(n);
  }
  bool Shutdown(SocketHandle) override { return false; }
  void Close(SocketHandle) override {}
  bool SetNoDelay(SocketHandle) override { return false; }
  bool RequestEvents(SocketHandle, uint32_t) override { return false; }
  int LastError() const override { return 0; }
};

class NullLog : public ErrorLog {
 public:
  void LogError(const char*) override {}
};

// What a client does with the frames: reassemble, read, mirror the tanks.
class Client : public FrameDispatcher, public DividedMessageHandler {
 public:
  Client() : reassembly_(log_), players_(kMaxPlayers) {}
  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    ++frames;
    if (f.kind == CK_DIV) reassembly_.Accept(f.body, *this);
    return DispatchResult::kKeepReading;
  }
  void OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) override {
    GameStateView view;
    if (kind != CK_GAME_STATE || !ReadGameState(body, view)) return;
    for (uint32_t i = 0; i < view.TankCount(); ++i) view.ApplyTank(i, players_[i]);
    ++states;
  }
  long frames = 0;
  long states = 0;

 private:
  NullLog log_;
  Reassembly reassembly_;
  std::vector<Player> players_;
};

std::vector<uint8_t> GameStateStream() {
  std::vector<Player> players(kMaxPlayers);
  for (size_t i = 0; i < players.size(); ++i) {
    players[i].id = static_cast<uint16_t>(i);
    players[i].x = 100.0 + i;
    players[i].hitPoints = 10;
  }
  std::vector<Shot> shots(200);
  for (size_t i = 0; i < shots.size(); ++i) shots[i].owner = static_cast<uint16_t>(i % 20);
  Body body;
  BuildGameState(body, players, shots);
  uint16_t ownId = 0;
  StreamPort port;
  Wire wire(port, ownId);
  for (int i = 0; i < kStatesPerPass; ++i)
    wire.SendDivided(kSocket, CK_GAME_STATE, static_cast<uint32_t>(body.size()), body.data());
  return port.sent;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> stream = GameStateStream();
  std::vector<uint8_t> out(stream.size());
  for (auto _ : state) {
    std::memcpy(out.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Memcpy);

// Seconds one memcpy of the stream takes, measured in this process.
double MemcpySeconds(const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> out(stream.size());
  constexpr int kReps = 2000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReps; ++i) {
    std::memcpy(out.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kReps;
}

void BM_ReceiveFrames(benchmark::State& state) {
  std::vector<uint8_t> stream = GameStateStream();
  StreamPort port;
  port.incoming = &stream;
  port.readLimit = static_cast<size_t>(state.range(0));
  uint16_t ownId = 0;
  Wire wire(port, ownId);
  StreamBuffer buffer;
  Client client;
  auto pass = [&] {
    port.at = 0;
    while (port.at < stream.size()) wire.ReceiveFrames(kSocket, buffer, client);
  };
  pass();  // the reassembly takes its memory once
  long framesBefore = client.frames;
  long allocationsBefore = allocations.load();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) pass();
  double passSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(state.iterations());
  long allocated = allocations.load() - allocationsBefore;
  long frames = client.frames - framesBefore;
  double seconds = MemcpySeconds(stream);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["times_memcpy"] = passSeconds / seconds;
  state.counters["memcpy_GBps"] = static_cast<double>(stream.size()) / seconds / 1e9;
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_ReceiveFrames)->Arg(1460)->Arg(8192)->Arg(65536);

}  // namespace
}  // namespace bkm
