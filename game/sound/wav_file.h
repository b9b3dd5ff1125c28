// The rules by which the game reads a sound effect file: a RIFF "WAVE" file
// with a "fmt " chunk of at least 16 bytes and a "data" chunk, in any order,
// other chunks skipped. The format fields are kept as stored: the mixer uses
// them as they stand, so the sound bank takes only formats it can mix.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bkm {

// The PCM part of the "fmt " chunk, 16 bytes in the file.
struct WavFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t samples_per_second = 0;
  uint32_t bytes_per_second = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
};

struct WavSound {
  WavFormat format;
  std::vector<uint8_t> data;  // the "data" chunk's bytes, unchanged
};

// Checks `file` as a whole WAV file and only then replaces `out`:
// - it starts with "RIFF", a size that is the file's size less 8 (nothing may
//   follow the RIFF chunk), and "WAVE";
// - the chunks are walked, word-aligned, until the first "fmt " and the first
//   "data" have been taken; the walk stops at the end of the bytes or at a
//   "fmt " chunk shorter than 16 bytes;
// - a chunk of the walk whose size runs past the end fails the file (the pad
//   byte of a last odd chunk may be missing);
// - both chunks must have been found.
bool ParseWavFile(std::span<const uint8_t> file, WavSound& out);

// Whether the mixer can read samples of `format` and step through them: 8-
// or 16-bit samples, at least one channel, a sample rate, and a block
// alignment that holds one sample of every channel. The format tag is not
// looked at.
bool MixableFormat(const WavFormat& format);

// The file name of sound effect `number`, relative to the current directory:
// "SE\%d.wav". The game loads numbers 0 to kSoundEffectCount − 1.
inline constexpr int kSoundEffectCount = 22;
std::string SoundEffectPath(int number);

}  // namespace bkm
