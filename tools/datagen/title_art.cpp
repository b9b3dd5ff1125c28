#include "tools/datagen/title_art.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/noise.h"
#include "tools/datagen/stroke_font.h"

namespace bkm::datagen {

namespace {

constexpr float kHorizon = 232;
constexpr float kStrip = 336;  // top of the light strip for the version line

Colour Sky(float y) {
  const Colour high = Rgb(24, 30, 68), mid = Rgb(150, 70, 80), low = Rgb(250, 176, 92);
  float t = y / kHorizon;
  return t < 0.6f ? Mix(high, mid, t / 0.6f) : Mix(mid, low, (t - 0.6f) / 0.4f);
}

float Ridge(float x, float base, float height, uint32_t seed) {
  return base - height * Fractal(x, 0, 90, 0, 4, seed);
}

void PaintLandscape(Canvas& c) {
  c.Paint([](float x, float y, Colour) {
    if (y < kHorizon) {
      Colour s = Sky(y);
      // The sun low over the far hills, with a soft glow.
      float d = std::hypot(x - 330, y - 200);
      if (d < 26) return Rgb(255, 236, 180);
      return Mix(s, Rgb(255, 210, 140), std::exp(-d / 60) * 0.7f);
    }
    float grain = Fractal(x, y, 12, 0, 3, 7);
    return Mix(Rgb(58, 52, 40), Rgb(86, 74, 52), grain);
  });
  // Two ranges of hills, the farther one lighter.
  c.Fill([](float x, float y) { return Ridge(x, kHorizon + 4, 60, 11) - y; }, Rgb(92, 62, 82));
  c.Fill([](float x, float y) { return Ridge(x, kHorizon + 18, 40, 23) - y; }, Rgb(52, 40, 52));
  // The near ground the tank stands on.
  c.Fill([](float x, float y) { return 268 + 10 * std::sin(x / 70) - y; },
         [](float x, float y) { return Mix(Rgb(40, 34, 28), Rgb(70, 58, 40), Fractal(x, y, 9, 0, 3, 31)); });
}

// A part lit from behind by the low sun on the right: dark, with a bright rim
// where the part's edge faces the sun.
Shader RimLit(Sdf shape, Colour base) {
  const Colour rim = Rgb(255, 190, 110);
  return [=](float px, float py) {
    float toward_sun = shape(px + 2.5f, py - 1.5f);
    float t = std::clamp(toward_sun / 2.5f + 0.4f, 0.0f, 1.0f);
    return Mix(Scale(base, 0.9f + 0.2f * Fractal(px, py, 3, 0, 2, 5)), rim, t * 0.85f);
  };
}

void PaintPart(Canvas& c, Sdf shape, Colour base) { c.Fill(shape, RimLit(shape, base)); }

// A tank seen from the side, facing left, standing on (x, ground).
void PaintTank(Canvas& c, float x, float ground, float s) {
  const Colour dark = Rgb(22, 22, 20), hull = Rgb(46, 50, 38);
  float track_top = ground - 26 * s;
  PaintPart(c, [=](float px, float py) { return SdBox(px, py, x + 60 * s, ground - 13 * s, 62 * s, 13 * s, 12 * s); }, dark);
  for (int i = 0; i < 6; ++i) {
    float wx = x + (8 + i * 20.8f) * s;
    PaintPart(c, [=](float px, float py) { return SdCircle(px, py, wx, ground - 12 * s, 8.5f * s); }, Rgb(52, 50, 44));
    c.Fill([=](float px, float py) { return SdCircle(px, py, wx, ground - 12 * s, 3 * s); }, dark);
  }
  // Hull: a sloped plate over the tracks.
  PaintPart(c, [=](float px, float py) {
    float top = track_top - 16 * s;
    float slope = (px - (x - 6 * s)) * 0.9f;  // the bow slopes down to the front
    float d = std::max({top - py, py - track_top, x - 6 * s - px, px - (x + 128 * s)});
    return std::max(d, top + 16 * s - slope - py);
  }, hull);
  // Turret, gun and muzzle brake.
  PaintPart(c, [=](float px, float py) { return SdBox(px, py, x + 72 * s, track_top - 26 * s, 30 * s, 11 * s, 6 * s); }, hull);
  PaintPart(c, [=](float px, float py) {
    return SdSegment(px, py, x + 44 * s, track_top - 28 * s, x - 58 * s, track_top - 36 * s, 3.2f * s);
  }, Rgb(40, 42, 34));
  PaintPart(c, [=](float px, float py) { return SdBox(px, py, x - 56 * s, track_top - 35.8f * s, 6 * s, 4.6f * s, 1.5f * s); }, dark);
  // The commander's hatch.
  PaintPart(c, [=](float px, float py) { return SdBox(px, py, x + 84 * s, track_top - 39 * s, 9 * s, 3 * s, 2 * s); }, hull);
}

void PaintLogo(Canvas& c) {
  const char* name = "BRAKMOR";
  const float size = 64, weight = 11;
  const float x = (kTitleWidth - TextWidth(name, size)) / 2;
  Sdf shape = TextShape(name, x, 34, size, weight);
  // A dark outline, then gold from light at the top to deep at the bottom.
  c.Fill([shape](float px, float py) { return shape(px, py) - 3.5f; }, Rgb(20, 14, 10));
  c.Fill(shape, [](float, float py) {
    float t = std::clamp((py - 30) / 72, 0.0f, 1.0f);
    return Mix(Rgb(255, 240, 170), Rgb(196, 120, 30), t);
  });
  const char* tagline = "TANK BATTLE ONLINE";
  const float small = 15;
  Sdf line = TextShape(tagline, (kTitleWidth - TextWidth(tagline, small)) / 2, 116, small, 2.6f);
  c.Fill([line](float px, float py) { return line(px, py) - 2; }, Rgb(20, 14, 10), 0.8f);
  c.Fill(line, Rgb(250, 236, 210));
}

void PaintStrip(Canvas& c) {
  c.Fill([](float px, float py) { return SdBox(px, py, kTitleWidth / 2.0f, (kStrip + kTitleHeight) / 2.0f + 1, kTitleWidth, (kTitleHeight - kStrip) / 2.0f); },
         [](float px, float py) { return Mix(Rgb(222, 210, 184), Rgb(238, 228, 206), Fractal(px, py, 6, 0, 2, 41)); });
  c.Fill([](float px, float py) { return SdBox(px, py, kTitleWidth / 2.0f, kStrip, kTitleWidth, 1); }, Rgb(150, 110, 60));
}

// A tank from above, facing up and to the right, on a sand-coloured tile:
// the game icon at `n` pixels.
Canvas GameIcon(int n) {
  const float s = n / 48.0f;
  Canvas c(n, n, {}, 0);
  c.Fill([=](float x, float y) { return SdBox(x, y, 24 * s, 24 * s, 23 * s, 23 * s, 7 * s); },
         [=](float x, float y) { return Mix(Rgb(214, 178, 112), Rgb(170, 132, 76), (x + y) / (96 * s)); });
  c.Fill([=](float x, float y) { return SdBox(x, y, 24 * s, 24 * s, 23 * s, 23 * s, 7 * s) + 1.2f * s; },
         Rgb(120, 90, 50), 0.0f);
  const Colour track = Rgb(40, 40, 36), body = Rgb(80, 104, 54), turret = Rgb(110, 140, 72);
  c.Fill([=](float x, float y) { return SdBox(x, y, 24 * s, 13 * s, 16 * s, 4.5f * s, 1.5f * s); }, track);
  c.Fill([=](float x, float y) { return SdBox(x, y, 24 * s, 35 * s, 16 * s, 4.5f * s, 1.5f * s); }, track);
  c.Fill([=](float x, float y) { return SdBox(x, y, 24 * s, 24 * s, 14 * s, 9 * s, 2 * s); }, body);
  c.Fill([=](float x, float y) { return SdSegment(x, y, 24 * s, 24 * s, 45 * s, 24 * s, 2.6f * s); }, Rgb(30, 34, 26));
  c.Fill([=](float x, float y) { return SdCircle(x, y, 22 * s, 24 * s, 8 * s); }, turret);
  c.Fill([=](float x, float y) { return SdCircle(x, y, 20 * s, 22 * s, 3 * s); }, Rgb(170, 196, 120));
  return c;
}

// A blueprint sheet with a grid, a brick block and a pencil: the editor icon.
Canvas EditorIcon(int n) {
  const float s = n / 48.0f;
  Canvas c(n, n, {}, 0);
  auto sheet = [=](float x, float y) { return SdBox(x, y, 24 * s, 24 * s, 22 * s, 22 * s, 3 * s); };
  c.Fill(sheet, [=](float x, float y) {
    float gx = std::fmod(x / s, 8.0f), gy = std::fmod(y / s, 8.0f);
    bool line = n >= 32 && (gx < 0.9f || gy < 0.9f);
    return line ? Rgb(120, 170, 230) : Rgb(36, 86, 160);
  });
  c.Fill([=](float x, float y) { return SdBox(x, y, 17 * s, 30 * s, 10 * s, 7 * s, 0.5f * s); }, [=](float x, float y) {
    int row = static_cast<int>((y / s - 23) / 3.5f);
    float off = (row % 2) * 3.5f;
    bool mortar = std::fmod(y / s - 23, 3.5f) < 0.8f || std::fmod(x / s - 7 + off, 7.0f) < 0.8f;
    return mortar && n >= 32 ? Rgb(210, 200, 180) : Rgb(178, 70, 46);
  });
  // Pencil from the lower left to the upper right.
  c.Fill([=](float x, float y) { return SdSegment(x, y, 22 * s, 30 * s, 40 * s, 10 * s, 4 * s); }, Rgb(250, 200, 60));
  c.Fill([=](float x, float y) { return SdSegment(x, y, 37 * s, 13 * s, 40 * s, 10 * s, 4 * s); }, Rgb(230, 120, 130));
  c.Fill([=](float x, float y) { return SdSegment(x, y, 18 * s, 34.5f * s, 22 * s, 30 * s, 2.2f * s); }, Rgb(240, 220, 180));
  c.Fill([=](float x, float y) { return SdCircle(x, y, 17.5f * s, 35 * s, 1.2f * s); }, Rgb(30, 30, 30));
  return c;
}

}  // namespace

Canvas MakeTitle() {
  Canvas c(kTitleWidth, kTitleHeight);
  PaintLandscape(c);
  PaintTank(c, 110, 292, 1.25f);
  PaintLogo(c);
  PaintStrip(c);
  return c;
}

std::vector<Canvas> MakeGameIcon() { return {GameIcon(16), GameIcon(32), GameIcon(48)}; }
std::vector<Canvas> MakeEditorIcon() { return {EditorIcon(16), EditorIcon(32), EditorIcon(48)}; }

}  // namespace bkm::datagen
