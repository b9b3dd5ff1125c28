#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>

#include "common/random.h"

namespace bkm::datagen {

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kDt = 1.0f / kSampleRate;

size_t Samples(float seconds) { return static_cast<size_t>(std::lround(seconds * kSampleRate)); }

template <typename Wave>
Signal Oscillator(float seconds, const Curve& frequency, const Curve& amplitude, Wave wave) {
  Signal s(Samples(seconds));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = i * kDt;
    s[i] = amplitude(t) * wave(static_cast<float>(phase), frequency(t));
    phase += frequency(t) * kDt;
    phase -= std::floor(phase);
  }
  return s;
}

}  // namespace

Signal Silence(float seconds) { return Signal(Samples(seconds), 0.0f); }

Signal Tone(float seconds, const Curve& frequency, const Curve& amplitude) {
  return Oscillator(seconds, frequency, amplitude, [](float p, float) { return std::sin(kTwoPi * p); });
}

Signal Horn(float seconds, const Curve& frequency, const Curve& amplitude) {
  return Oscillator(seconds, frequency, amplitude, [](float p, float f) {
    float v = 0;
    // Harmonics up to just below half the sample rate, so nothing folds back.
    for (int h = 1; h <= 7 && h * f < kSampleRate * 0.45f; ++h) v += std::sin(kTwoPi * p * h) / (h * 0.9f + 0.1f * h * h);
    return v * 0.6f;
  });
}

Signal Noise(float seconds, uint32_t seed, const Curve& amplitude) {
  Random random(seed);
  Signal s(Samples(seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude(i * kDt) * (random.Next() / 16383.5f - 1.0f);
  return s;
}

void LowPass(Signal& s, const Curve& cutoff) {
  float y = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float a = 1 - std::exp(-kTwoPi * cutoff(i * kDt) * kDt);
    y += a * (s[i] - y);
    s[i] = y;
  }
}

void HighPass(Signal& s, const Curve& cutoff) {
  float low = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float a = 1 - std::exp(-kTwoPi * cutoff(i * kDt) * kDt);
    low += a * (s[i] - low);
    s[i] -= low;
  }
}

void BandPass(Signal& s, float centre, float q) {
  // The constant-peak band-pass biquad.
  float w = kTwoPi * centre * kDt, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
  float b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (float& v : s) {
    float y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = v;
    y2 = y1;
    y1 = y;
    v = y;
  }
}

void MixInto(Signal& into, const Signal& add, float at, float gain) {
  size_t start = Samples(at);
  if (into.size() < start + add.size()) into.resize(start + add.size(), 0.0f);
  for (size_t i = 0; i < add.size(); ++i) into[start + i] += gain * add[i];
}

Curve Constant(float v) {
  return [v](float) { return v; };
}

Curve Decay(float seconds) {
  return [seconds](float t) { return std::exp(-t / seconds); };
}

Curve Hit(float attack, float decay) {
  return [=](float t) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); };
}

Curve Glide(float from, float to, float seconds) {
  return [=](float t) { return t >= seconds ? to : from * std::pow(to / from, t / seconds); };
}

Curve Note(float attack, float hold, float release) {
  return [=](float t) {
    if (t < attack) return t / attack;
    if (t < attack + hold) return 1.0f;
    return std::max(0.0f, 1 - (t - attack - hold) / release);
  };
}

float Peak(const Signal& s) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  return top;
}

std::vector<int16_t> Finish(Signal s, float peak, float drive) {
  if (drive > 0 && Peak(s) > 0) {
    const float in = 1 / Peak(s);
    for (float& v : s) v = std::tanh(drive * v * in);
  }
  const float top = Peak(s);
  const float gain = top > 0 ? peak / top : 0;
  const size_t fade = std::min(s.size(), Samples(0.01f)), rise = std::min(s.size(), Samples(0.001f));
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    float v = s[i] * gain;
    if (i < rise) v *= static_cast<float>(i) / rise;
    if (i >= s.size() - fade) v *= static_cast<float>(s.size() - i) / fade;
    out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  return out;
}

}  // namespace bkm::datagen
