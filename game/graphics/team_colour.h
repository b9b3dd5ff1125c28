// The colours of the 20 teams, as Windows colour values (0x00BBGGRR).
#pragma once

#include <cstdint>

namespace bkm {

using Colour = uint32_t;

constexpr Colour MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
  return red | (green << 8) | (static_cast<uint32_t>(blue) << 16);
}
constexpr uint8_t RedOf(Colour c) { return c & 0xFF; }
constexpr uint8_t GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(Colour c) { return (c >> 16) & 0xFF; }

// The colour of team 0-19; black for any other number.
Colour TeamColour(uint8_t team);

}  // namespace bkm
