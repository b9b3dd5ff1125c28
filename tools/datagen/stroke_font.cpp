#include "tools/datagen/stroke_font.h"

#include <limits>
#include <vector>

namespace bkm::datagen {

namespace {

struct Point {
  float x, y;
};
using Stroke = std::vector<Point>;

// Glyphs on a 4 × 6 grid, y downwards.
std::vector<Stroke> Glyph(char c) {
  switch (c) {
    case 'A': return {{{0, 6}, {2, 0}, {4, 6}}, {{0.7f, 4}, {3.3f, 4}}};
    case 'B':
      return {{{0, 6}, {0, 0}, {2.8f, 0}, {3.6f, 0.8f}, {3.6f, 2.2f}, {2.8f, 3}, {0, 3}},
              {{2.8f, 3}, {4, 3.9f}, {4, 5.1f}, {3.1f, 6}, {0, 6}}};
    case 'E': return {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}};
    case 'I': return {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}};
    case 'K': return {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.6f}}, {{1.4f, 2.5f}, {4, 6}}};
    case 'L': return {{{0, 0}, {0, 6}, {4, 6}}};
    case 'M': return {{{0, 6}, {0, 0}, {2, 3.5f}, {4, 0}, {4, 6}}};
    case 'N': return {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}};
    case 'O':
      return {{{1.2f, 0}, {2.8f, 0}, {4, 1.2f}, {4, 4.8f}, {2.8f, 6}, {1.2f, 6}, {0, 4.8f}, {0, 1.2f}, {1.2f, 0}}};
    case 'R': return {{{0, 6}, {0, 0}, {3, 0}, {4, 0.9f}, {4, 2.3f}, {3, 3.2f}, {0, 3.2f}}, {{2.2f, 3.2f}, {4, 6}}};
    case 'T': return {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}};
    default: return {};
  }
}

constexpr float kAdvance = 5.4f;  // grid units per letter, gap included

}  // namespace

float TextWidth(std::string_view text, float size) {
  if (text.empty()) return 0;
  return (kAdvance * text.size() - (kAdvance - 4)) * size / 6;
}

Sdf TextShape(std::string_view text, float x, float y, float size, float weight) {
  struct Segment {
    float ax, ay, bx, by;
  };
  std::vector<Segment> segments;
  const float unit = size / 6;
  for (size_t i = 0; i < text.size(); ++i) {
    const float ox = x + i * kAdvance * unit;
    for (const Stroke& s : Glyph(text[i]))
      for (size_t k = 1; k < s.size(); ++k)
        segments.push_back({ox + s[k - 1].x * unit, y + s[k - 1].y * unit, ox + s[k].x * unit, y + s[k].y * unit});
  }
  const float half = weight / 2;
  return [segments, half](float px, float py) {
    float d = std::numeric_limits<float>::max();
    for (const Segment& s : segments) d = Union(d, SdSegment(px, py, s.ax, s.ay, s.bx, s.by, half));
    return d;
  };
}

}  // namespace bkm::datagen
