// Deterministic value noise for textures. Every function is a pure function of
// its arguments (integer hashing, no state), so pictures come out the same
// bytes on every run.
#pragma once

#include <cstdint>

namespace bkm::datagen {

// A well-mixed 32-bit hash of three integers.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
// Hash as a float in [0, 1).
float Hash01(int32_t x, int32_t y, uint32_t seed);

// Smooth value noise in [0, 1) at (x, y) on a lattice of `cell` pixels. When
// `period` is above 0 the lattice wraps every `period` cells, so a picture of
// period × cell pixels tiles without a seam.
float ValueNoise(float x, float y, float cell, int period, uint32_t seed);

// Sum of `octaves` layers of ValueNoise, each half the cell of the one before,
// normalised to [0, 1). A positive `period` tiles as above (doubling per octave).
float Fractal(float x, float y, float cell, int period, int octaves, uint32_t seed);

}  // namespace bkm::datagen
