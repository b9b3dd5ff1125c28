// A small offline synthesizer for the sound effects: signals are float
// samples at the game's own output rate, built from tones and noise, shaped
// with envelopes and simple filters, then normalised to a chosen peak.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace bkm::datagen {

// The wave-out device runs at 11025 Hz, 16-bit mono; effects made at that
// rate are mixed sample for sample, with no conversion.
constexpr int kSampleRate = 11025;

using Signal = std::vector<float>;
// A value as a function of the time in seconds from the start of a sound.
using Curve = std::function<float(float t)>;

Signal Silence(float seconds);
// A sine at a frequency that may glide, with its amplitude over time.
Signal Tone(float seconds, const Curve& frequency, const Curve& amplitude);
// A brassy tone: odd and even harmonics falling off with their number.
Signal Horn(float seconds, const Curve& frequency, const Curve& amplitude);
// White noise from a fixed seed.
Signal Noise(float seconds, uint32_t seed, const Curve& amplitude);

// One-pole filters with a cutoff that may move over time, in Hz.
void LowPass(Signal& s, const Curve& cutoff);
void HighPass(Signal& s, const Curve& cutoff);
// A resonant band around `centre` Hz (two-pole).
void BandPass(Signal& s, float centre, float q);

// Adds `add` into `into` starting `at` seconds in, growing `into` as needed.
void MixInto(Signal& into, const Signal& add, float at = 0, float gain = 1);

// Envelope curves.
Curve Constant(float v);
Curve Decay(float seconds);                      // e^(−t / seconds)
Curve Hit(float attack, float decay);            // a quick rise, then Decay
Curve Glide(float from, float to, float seconds); // exponential glide, then holds
Curve Note(float attack, float hold, float release);

// Scales so that the largest magnitude is `peak` (0 to 1), rises from silence
// over the first millisecond and fades the last ten to silence, and converts to 16-bit samples. A `drive` above 0
// first rounds off the loudest peaks (tanh), so short bangs sound fuller
// without ever reaching full scale.
std::vector<int16_t> Finish(Signal s, float peak, float drive = 0);

}  // namespace bkm::datagen
