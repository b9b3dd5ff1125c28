// The pixel work of rebuilding every tank sprite when the player list
// changes, for 20 players: bodies of 32 x 32 and barrels of 44 x 44 pictures
// whose tanks fill a part of them, as the generated tank types do.
//
// Whole frames: every one of the 40 sprites turns its picture and its mask
// into 360 whole frames (89 in fixed point, 270 quarter turns).
// Opaque parts: the 40 pictures are turned keeping only each frame's opaque
// part, and the masks once for each tank type in use (5 types, 10 masks).
//
// Compared with the 1,000 ms count-down step and the 50 ms goal of a
// rebuild; the bytes the frames hold are counted too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/graphics/sprite_pixels.h"

namespace bkm {
namespace {

constexpr int kPlayers = 20;
constexpr int kTankTypes = 5;
constexpr double kCountDownStepMs = 1000;
constexpr double kRebuildGoalMs = 50;

struct Frame {
  int32_t w = 0, h = 0;
  BlockRect part;
  std::vector<uint8_t> bits;
};

// A size x size picture (transparent 0) or mask (transparent 255) with the
// tank in the box (left, bottom, width, height).
Frame Picture(int32_t size, const BlockRect& tank, uint8_t transparent) {
  Frame f{size, size, {0, 0, size, size}, std::vector<uint8_t>(static_cast<size_t>(DibStride(size)) * size, transparent)};
  for (int32_t j = tank.bottom; j < tank.bottom + tank.height; ++j)
    for (int32_t i = tank.left; i < tank.left + tank.width; ++i)
      std::memset(&f.bits[static_cast<size_t>(j) * DibStride(size) + i * 3], transparent == 0 ? 0x80 : 0, 3);
  return f;
}
const Frame kBody = Picture(32, {1, 5, 30, 22}, 0), kBodyMask = Picture(32, {1, 5, 30, 22}, 255);
const Frame kBarrel = Picture(44, {13, 14, 26, 16}, 0), kBarrelMask = Picture(44, {13, 14, 26, 16}, 255);

size_t Bytes(const std::vector<Frame>& frames) {
  size_t bytes = 0;
  for (const Frame& f : frames) bytes += f.bits.size();
  return bytes;
}

// 360 whole frames of one picture or mask.
size_t WholeFrames(std::vector<Frame>& frames, const Frame& zero, uint8_t transparent) {
  frames.clear();
  frames.reserve(360);
  frames.push_back(zero);
  for (int32_t a = 1; a <= 89; ++a) {
    const FrameSize s = TurnedFrameSize(zero.w, zero.h, a);
    Frame f{s.width, s.height, {}, std::vector<uint8_t>(static_cast<size_t>(DibStride(s.width)) * s.height, transparent)};
    TurnPixels(f.bits.data(), f.w, f.h, DibStride(f.w), 360 - a, zero.bits.data(), zero.w, zero.h, DibStride(zero.w));
    frames.push_back(std::move(f));
  }
  for (int32_t a = 90; a <= 359; ++a) {
    const Frame& src = frames[a - 90];
    Frame f{src.h, src.w, {}, std::vector<uint8_t>(static_cast<size_t>(DibStride(src.h)) * src.w)};
    QuarterTurnPixels(f.bits.data(), f.w, f.h, DibStride(f.w), src.bits.data(), src.w, src.h, DibStride(src.w));
    frames.push_back(std::move(f));
  }
  return Bytes(frames);
}

// 360 frames of one picture or mask keeping only their opaque parts, as
// TurnedBlocks builds them.
size_t OpaqueParts(std::vector<Frame>& frames, const Frame& whole, uint8_t transparent) {
  const int32_t stride0 = DibStride(whole.w);
  const BlockRect part0 = OpaqueBounds(whole.bits.data(), whole.w, whole.h, stride0, transparent);
  Frame zero{whole.w, whole.h, part0, std::vector<uint8_t>(static_cast<size_t>(DibStride(part0.width)) * part0.height)};
  CopyBlockPart(zero.bits.data(), DibStride(part0.width), whole.bits.data(), stride0, part0);
  frames.clear();
  frames.reserve(360);  // frame 0 is read while the others are added
  frames.push_back(std::move(zero));
  const Frame& z = frames[0];
  for (int32_t a = 1; a <= 89; ++a) {
    const FrameSize s = TurnedFrameSize(z.w, z.h, a);
    const BlockRect part =
        TurnedOpaquePart(s.width, s.height, 360 - a, z.bits.data(), z.part, z.w, z.h, DibStride(z.part.width), transparent);
    Frame f{s.width, s.height, part, std::vector<uint8_t>(static_cast<size_t>(DibStride(part.width)) * part.height, transparent)};
    TurnPixels(f.bits.data(), part, DibStride(part.width), s.width, s.height, 360 - a, z.bits.data(), z.part, z.w, z.h,
               DibStride(z.part.width));
    frames.push_back(std::move(f));
  }
  for (int32_t a = 90; a <= 359; ++a) {
    const Frame& src = frames[a - 90];
    const BlockRect part = QuarterTurnedRect(src.part, src.h);
    Frame f{src.h, src.w, part, std::vector<uint8_t>(static_cast<size_t>(DibStride(part.width)) * part.height)};
    QuarterTurnPixels(f.bits.data(), part.width, part.height, DibStride(part.width), src.bits.data(), src.part.width,
                      src.part.height, DibStride(src.part.width));
    frames.push_back(std::move(f));
  }
  return Bytes(frames);
}

template <typename Build>
void Report(benchmark::State& state, Build build) {
  double totalMs = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bytes = build();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double ms = totalMs / static_cast<double>(state.iterations());
  state.counters["sprite_MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["of_countdown_step"] = ms / kCountDownStepMs;
  state.counters["of_rebuild_goal"] = ms / kRebuildGoalMs;
}

void BM_RebuildTwentyPlayersWholeFrames(benchmark::State& state) {
  std::vector<std::vector<Frame>> layers(4 * kPlayers);
  Report(state, [&] {
    size_t bytes = 0;
    for (int p = 0; p < kPlayers; ++p) {
      bytes += WholeFrames(layers[4 * p], kBody, 0) + WholeFrames(layers[4 * p + 1], kBodyMask, 255);
      bytes += WholeFrames(layers[4 * p + 2], kBarrel, 0) + WholeFrames(layers[4 * p + 3], kBarrelMask, 255);
    }
    benchmark::DoNotOptimize(layers.data());
    return bytes;
  });
}
BENCHMARK(BM_RebuildTwentyPlayersWholeFrames)->Unit(benchmark::kMillisecond);

// The pictures of every slot and the masks of the types in use, from nothing.
void BM_RebuildTwentyPlayersOpaqueParts(benchmark::State& state) {
  std::vector<std::vector<Frame>> layers(2 * kPlayers + 2 * kTankTypes);
  Report(state, [&] {
    size_t bytes = 0;
    for (int p = 0; p < kPlayers; ++p)
      bytes += OpaqueParts(layers[2 * p], kBody, 0) + OpaqueParts(layers[2 * p + 1], kBarrel, 0);
    for (int t = 0; t < kTankTypes; ++t) {
      bytes += OpaqueParts(layers[2 * kPlayers + 2 * t], kBodyMask, 255);
      bytes += OpaqueParts(layers[2 * kPlayers + 2 * t + 1], kBarrelMask, 255);
    }
    benchmark::DoNotOptimize(layers.data());
    return bytes;
  });
}
BENCHMARK(BM_RebuildTwentyPlayersOpaqueParts)->Unit(benchmark::kMillisecond);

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
