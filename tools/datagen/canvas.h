// A floating-point RGBA drawing surface for the generated pictures, with
// antialiased shapes given as signed distance functions (negative inside, in
// pixels). Everything is deterministic: no clock, no global state.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace bkm::datagen {

struct Colour {
  float r = 0, g = 0, b = 0;
};

Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float k);
Colour Rgb(int r, int g, int b);
// A channel (0 to 1, clamped) as the byte the picture files hold.
uint8_t ChannelByte(float v);

// Distance from (x, y) to a shape; negative inside.
using Sdf = std::function<float(float x, float y)>;
// Colour of a shape at (x, y), so shapes can carry gradients and texture.
using Shader = std::function<Colour(float x, float y)>;

class Canvas {
 public:
  Canvas(int width, int height, Colour fill = {}, float alpha = 1.0f);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Colour At(int x, int y) const { return rgb_[Index(x, y)]; }
  float AlphaAt(int x, int y) const { return alpha_[Index(x, y)]; }
  void Set(int x, int y, Colour c, float alpha = 1.0f);

  // Lays `c` over the pixel with the given coverage (0 to 1).
  void Blend(int x, int y, Colour c, float coverage);
  // Fills a shape, antialiased over one pixel at its edge; a pixel's centre is
  // at (x + 0.5, y + 0.5).
  void Fill(const Sdf& shape, const Shader& shader, float opacity = 1.0f);
  void Fill(const Sdf& shape, Colour c, float opacity = 1.0f) {
    Fill(shape, [c](float, float) { return c; }, opacity);
  }
  // Recolours every pixel: f gets the pixel centre and its current colour.
  void Paint(const std::function<Colour(float x, float y, Colour now)>& f);
  // Copies `src` with its alpha over this canvas at (dx, dy).
  void Draw(const Canvas& src, int dx, int dy);

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_;
  int height_;
  std::vector<Colour> rgb_;
  std::vector<float> alpha_;
};

// Shape helpers.
float SdCircle(float x, float y, float cx, float cy, float r);
// A box centred at (cx, cy) with half sizes hw, hh and corner radius r.
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float r = 0);
// A stroke from (ax, ay) to (bx, by) of half width hw with round ends.
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float hw);
// A five-pointed star centred at (cx, cy), one point up, outer radius r; `inner`
// (0 to 1) sets how deep the notches are.
float SdStar(float x, float y, float cx, float cy, float r, float inner);
inline float Union(float a, float b) { return a < b ? a : b; }
inline float Subtract(float a, float b) { return a > -b ? a : -b; }

}  // namespace bkm::datagen
