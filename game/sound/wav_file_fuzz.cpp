// Any bytes given to the WAV reader: it must never read outside them, and
// what it accepts must hold no more sample bytes than the file had.
#include <cstdint>
#include <cstdlib>

#include "game/sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bkm::WavSound sound;
  // 44 bytes: the RIFF head (12), the "fmt " chunk (8 + 16) and the "data" chunk head (8).
  if (bkm::ParseWavFile({data, size}, sound) && sound.data.size() + 44 > size) std::abort();
  return 0;
}
