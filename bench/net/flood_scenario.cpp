// One misbehaving peer against the room, natively: a client that sends its
// host 64 KiB of CK_TEAMCHANGE (5,461 frames) with five others in the room,
// and a host that sends a client 64 KiB of CK_GAMESETTING_END (6,553 frames)
// with 65,536 objects in its map. The bytes come in segments of 1,460 bytes,
// one a millisecond, and the 50 ms timer runs between them, as on a fast
// link. Prints what the flood cost: the host's sprite rebuilds, list
// broadcasts and bytes to the others; the client's mini map rebuilds and
// object copies; and the time the core spent. The sprite and mini map
// pictures themselves are GDI work that comes on top, per rebuild.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/testing/room_rig.h"
#include "game/world/player_list.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using Clock = std::chrono::steady_clock;
using testing::FrameBytes;

constexpr size_t kFloodBytes = 64 * 1024;
constexpr size_t kSegmentBytes = 1460;
constexpr int kOthers = 5;

// The short timer where the room has one (it coalesces the flood's work).
template <typename Room>
void ShortTimer(Room& room) {
  if constexpr (requires { room.OnShortTimer(); }) room.OnShortTimer();
}

// `flood` arrives on `s` a segment a millisecond.
template <typename Room>
double Deliver(testing::FakeSocketPort& port, testing::ManualClock& clock, Room& room, SocketHandle s,
               const std::vector<uint8_t>& flood) {
  const auto start = Clock::now();
  for (size_t at = 0; at < flood.size(); at += kSegmentBytes) {
    const size_t n = std::min(kSegmentBytes, flood.size() - at);
    port.Deliver(s, std::vector<uint8_t>(flood.begin() + at, flood.begin() + at + n));
    room.OnRoomSocketEvent(s, kSocketRead, 0);
    clock.Advance(1);
    if (clock.now % 50 == 0) ShortTimer(room);
  }
  for (int i = 0; i < 4; ++i) {
    clock.Advance(50);
    ShortTimer(room);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<uint8_t> Flood(uint16_t id, uint16_t kind, const std::vector<uint8_t>& body) {
  const std::vector<uint8_t> frame = FrameBytes(id, kind, body);
  std::vector<uint8_t> flood;
  while (flood.size() + frame.size() <= kFloodBytes) flood.insert(flood.end(), frame.begin(), frame.end());
  return flood;
}

void BM_TeamChangeFlood(benchmark::State& state) {
  for (auto _ : state) {
    testing::FakeSocketPort port;
    testing::RoomRig rig(port);
    std::snprintf(rig.settings.playerName, sizeof rig.settings.playerName, "host");
    rig.room.CreateOrChangeRoom();
    std::vector<SocketHandle> clients;
    for (int i = 0; i <= kOthers; ++i) {
      SocketHandle s = port.Arrive();
      rig.room.OnRoomSocketEvent(rig.room.RoomSocket(), kSocketAccept, 0);
      Body name;
      BuildSendName(name, "guest", "");
      port.Deliver(s, FrameBytes(0, CK_SEND_NAME, name));
      rig.room.OnRoomSocketEvent(s, kSocketRead, 0);
      clients.push_back(s);
    }
    rig.clock.Advance(1000);
    for (SocketHandle s : clients) port[s].sent.clear();
    const int rebuilds = rig.shell.playerLists;
    const uint16_t id = rig.room.Host().Connections().FindConnectionBySocket(clients[0])->playerId;
    const std::vector<uint8_t> flood = Flood(id, CK_TEAMCHANGE, {3, 1});
    const double seconds = Deliver(port, rig.clock, rig.room, clients[0], flood);
    size_t toOthers = 0, lists = 0;
    for (int i = 1; i <= kOthers; ++i) {
      toOthers += port[clients[i]].sent.size();
      lists += testing::ParseFrames(port[clients[i]].sent).size();
    }
    state.counters["frames"] = static_cast<double>(flood.size() / 12);
    state.counters["sprite_rebuilds"] = rig.shell.playerLists - rebuilds;
    state.counters["lists_to_the_others"] = static_cast<double>(lists);
    state.counters["bytes_to_the_others"] = static_cast<double>(toOthers);
    state.counters["core_seconds"] = seconds;
  }
}
BENCHMARK(BM_TeamChangeFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MapEndFlood(benchmark::State& state) {
  for (auto _ : state) {
    testing::FakeSocketPort port;
    testing::RoomRig rig(port);
    rig.world.ownPlayerId = kNoPlayerId;
    rig.room.JoinRoom(0x0100007F);
    const SocketHandle host = rig.room.RoomSocket();
    port.Deliver(host, FrameBytes(0xFFFF, CK_VERSION, {1, 0, 0, 4}));
    rig.room.OnRoomSocketEvent(host, kSocketRead, 0);
    rig.world.map.objects.assign(65536, testing::Object(ObjectKind::kObstacle, 0, 0, 10, 10));
    rig.clock.Advance(1000);
    const std::vector<uint8_t> flood = Flood(1, CK_GAMESETTING_END, {});
    const double seconds = Deliver(port, rig.clock, rig.room, host, flood);
    state.counters["frames"] = static_cast<double>(flood.size() / 10);
    state.counters["mini_map_rebuilds"] = rig.shell.mapChanges;
    state.counters["objects_copied"] = static_cast<double>(rig.shell.mapChanges) * 65536;
    state.counters["core_seconds"] = seconds;
  }
}
BENCHMARK(BM_MapEndFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bkm
