// The rubber band of the map view over a map of 320,000 or 1,000,000 objects
// (a grid of 10 x 10 boxes): a band over all of them that selects every one
// (Shift), and one that takes every one out of a full selection (Shift+Ctrl).
// Compare with the goal of under 1 s for a million objects; the time of one
// release (where the band toggles the objects) is what is measured.
#include <benchmark/benchmark.h>

#include "editor/view_editing.h"

namespace bkm::editor {
namespace {

constexpr int32_t kColumns = 1000;

EditorDocument Grid(int64_t count) {
  EditorDocument doc;
  doc.map.objects.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const int32_t x = static_cast<int32_t>(i % kColumns) * 10, y = static_cast<int32_t>(i / kColumns) * 10;
    doc.map.objects.push_back({0, 1, 4, 0, 0, x, y, x + 8, y + 8});
  }
  return doc;
}

void Band(benchmark::State& state, bool deselect) {
  const int64_t count = state.range(0);
  const EditorDocument grid = Grid(count);
  const Point end{kColumns * 10, static_cast<int32_t>(count / kColumns + 1) * 10};
  for (auto _ : state) {
    state.PauseTiming();
    EditorDocument doc = grid;
    ViewEditing view;
    if (deselect) {
      for (size_t i = 0; i < doc.map.objects.size(); ++i) Select(doc, i);
      doc.primary = 0;
    }
    PressLeft(doc, view, {-1, -1}, {0, 0}, {true, deselect, false});
    DragTo(doc, view, end, {0, 0});
    state.ResumeTiming();
    ReleaseLeft(doc, view, {0, 0});
    benchmark::DoNotOptimize(doc.selection.size());
    if (doc.selection.size() != (deselect ? 0u : static_cast<size_t>(count))) state.SkipWithError("wrong selection");
  }
  state.counters["objects"] = static_cast<double>(count);
}

void BM_BandSelectsAll(benchmark::State& state) { Band(state, false); }
void BM_BandDeselectsAll(benchmark::State& state) { Band(state, true); }

BENCHMARK(BM_BandSelectsAll)->Arg(320000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandDeselectsAll)->Arg(320000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bkm::editor
