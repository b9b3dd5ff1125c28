// The pixel work of rebuilding every tank sprite when the player list
// changes: 20 bodies (32 x 32) and 20 barrels (44 x 44), each with a mask,
// 89 frames turned in fixed point and 270 quarter turns. Compared with the
// 1,000 ms count-down step and the 50 ms in which a join must not show.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "game/graphics/sprite_pixels.h"

namespace bkm {
namespace {

constexpr int kSprites = 40;
constexpr double kCountDownStepMs = 1000;
constexpr double kJoinGoalMs = 50;

struct Frame {
  int32_t w, h;
  std::vector<uint8_t> bits, mask;
};

// What RotationSprite::BuildRotations computes for one picture and its mask.
size_t BuildFrames(std::vector<Frame>& frames, int32_t size) {
  frames.clear();
  const int32_t stride0 = DibStride(size);
  frames.push_back({size, size, std::vector<uint8_t>(stride0 * size, 0x80), std::vector<uint8_t>(stride0 * size, 0)});
  size_t bytes = frames[0].bits.size() * 2;
  for (int32_t a = 1; a <= 89; ++a) {
    const FrameSize s = TurnedFrameSize(size, size, a);
    const int32_t stride = DibStride(s.width);
    Frame f{s.width, s.height, std::vector<uint8_t>(stride * s.height, 0), std::vector<uint8_t>(stride * s.height, 255)};
    TurnPixels(f.bits.data(), f.w, f.h, stride, 360 - a, frames[0].bits.data(), size, size, stride0);
    TurnPixels(f.mask.data(), f.w, f.h, stride, 360 - a, frames[0].mask.data(), size, size, stride0);
    bytes += f.bits.size() * 2;
    frames.push_back(std::move(f));
  }
  for (int32_t a = 90; a <= 359; ++a) {
    const Frame& src = frames[a - 90];
    const int32_t stride = DibStride(src.h);
    Frame f{src.h, src.w, std::vector<uint8_t>(stride * src.w), std::vector<uint8_t>(stride * src.w)};
    QuarterTurnPixels(f.bits.data(), f.w, f.h, stride, src.bits.data(), src.w, src.h, DibStride(src.w));
    QuarterTurnPixels(f.mask.data(), f.w, f.h, stride, src.mask.data(), src.w, src.h, DibStride(src.w));
    bytes += f.bits.size() * 2;
    frames.push_back(std::move(f));
  }
  return bytes;
}

void BM_RebuildTwentyPlayers(benchmark::State& state) {
  std::vector<std::vector<Frame>> sprites(kSprites);
  size_t bytes = 0;
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bytes = 0;
    for (int i = 0; i < kSprites; ++i) bytes += BuildFrames(sprites[i], i % 2 == 0 ? 32 : 44);
    benchmark::DoNotOptimize(sprites.data());
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double ms = totalMs / static_cast<double>(state.iterations());
  state.counters["sprite_MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["of_countdown_step"] = ms / kCountDownStepMs;
  state.counters["of_join_goal"] = ms / kJoinGoalMs;
}
BENCHMARK(BM_RebuildTwentyPlayers)->Unit(benchmark::kMillisecond);

void BM_TurnOneFrame(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  std::vector<uint8_t> src(DibStride(size) * size, 0x80);
  const FrameSize s = TurnedFrameSize(size, size, 45);
  std::vector<uint8_t> dst(DibStride(s.width) * s.height);
  for (auto _ : state) {
    TurnPixels(dst.data(), s.width, s.height, DibStride(s.width), 315, src.data(), size, size, DibStride(size));
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * dst.size());
}
BENCHMARK(BM_TurnOneFrame)->Arg(32)->Arg(44);

void BM_QuarterTurnOneFrame(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = w + 7;
  std::vector<uint8_t> src(DibStride(w) * h, 0x80);
  std::vector<uint8_t> dst(DibStride(h) * w);
  for (auto _ : state) {
    QuarterTurnPixels(dst.data(), h, w, DibStride(h), src.data(), w, h, DibStride(w));
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * dst.size());
}
BENCHMARK(BM_QuarterTurnOneFrame)->Arg(32)->Arg(55);

}  // namespace
}  // namespace bkm

