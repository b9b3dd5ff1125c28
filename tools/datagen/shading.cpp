#include "tools/datagen/shading.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/noise.h"

namespace bkm::datagen {

Shader Bevel(Sdf shape, Shader base, float width, float strength) {
  return [=](float x, float y) {
    Colour c = base(x, y);
    float d = shape(x, y);
    if (-d >= width) return c;
    // The outward normal from the distance field's gradient.
    const float e = 0.5f;
    float nx = shape(x + e, y) - shape(x - e, y);
    float ny = shape(x, y + e) - shape(x, y - e);
    float len = std::hypot(nx, ny);
    if (len < 1e-6f) return c;
    float facing = -(nx + ny) / (len * 1.41421356f);  // 1 towards the top left
    float edge = 1 - std::clamp(-d / width, 0.0f, 1.0f);
    return Scale(c, 1 + strength * facing * edge);
  };
}

Shader Bevel(Sdf shape, Colour base, float width, float strength) {
  return Bevel(std::move(shape), [base](float, float) { return base; }, width, strength);
}

Shader Grain(Colour base, float amount, float cell, int period, uint32_t seed) {
  return [=](float x, float y) {
    float n = Fractal(x, y, cell, period, 3, seed);
    return Scale(base, 1 + amount * (2 * n - 1));
  };
}

}  // namespace bkm::datagen
