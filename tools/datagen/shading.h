// Shaders shared by the pictures: bevelled edges lit from the top left, and
// textures from noise.
#pragma once

#include <cstdint>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

// `base` lit as a raised shape: within `width` pixels of its edge the side
// facing the top left is lighter and the other darker, by up to `strength`.
Shader Bevel(Sdf shape, Shader base, float width, float strength);
Shader Bevel(Sdf shape, Colour base, float width, float strength);

// `base` varied in brightness by ± `amount` with fractal noise of the given
// cell size (tiling every `period` cells when above 0).
Shader Grain(Colour base, float amount, float cell, int period, uint32_t seed);

// Colour with its brightness multiplied by k (clamped later when encoded).
inline Colour Lit(Colour c, float k) { return Scale(c, k); }

}  // namespace bkm::datagen
