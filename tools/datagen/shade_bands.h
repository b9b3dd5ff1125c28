// Outside the vision cone the game darkens its view by an AND of every colour
// byte with 0xAA. A byte keeps about two thirds of its value under that AND
// only when its bit pairs, from the top, are 00 or 11: then AND keeps the
// upper bit of each pair, two thirds of the pair. Such bytes lie in a few
// bands; bytes between them lose most of their value (64 to 127) or almost
// none (128 to 191), which turns a colour's hue. The ground textures keep
// every channel in these bands, so that shade darkens them by a third and
// leaves their hue as it was.
#pragma once

#include <cstdint>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

// The bytes whose AND with 0xAA is two thirds of them, within 2 %:
// 0, 3, 12, 15, 48-51, 60-63, 192-207 and 240-255.
bool InShadeBands(uint8_t v);
// The byte of the bands nearest to `v` (the lower one of two as near).
uint8_t NearestInShadeBands(uint8_t v);
// A colour of the bands, given as bytes that may lie outside them.
Colour ShadeSafe(int r, int g, int b);
// Every channel of every pixel moved to the nearest byte of the bands.
void KeepInShadeBands(Canvas& canvas);

}  // namespace bkm::datagen
