// PNG files of 24-bit pictures, for pictures that people look at: every row
// filtered by its left neighbour and the whole compressed with deflate (fixed
// codes, matches found through a hash of three bytes).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mpdtool/map_render.h"

namespace bkm::maptools {

std::vector<uint8_t> EncodePng(const RgbImage& image);

// The zlib stream of `data`, as a PNG's image data holds it.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data);

}  // namespace bkm::maptools
