// The software mixer: every effect that plays is added, sample by sample and
// each addition saturating on its own, into the device's buffer. Effects keep
// their own format; they are stepped to the device's rate by whole frames
// (integer arithmetic, no interpolation) and narrowed to its channels.
#pragma once

#include <cstdint>

#include "game/sound/wav_file.h"

namespace bkm {

// The wave-out device's format: 16-bit signed mono PCM, 11,025 samples per
// second.
inline constexpr WavFormat kOutputFormat{.format_tag = 1,
                                         .channels = 1,
                                         .samples_per_second = 11025,
                                         .bytes_per_second = 22050,
                                         .block_align = 2,
                                         .bits_per_sample = 16};

// The bytes of one playback buffer of `durationMs` in `output`: whole frames
// only (100 ms of the device's format: 2,204 bytes).
uint32_t PlaybackBufferBytes(const WavFormat& output, uint32_t durationMs);

// Whether mixing one buffer of `length` bytes moves an effect of `effect` on
// by a frame at least. The rate stepping starts anew with every buffer, so an
// effect whose rate is too low for that (under 11 Hz for the device's 100 ms
// buffers) would hold its first frame for ever.
bool MovesOnEachBuffer(const WavFormat& output, uint32_t length, const WavFormat& effect);

// Silence in `format`: 128 for 8-bit samples, 0 for 16-bit ones; other
// sample sizes are left as they are.
void FillSilence(const WavFormat& format, uint8_t* buffer, uint32_t length);

// Adds the effect's frames from `position` (a byte offset into `data`) into
// `buffer`, one output frame after the other, until the buffer or the data
// ends; `position` is left at the next frame to mix, or at `size` when the
// data is used up (a last frame cut short counts as used up). Both formats
// must be mixable (MixableFormat); otherwise, or when a pointer or a length
// is zero, nothing happens.
void MixSound(const WavFormat& output, uint8_t* buffer, uint32_t length, const WavFormat& effect,
              const uint8_t* data, uint32_t size, uint32_t& position);

// Adds one source frame into one output frame. Every output channel takes
// the next source sample, starting again at the first when the source
// frame's samples are used up; 1-byte samples are unsigned, all others signed
// 16-bit little-endian. Each sum is clamped to the output's range; output
// samples other than 1 or 2 bytes are left alone.
void MixFrame(uint8_t* output, uint32_t outputBytes, uint32_t outputChannels, const uint8_t* source,
              uint32_t sourceBytes, uint32_t sourceChannels);

}  // namespace bkm
