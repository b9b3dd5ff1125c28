#include "tools/datagen/canvas.h"

#include <algorithm>
#include <cmath>

namespace bkm::datagen {

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Colour Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

uint8_t ChannelByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Canvas::Canvas(int width, int height, Colour fill, float alpha)
    : width_(width),
      height_(height),
      rgb_(static_cast<size_t>(width) * height, fill),
      alpha_(static_cast<size_t>(width) * height, alpha) {}

void Canvas::Set(int x, int y, Colour c, float alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  rgb_[Index(x, y)] = c;
  alpha_[Index(x, y)] = alpha;
}

void Canvas::Blend(int x, int y, Colour c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
  coverage = std::min(coverage, 1.0f);
  size_t i = Index(x, y);
  float a = alpha_[i];
  float out = coverage + a * (1 - coverage);
  // Colour weighted by coverage so that blending onto transparency keeps the
  // shape's own colour instead of darkening towards the transparent black.
  rgb_[i] = Mix(rgb_[i], c, out > 0 ? coverage / out : 1.0f);
  alpha_[i] = out;
}

void Canvas::Fill(const Sdf& shape, const Shader& shader, float opacity) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = shape(px, py);
      float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (coverage > 0) Blend(x, y, shader(px, py), coverage * opacity);
    }
  }
}

void Canvas::Paint(const std::function<Colour(float, float, Colour)>& f) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) rgb_[Index(x, y)] = f(x + 0.5f, y + 0.5f, rgb_[Index(x, y)]);
}

void Canvas::Draw(const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) Blend(x + dx, y + dy, src.At(x, y), src.AlphaAt(x, y));
}

float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float SdBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by, float hw) {
  float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
  float len2 = vx * vx + vy * vy;
  float t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - vx * t, py - vy * t) - hw;
}

float SdStar(float x, float y, float cx, float cy, float r, float inner) {
  const float k1x = 0.809016994f, k1y = -0.587785252f, k2x = -k1x, k2y = k1y;
  // Fold the plane into one of the star's ten symmetric wedges (y up).
  float px = std::fabs(x - cx), py = cy - y;
  float d = std::max(k1x * px + k1y * py, 0.0f);
  px -= 2 * d * k1x;
  py -= 2 * d * k1y;
  d = std::max(k2x * px + k2y * py, 0.0f);
  px -= 2 * d * k2x;
  py -= 2 * d * k2y;
  px = std::fabs(px);
  py -= r;
  const float bax = inner * -k1y, bay = inner * k1x - 1;
  float h = std::clamp((px * bax + py * bay) / (bax * bax + bay * bay), 0.0f, r);
  float side = py * bax - px * bay;
  return std::hypot(px - bax * h, py - bay * h) * (side > 0 ? 1.0f : side < 0 ? -1.0f : 0.0f);
}

}  // namespace bkm::datagen
