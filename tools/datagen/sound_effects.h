// The 22 sound effects "SE\%d.wav", synthesized. Numbers are the game's:
// which event plays which number is fixed by the game, the sound is ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bkm::datagen {

struct SoundEffect {
  std::string name;
  std::vector<int16_t> samples;  // mono, kSampleRate
};

// All 22 effects in number order.
std::vector<SoundEffect> MakeSoundEffects();

// A PCM WAV file: "RIFF", "WAVE", a 16-byte "fmt " chunk (1 channel, 16 bits,
// kSampleRate) and the "data" chunk.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples);

}  // namespace bkm::datagen
