// A small angular stroke font (capital letters of the titles only), drawn as
// antialiased strokes so it scales to any size.
#pragma once

#include <string_view>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

// Distance to the strokes of `text` set with its top-left corner at (x, y),
// letters `size` pixels high and strokes `weight` pixels wide. Letters without
// a glyph are left as spaces.
Sdf TextShape(std::string_view text, float x, float y, float size, float weight);

// The width that TextShape gives `text` at `size`.
float TextWidth(std::string_view text, float size);

}  // namespace bkm::datagen
