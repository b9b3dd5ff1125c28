// One fill of a playback buffer with 20 effects playing at once: silence,
// then every effect mixed in from its position, as the playback thread does
// under its lock. Compared with the 100 ms the buffer plays for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/sound/mixer.h"
#include "game/sound/sound_engine.h"

namespace bkm {
namespace {

constexpr int kEffects = 20;
constexpr double kBufferMs = SoundEngine::kBufferDurationMs;

struct Effect {
  WavFormat format;
  std::vector<uint8_t> data;
  uint32_t position = 0;
};

WavFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return {1, channels, rate, rate * align, align, bits};
}

// Two seconds of noise-like samples, so that sums clip now and then.
Effect MakeEffect(const WavFormat& f, uint32_t seed) {
  Effect e{f, std::vector<uint8_t>(static_cast<size_t>(f.bytes_per_second) * 2), 0};
  for (uint8_t& b : e.data) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return e;
}

void FillOnce(std::vector<Effect>& effects, std::vector<uint8_t>& buffer) {
  const uint32_t length = static_cast<uint32_t>(buffer.size());
  FillSilence(kOutputFormat, buffer.data(), length);
  for (Effect& e : effects) {
    MixSound(kOutputFormat, buffer.data(), length, e.format, e.data.data(), static_cast<uint32_t>(e.data.size()),
             e.position);
    if (e.position >= e.data.size()) e.position = 0;
  }
}

void RunFills(benchmark::State& state, std::vector<Effect> effects) {
  std::vector<uint8_t> buffer(PlaybackBufferBytes(kOutputFormat, SoundEngine::kBufferDurationMs));
  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FillOnce(effects, buffer);
    benchmark::DoNotOptimize(buffer.data());
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double ms = totalMs / static_cast<double>(state.iterations());
  state.counters["buffer_bytes"] = static_cast<double>(buffer.size());
  state.counters["share_of_100ms_pct"] = 100 * ms / kBufferMs;
}

// The game's own effects: 16-bit mono at the device's rate.
void BM_TwentyDeviceFormatEffects(benchmark::State& state) {
  std::vector<Effect> effects;
  for (int i = 0; i < kEffects; ++i) effects.push_back(MakeEffect(kOutputFormat, i + 1));
  RunFills(state, std::move(effects));
}
BENCHMARK(BM_TwentyDeviceFormatEffects);

// Effects from other tools: 8-bit 22,050 Hz, 16-bit stereo 44,100 Hz, 8,000 Hz.
void BM_TwentyMixedFormatEffects(benchmark::State& state) {
  const WavFormat formats[] = {Pcm(1, 22050, 8), Pcm(2, 44100, 16), Pcm(1, 8000, 16), kOutputFormat};
  std::vector<Effect> effects;
  for (int i = 0; i < kEffects; ++i) effects.push_back(MakeEffect(formats[i % 4], i + 1));
  RunFills(state, std::move(effects));
}
BENCHMARK(BM_TwentyMixedFormatEffects);

}  // namespace
}  // namespace bkm
