#include "tools/datagen/shade_bands.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace bkm::datagen {

namespace {

struct Band {
  int low, high;
};
constexpr std::array<Band, 8> kBands = {{{0, 0}, {3, 3}, {12, 12}, {15, 15}, {48, 51}, {60, 63}, {192, 207},
                                         {240, 255}}};

float Level(uint8_t v) { return v / 255.0f; }

}  // namespace

bool InShadeBands(uint8_t v) {
  return std::any_of(kBands.begin(), kBands.end(), [v](Band b) { return v >= b.low && v <= b.high; });
}

uint8_t NearestInShadeBands(uint8_t v) {
  int best = 0;
  for (Band b : kBands) {
    const int nearest = std::clamp(static_cast<int>(v), b.low, b.high);
    if (std::abs(nearest - v) < std::abs(best - v)) best = nearest;
  }
  return static_cast<uint8_t>(best);
}

Colour ShadeSafe(int r, int g, int b) {
  const auto in = [](int v) { return Level(NearestInShadeBands(static_cast<uint8_t>(std::clamp(v, 0, 255)))); };
  return {in(r), in(g), in(b)};
}

void KeepInShadeBands(Canvas& canvas) {
  canvas.Paint([](float, float, Colour c) {
    return Colour{Level(NearestInShadeBands(ChannelByte(c.r))), Level(NearestInShadeBands(ChannelByte(c.g))),
                  Level(NearestInShadeBands(ChannelByte(c.b)))};
  });
}

}  // namespace bkm::datagen
