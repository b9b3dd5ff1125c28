// The map editor on a map of 100,000 objects (a 10,000 x 10,000 map, boxes of
// 20 to 80 pixels in a deterministic scatter), each action as the map maker
// makes it: a rubber band over the whole map at 25 %, a drag of every object
// by 10 pixels, an undo and a redo of that drag, and a save to a file.
// target_% is the time against its goal: 100 ms for the band, the move, the
// undo and the redo, 200 ms for the save (the time column holds the untimed
// steps between the undos and the redos as well; target_% does not). The history run drags every object
// 100 times and reports what the history holds against its 64 MiB budget.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/map_file.h"
#include "common/random.h"
#include "editor/map_editor.h"

namespace bkm::editor {
namespace {

constexpr int kObjects = 100000;
constexpr int32_t kMapSize = 10000;
constexpr double kActionGoalSeconds = 0.100;
constexpr double kSaveGoalSeconds = 0.200;

MapData BigMap() {
  Random random(2026);
  MapData map;
  map.width = map.height = kMapSize;
  map.SetName("bench");
  for (int i = 0; i < kObjects; ++i) {
    MapObject o{};
    o.kind = static_cast<uint8_t>(i % 5);
    o.hp = 1;
    o.picture = static_cast<uint16_t>(kTileFlag | (2 + i % 8));
    o.left = random.Next() * (kMapSize - 100) / Random::kMax;
    o.top = random.Next() * (kMapSize - 100) / Random::kMax;
    o.right = o.left + 20 + random.Next() % 60;
    o.bottom = o.top + 20 + random.Next() % 60;
    map.objects.push_back(o);
  }
  return map;
}

// An editor on the big map with every object selected.
MapEditor AllSelected() {
  MapEditor editor(BigMap());
  editor.SelectAll();
  return editor;
}

// A point of the view over the first object, at 100 % from the map's corner.
Point OverFirst(const MapEditor& editor) {
  const MapObject& o = editor.Map().objects.front();
  return {o.left + 1, o.top + 1};
}

void DragAll(MapEditor& editor, Point at, int32_t by) {
  editor.PressLeft(at, {}, {});
  editor.DragTo({at.x + by, at.y + by}, {});
  editor.ReleaseLeft({});
}

// Times the action, adding its seconds to `seconds`.
template <typename Action>
void Timed(double& seconds, Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The mean time of one action in percent of its goal.
void ReportGoal(benchmark::State& state, double seconds, double goalSeconds) {
  state.counters["target_%"] = 100 * seconds / static_cast<double>(state.iterations()) / goalSeconds;
}

void BM_BandOverTheWholeMap(benchmark::State& state) {
  MapEditor editor(BigMap());
  // At 25 % from (-150, -150), view point (2,600, 2,600) is map point (10,250, 10,250).
  const Viewport view{-150, -150, 25};
  double seconds = 0;
  for (auto _ : state) {
    Timed(seconds, [&] {
      editor.PressLeft({0, 0}, view, {true, false, false});
      editor.DragTo({2600, 2600}, view);
      editor.ReleaseLeft(view);
    });
  }
  if (editor.Document().selection.size() != kObjects) state.SkipWithError("the band missed objects");
  ReportGoal(state, seconds, kActionGoalSeconds);
}

void BM_MoveOfAll(benchmark::State& state) {
  MapEditor editor = AllSelected();
  const Point at = OverFirst(editor);
  int32_t by = 10;
  double seconds = 0;
  for (auto _ : state) {
    Timed(seconds, [&] { DragAll(editor, at, by); });
    by = -by;  // back and forth, so the grab stays over the first object
  }
  ReportGoal(state, seconds, kActionGoalSeconds);
}

// The undo (or the redo) of a move of every object; the other direction runs
// untimed between them.
void UndoOrRedo(benchmark::State& state, bool undo) {
  MapEditor editor = AllSelected();
  DragAll(editor, OverFirst(editor), 10);
  double seconds = 0;
  for (auto _ : state) {
    if (!undo) editor.Undo();
    Timed(seconds, [&] { benchmark::DoNotOptimize(undo ? editor.Undo() : editor.Redo()); });
    if (undo) editor.Redo();
  }
  ReportGoal(state, seconds, kActionGoalSeconds);
}

void BM_Undo(benchmark::State& state) { UndoOrRedo(state, true); }
void BM_Redo(benchmark::State& state) { UndoOrRedo(state, false); }

void BM_Save(benchmark::State& state) {
  const MapData map = BigMap();
  char folder[] = "/tmp/bkm-editor-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/big.mpd";
  double seconds = 0;
  for (auto _ : state) {
    Timed(seconds, [&] {
      if (SaveMapFile(path.c_str(), map) != 1) state.SkipWithError("the save failed");
    });
  }
  state.counters["file_MiB"] = static_cast<double>(SerializeMapFile(map).size()) / (1 << 20);
  ReportGoal(state, seconds, kSaveGoalSeconds);
  std::remove(path.c_str());
  rmdir(folder);
}

void BM_HistoryOfAHundredMovesOfAll(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    MapEditor editor = AllSelected();
    const Point at = OverFirst(editor);
    state.ResumeTiming();
    for (int k = 0; k < 100; ++k) DragAll(editor, at, k % 2 == 0 ? 10 : -10);
    state.PauseTiming();
    state.counters["history_MiB"] = static_cast<double>(editor.HistoryBytes()) / (1 << 20);
    state.counters["budget_MiB"] = static_cast<double>(History::kDefaultBudgetBytes) / (1 << 20);
    int steps = 0;
    while (editor.Undo() == Outcome::kChanged) ++steps;
    state.counters["steps_kept"] = steps;
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BandOverTheWholeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOfAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryOfAHundredMovesOfAll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace bkm::editor
