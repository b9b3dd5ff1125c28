// Any bytes given to the BMP header reader: it must never read outside them,
// and a header it accepts must describe pixel rows that lie inside the file.
#include <cstdint>
#include <cstdlib>

#include "common/picture_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bkm::BmpInfo info;
  if (!bkm::ReadBmpInfo({data, size}, info)) return 0;
  const uint64_t stride = ((static_cast<uint64_t>(info.width) * info.bits_per_pixel + 31) / 32) * 4;
  if (info.width <= 0 || info.height <= 0 || info.pixel_offset + stride * info.height > size) std::abort();
  return 0;
}
