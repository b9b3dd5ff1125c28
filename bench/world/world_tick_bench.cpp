// One simulation tick of a full room: 20 tanks all driving and firing, a
// shot table of 200 slots all in flight after the tick's shots, on a
// 10,000 x 10,000 map of 100, 1,000 or 10,000 objects. Every iteration starts
// from the same tanks and shells; the map itself does not change (its objects
// absorb shells or let them pass, none takes damage).
//
// Only the tick is timed, not the copying back of tanks and shells before it.
// budget_% is the tick's share of the 40 ms tick period on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "game/world/collision.h"
#include "game/world/tick.h"
#include "game/world/world.h"

namespace bkm {
namespace {

constexpr int kMapSize = 10000;
constexpr int kTanks = 20;
constexpr int kNoa = 10;

struct QuietEvents : WorldEvents {
  void SoundEventAnnounced(const SoundEvent&) override { ++count; }
  void ObjectChanged(size_t) override { ++count; }
  void BattleEnded() override { ++count; }
  int count = 0;
};

// Obstacles, hollows, terrain and background in a deterministic scatter.
std::vector<MapObject> Objects(int n, Random& random) {
  static constexpr ObjectKind kKinds[] = {ObjectKind::kObstacle, ObjectKind::kTerrain,
                                          ObjectKind::kBackground, ObjectKind::kHollow};
  std::vector<MapObject> objects;
  for (int i = 0; i < n; ++i) {
    MapObject o{};
    o.kind = static_cast<uint8_t>(kKinds[i % 4]);
    o.team = kNoTeam;
    o.left = random.Next() * (kMapSize - 100) / Random::kMax;
    o.top = random.Next() * (kMapSize - 100) / Random::kMax;
    o.right = o.left + 20 + random.Next() % 60;
    o.bottom = o.top + 20 + random.Next() % 60;
    objects.push_back(o);
  }
  return objects;
}

// A random place where a 30 x 30 box meets nothing.
Position FreePlace(const World& w, Random& random) {
  for (;;) {
    Position p{100.5 + random.Next() * (kMapSize - 200) / Random::kMax,
               100.5 + random.Next() * (kMapSize - 200) / Random::kMax};
    Sweep box(p, p, kTankBoxSize, kTankBoxSize);
    if (ObjectTest(w.map, box, false) == kNothingHit && TankTest(w.players, box, kNoPlayerId) == kNoHit) {
      return p;
    }
  }
}

World FullRoom(int objects) {
  Random random(2026);
  World w;
  w.map.width = w.map.height = kMapSize;
  w.map.objects = Objects(objects, random);
  w.setting = {kViewWidth, kViewHeight, kTankHalfSize, 7, kNoa, 99, 7};
  w.teamsAtStart = kTanks;
  for (uint16_t id = 0; id < kTanks; ++id) {
    Player p{};
    p.id = id;
    p.team = static_cast<uint8_t>(id);
    Position at = FreePlace(w, random);
    p.x = at.x;
    p.y = at.y;
    p.bodyAngle = static_cast<int16_t>(random.Next() % 360);
    p.hitPoints = 99;
    p.scopeDistance = 300;
    w.players.push_back(p);
  }
  AllocateShotTable(w.shots, kNoa * kTanks);
  // 180 shells in flight; the tanks' 20 shots fill the rest of the table.
  for (int i = 0; i < kNoa * kTanks - kTanks; ++i) {
    Shot& s = w.shots.slots[i];
    Position at = FreePlace(w, random);
    s.owner = static_cast<uint16_t>(i % kTanks);
    s.state = kShotFlying;
    s.x = at.x;
    s.y = at.y;
    s.direction = static_cast<int16_t>(random.Next() % 360);
    s.speed = 14;
    s.rangeLeft = 300;
  }
  return w;
}

// The tick's kept object scan is dropped, so the next tick makes it afresh (a
// build that keeps none makes it every tick anyway).
template <typename W>
void ForgetObjectScan(W& w) {
  if constexpr (requires { w.objectScan.reset(); }) w.objectScan.reset();
}

// With `firstTick` every tick is the first on its map: the tick's object scan
// is made afresh, as at a battle's first tick.
void RunTicks(benchmark::State& state, bool firstTick) {
  const int objects = static_cast<int>(state.range(0));
  World w = FullRoom(objects);
  const std::vector<Player> players = w.players;
  const std::vector<Shot> shots = w.shots.slots;
  QuietEvents events;
  ControlState hostKeys = 0;
  double seconds = 0;
  for (auto _ : state) {
    w.players = players;
    w.shots.slots = shots;
    for (Player& p : w.players) p.controls = control::kForward | control::kBodyLeft | control::kFire;
    if (firstTick) ForgetObjectScan(w);
    auto start = std::chrono::steady_clock::now();
    RunTick(w, events, hostKeys);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(w.shots.slots.data());
    state.SetIterationTime(took.count());
    seconds += took.count();
  }
  state.SetComplexityN(objects);
  state.counters["budget_%"] = 100 * seconds / static_cast<double>(state.iterations()) / 0.040;
  state.counters["events/tick"] = benchmark::Counter(events.count, benchmark::Counter::kAvgIterations);
}
void BM_Tick(benchmark::State& state) { RunTicks(state, false); }
void BM_FirstTick(benchmark::State& state) { RunTicks(state, true); }
BENCHMARK(BM_Tick)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FirstTick)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bkm
