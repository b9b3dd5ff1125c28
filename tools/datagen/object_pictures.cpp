#include "tools/datagen/object_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/noise.h"
#include "tools/datagen/shade_bands.h"
#include "tools/datagen/shading.h"

namespace bkm::datagen {

namespace {

constexpr float kPi = 3.14159265f;

// A shape repeated every w × h pixels, so that what crosses one edge of a
// tile comes in at the opposite edge.
Sdf Wrapped(Sdf s, float w, float h) {
  return [=](float x, float y) {
    float d = s(x, y);
    for (float dx : {-w, 0.0f, w})
      for (float dy : {-h, 0.0f, h})
        if (dx != 0 || dy != 0) d = Union(d, s(x + dx, y + dy));
    return d;
  };
}

// A round blob whose radius wanders with the angle: stones, bushes, craters.
Sdf Blob(float cx, float cy, float r, float wobble, uint32_t seed) {
  return [=](float x, float y) {
    float a = std::atan2(y - cy, x - cx);
    // Noise along a circle keeps the outline closed.
    float n = ValueNoise(std::cos(a) * 3 + 10, std::sin(a) * 3 + 10, 1, 0, seed);
    return std::hypot(x - cx, y - cy) - r * (1 + wobble * (2 * n - 1));
  };
}

// Dry ochre earth with dark soil, pebbles and dry grass. Every colour keeps
// to the shade bands (shade_bands.h): the ochre's red in 240-255, green in
// 192-207 and blue in 48-63, the soil's in 60-63, 48-51 and 12-15, both of
// one hue, so that the darkened view shows the same earth a third darker.
Canvas Floor() {
  // 128 pixels, so the repeat is not seen at a glance in the 480 × 360 view.
  const int n = 128;
  Canvas c(n, n);
  const Colour damp = Rgb(240, 192, 48), dry = Rgb(255, 207, 63), soil = Rgb(62, 50, 14);
  c.Paint([&](float x, float y, Colour) {
    float broad = Fractal(x, y, 64, 2, 3, 1);
    float patch = Fractal(x, y, 16, 8, 2, 5);
    float fine = Fractal(x, y, 4, 32, 2, 2);
    // Soil shows where the broad damp patches and the fine grain meet.
    if (0.55f * (1 - broad) + 0.45f * (1 - fine) > 0.74f) return soil;
    return Mix(damp, dry, std::clamp(0.5f * broad + 0.2f * patch + 0.3f * fine, 0.0f, 1.0f));
  });
  // Pebbles and dry grass, placed by a hash and wrapped across the edges.
  for (int i = 0; i < 40; ++i) {
    float px = Hash01(i, 0, 3) * n, py = Hash01(i, 1, 3) * n, r = 0.7f + 1.5f * Hash01(i, 2, 3) * Hash01(i, 4, 3);
    Sdf stone = Wrapped([=](float x, float y) { return SdCircle(x, y, px, py, r); }, n, n);
    c.Fill(stone, Bevel(stone, Hash01(i, 3, 3) < 0.5f ? Rgb(200, 200, 200) : Rgb(250, 250, 250), 1.2f, 0.3f));
  }
  for (int i = 0; i < 24; ++i) {
    float px = Hash01(i, 0, 4) * n, py = Hash01(i, 1, 4) * n;
    for (int k = 0; k < 3; ++k) {
      float a = -kPi / 2 + (k - 1) * 0.5f + (Hash01(i, 2, 4) - 0.5f);
      Sdf blade = Wrapped([=](float x, float y) {
        return SdSegment(x, y, px, py, px + 3.5f * std::cos(a), py + 3.5f * std::sin(a), 0.45f);
      }, n, n);
      c.Fill(blade, Hash01(i, 3, 4) < 0.5f ? Rgb(60, 62, 12) : Rgb(200, 204, 60), 0.9f);
    }
  }
  KeepInShadeBands(c);
  return c;
}

// Deep water in the shade bands: blue in 192-255 over little red and green.
Canvas Surroundings() {
  const int n = 64;
  Canvas c(n, n);
  c.Paint([](float x, float y, Colour) {
    float depth = Fractal(x, y, 32, 2, 3, 11);
    float warp = Fractal(x, y, 16, 4, 2, 12), warp2 = Fractal(x, y, 16, 4, 2, 13);
    // Two sets of wave crests, bent by noise; whole periods per tile.
    float a = 2 * kPi * (3 * x / 64 + y / 64) + 4 * warp;
    float b = 2 * kPi * (-x / 64 + 2 * y / 64) + 4 * warp2;
    float crest = 0.35f * std::pow(0.5f + 0.5f * std::sin(a), 8.0f) + 0.25f * std::pow(0.5f + 0.5f * std::sin(b), 8.0f);
    if (crest > 0.24f) return Rgb(200, 240, 252);
    if (crest > 0.15f) return Rgb(50, 200, 250);
    return Mix(Rgb(12, 48, 192), Rgb(15, 63, 255), depth);
  });
  KeepInShadeBands(c);
  return c;
}

Canvas Shell() {
  Canvas c(5, 5, {}, 0);
  Sdf dot = [](float x, float y) { return SdCircle(x, y, 2.5f, 2.5f, 2.4f); };
  c.Fill(dot, [](float x, float y) {
    return Mix(Rgb(255, 255, 220), Rgb(255, 150, 40), std::hypot(x - 2, y - 2) / 2.5f);
  });
  return c;
}

Canvas SniperShell() {
  Canvas c(10, 10, {}, 0);
  Sdf dot = [](float x, float y) { return SdCircle(x, y, 5, 5, 4.6f); };
  c.Fill(dot, [](float x, float y) {
    float t = std::hypot(x - 4.4f, y - 4.4f) / 5;
    return t < 0.35f ? Rgb(255, 255, 255) : Mix(Rgb(255, 230, 120), Rgb(230, 40, 30), (t - 0.35f) / 0.65f);
  });
  return c;
}

// Running bond of 16 × 8 bricks, so the 32 × 32 tile repeats seamlessly.
Canvas BrickWall() {
  const int n = 32;
  Canvas c(n, n, Rgb(170, 160, 146));
  for (int row = 0; row < 4; ++row) {
    for (int col = -1; col < 2; ++col) {
      float x0 = col * 16 + (row % 2) * 8, y0 = row * 8;
      float tone = 0.82f + 0.3f * Hash01(row, col < 0 ? col + 2 : col, 21);
      Sdf brick = Wrapped([=](float x, float y) { return SdBox(x, y, x0 + 8, y0 + 4, 7.2f, 3.3f, 0.8f); }, n, n);
      c.Fill(brick, Bevel(brick, Grain(Scale(Rgb(168, 74, 50), tone), 0.12f, 2, 16, 22), 1.5f, 0.3f));
    }
  }
  return c;
}

Canvas Concrete() {
  const int n = 32;
  Canvas c(n, n);
  Sdf slab = [](float x, float y) { return SdBox(x, y, 16, 16, 15.5f, 15.5f, 1.5f); };
  c.Paint([](float, float, Colour) { return Rgb(70, 70, 70); });
  c.Fill(slab, Bevel(slab, Grain(Rgb(150, 148, 142), 0.1f, 4, 8, 31), 2.5f, 0.35f));
  for (float bx : {5.0f, 27.0f})
    for (float by : {5.0f, 27.0f}) {
      Sdf bolt = [=](float x, float y) { return SdCircle(x, y, bx, by, 1.6f); };
      c.Fill(bolt, Bevel(bolt, Rgb(110, 108, 104), 1, 0.6f));
    }
  // A hairline crack.
  c.Fill([](float x, float y) {
    return Union(SdSegment(x, y, 9, 12, 15, 17, 0.35f), SdSegment(x, y, 15, 17, 19, 24, 0.35f));
  }, Rgb(96, 94, 90));
  return c;
}

Canvas Rock() {
  Canvas c(48, 48, {}, 0);
  Sdf shadow = Blob(26.5f, 26.5f, 19, 0.16f, 41);
  c.Fill(shadow, Rgb(36, 32, 26), 0.9f);
  Sdf rock = Blob(23, 23, 19, 0.16f, 41);
  c.Fill(rock, Bevel(rock, Grain(Rgb(128, 122, 112), 0.18f, 6, 0, 42), 7, 0.45f));
  c.Fill([](float x, float y) {
    return Union(SdSegment(x, y, 14, 20, 24, 26, 0.5f), SdSegment(x, y, 24, 26, 27, 36, 0.5f));
  }, Rgb(74, 70, 64));
  return c;
}

Canvas Crate() {
  Canvas c(32, 32);
  Sdf box = [](float x, float y) { return SdBox(x, y, 16, 16, 15.5f, 15.5f, 1); };
  c.Paint([](float x, float y, Colour) {
    // Planks running across, with grain along them.
    int plank = static_cast<int>(y / 6.4f);
    float grain = Fractal(x * 0.25f, y * 2, 2, 0, 2, 50 + plank);
    return Scale(Rgb(176, 128, 70), 0.8f + 0.3f * grain + 0.08f * (plank % 2));
  });
  c.Paint([](float, float y, Colour now) {
    float seam = std::fmod(y, 6.4f);
    return seam < 0.8f ? Scale(now, 0.55f) : now;
  });
  Sdf frame = [](float x, float y) { return -SdBox(x, y, 16, 16, 12, 12, 0); };
  Sdf brace = [](float x, float y) { return SdSegment(x, y, 5, 27, 27, 5, 2.4f); };
  c.Fill(brace, Bevel(brace, Rgb(150, 104, 54), 1.5f, 0.4f));
  c.Fill([&](float x, float y) { return std::max(frame(x, y), box(x, y)); },
         Bevel(box, Rgb(138, 94, 48), 4, 0.45f));
  for (float bx : {4.5f, 27.5f})
    for (float by : {4.5f, 27.5f}) c.Fill([=](float x, float y) { return SdCircle(x, y, bx, by, 1.1f); }, Rgb(70, 66, 60));
  return c;
}

Canvas Barrel() {
  Canvas c(32, 32, {}, 0);
  c.Fill([](float x, float y) { return SdCircle(x, y, 18, 18, 12.5f); }, Rgb(30, 26, 22), 0.9f);
  Sdf drum = [](float x, float y) { return SdCircle(x, y, 15.5f, 15.5f, 13); };
  c.Fill(drum, Bevel(drum, Grain(Rgb(184, 48, 36), 0.08f, 3, 0, 61), 3, 0.5f));
  Sdf ring = [](float x, float y) { return std::fabs(SdCircle(x, y, 15.5f, 15.5f, 9.5f)) - 0.7f; };
  c.Fill(ring, Rgb(120, 30, 24));
  Sdf cap = [](float x, float y) { return SdCircle(x, y, 10.5f, 12, 2.2f); };
  c.Fill(cap, Bevel(cap, Rgb(200, 196, 180), 1, 0.6f));
  c.Fill([](float x, float y) { return SdCircle(x, y, 20.5f, 20, 1.4f); }, Rgb(200, 196, 180));
  // A hazard mark: a pale band across the lid.
  c.Fill([&](float x, float y) { return std::max(SdBox(x, y, 15.5f, 15.5f, 13, 2.2f), drum(x, y)); },
         Rgb(236, 200, 70), 0.85f);
  return c;
}

Canvas TeamBase() {
  Canvas c(64, 64, {}, 0);
  auto octagon = [](float cx, float cy, float r) {
    return [=](float x, float y) {
      float ax = std::fabs(x - cx), ay = std::fabs(y - cy);
      return std::max(std::max(ax, ay), (ax + ay) * 0.7071f) - r;
    };
  };
  Sdf pad = octagon(32, 32, 31.5f);
  c.Fill(pad, Bevel(pad, Grain(Rgb(150, 150, 140), 0.08f, 4, 0, 71), 3, 0.35f));
  // Hazard stripes round the pad's rim.
  c.Fill([&](float x, float y) { return std::max(pad(x, y) + 2.5f, -(pad(x, y) + 7)); }, [](float x, float y) {
    return std::fmod(x + y + 64, 8.0f) < 4 ? Rgb(236, 196, 40) : Rgb(40, 38, 34);
  });
  Sdf bunker = [](float x, float y) { return SdBox(x, y, 32, 32, 15, 15, 4); };
  c.Fill([&](float x, float y) { return bunker(x - 2, y - 2); }, Rgb(40, 40, 36), 0.9f);
  c.Fill(bunker, Bevel(bunker, Grain(Rgb(92, 110, 70), 0.1f, 3, 0, 72), 4, 0.45f));
  // A star on the roof, and a radio mast.
  Sdf star = [](float x, float y) { return SdStar(x, y, 32, 32.5f, 10, 0.45f); };
  c.Fill(star, Bevel(star, Rgb(240, 236, 220), 1, 0.3f));
  c.Fill([](float x, float y) { return SdCircle(x, y, 43, 21, 2.2f); }, Rgb(60, 60, 56));
  c.Fill([](float x, float y) { return SdCircle(x, y, 42.4f, 20.4f, 0.9f); }, Rgb(230, 60, 40));
  return c;
}

Canvas TeamArea() {
  Canvas c(32, 32, {}, 0);
  // Diagonal stripes with clear gaps, whole periods per tile so they join up.
  c.Fill([](float x, float y) {
    float t = std::fmod(x + y, 16.0f);
    return std::fabs(t - 8) - 3.2f;
  }, Rgb(250, 240, 200));
  return c;
}

// Pale sand with golden ripples, in the shade bands.
Canvas Sand() {
  Canvas c(32, 32);
  c.Paint([](float x, float y, Colour) {
    float n = Fractal(x, y, 8, 4, 3, 81);
    float ripple = 0.5f + 0.5f * std::sin(2 * kPi * (y / 8 + x / 32) + 3 * n);
    if (ripple < 0.18f) return Rgb(244, 200, 60);
    return Mix(Rgb(244, 240, 192), Rgb(255, 252, 207), n);
  });
  KeepInShadeBands(c);
  return c;
}

// Grey paving stones in dark mortar: roads. Greys keep their hue in any shade;
// the bands keep their darkening at a third.
Canvas Paving() {
  Canvas c(32, 32, Rgb(60, 60, 60));
  for (int i = 0; i < 4; ++i) {
    float cx = 8 + 16 * (i % 2), cy = 8 + 16 * (i / 2);
    Sdf stone = [=](float x, float y) { return SdBox(x, y, cx, cy, 7, 7, 2); };
    const Colour tone = Hash01(i, 0, 91) < 0.7f ? Rgb(200, 200, 200) : Rgb(244, 244, 244);
    c.Fill(stone, Bevel(stone, Grain(tone, 0.03f, 3, 0, 92 + i), 2, 0.25f));
  }
  KeepInShadeBands(c);
  return c;
}

// Green grass with light and dark blades, in the shade bands.
Canvas Grass() {
  Canvas c(32, 32);
  c.Paint([](float x, float y, Colour) {
    float n = Fractal(x, y, 16, 2, 3, 101);
    return Mix(Rgb(48, 192, 48), Rgb(63, 207, 63), n);
  });
  for (int i = 0; i < 40; ++i) {
    float px = Hash01(i, 0, 102) * 32, py = Hash01(i, 1, 102) * 32;
    float a = -kPi / 2 + (Hash01(i, 2, 102) - 0.5f) * 1.2f;
    Sdf blade = Wrapped([=](float x, float y) {
      return SdSegment(x, y, px, py, px + 3 * std::cos(a), py + 3 * std::sin(a), 0.4f);
    }, 32, 32);
    c.Fill(blade, Hash01(i, 3, 102) < 0.5f ? Rgb(200, 248, 60) : Rgb(12, 60, 12), 0.9f);
  }
  KeepInShadeBands(c);
  return c;
}

// Shallow water, lighter than the deep water around the map, in the shade bands.
Canvas ShallowWater() {
  Canvas c(32, 32);
  c.Paint([](float x, float y, Colour) {
    float n = Fractal(x, y, 16, 2, 3, 111);
    float phase = 2 * kPi * (x / 32 + 2 * y / 32) + 4 * n;
    float crest = std::pow(0.5f + 0.5f * std::sin(phase), 10.0f);
    if (crest > 0.5f) return Rgb(204, 244, 252);
    return Mix(Rgb(48, 192, 200), Rgb(62, 206, 250), n);
  });
  KeepInShadeBands(c);
  return c;
}

Canvas Crater() {
  Canvas c(64, 64, {}, 0);
  Sdf rim = Blob(32, 32, 29, 0.1f, 121);
  c.Fill(rim, Bevel(rim, Grain(Rgb(112, 96, 72), 0.15f, 4, 0, 122), 6, 0.4f));
  Sdf pit = Blob(32, 32, 20, 0.12f, 123);
  c.Fill(pit, [](float x, float y) {
    float r = std::hypot(x - 34, y - 34) / 20;
    return Scale(Mix(Rgb(34, 28, 22), Rgb(84, 70, 52), std::clamp(r, 0.0f, 1.0f)), 0.9f + 0.2f * Fractal(x, y, 3, 0, 2, 124));
  });
  return c;
}

Canvas Bush() {
  Canvas c(32, 32, {}, 0);
  const float blobs[][3] = {{12, 13, 8}, {20, 12, 7}, {21, 20, 8}, {12, 21, 7}, {16, 16, 8}};
  Sdf all = [&](float x, float y) {
    float d = 1e9f;
    for (const auto& b : blobs) d = Union(d, SdCircle(x, y, b[0], b[1], b[2]));
    return d;
  };
  Sdf outline = [blobs](float x, float y) {
    float d = 1e9f;
    for (const auto& b : blobs) d = Union(d, SdCircle(x, y, b[0], b[1], b[2]));
    return d + 2.5f * (Fractal(x, y, 2, 0, 2, 131) - 0.5f);
  };
  c.Fill(outline, [](float x, float y) {
    float leaves = Fractal(x, y, 2, 0, 3, 132);
    float light = std::clamp(1.2f - std::hypot(x - 12, y - 11) / 14, 0.3f, 1.0f);
    return Scale(Mix(Rgb(36, 70, 30), Rgb(90, 140, 56), leaves), 0.6f + 0.6f * light);
  });
  return c;
}

Canvas Tree() {
  Canvas c(64, 64, {}, 0);
  Sdf crown = [](float x, float y) {
    float d = SdCircle(x, y, 31, 31, 22);
    for (int i = 0; i < 7; ++i) {
      float a = i * 2 * kPi / 7 + 0.3f;
      d = Union(d, SdCircle(x, y, 31 + 15 * std::cos(a), 31 + 15 * std::sin(a), 12));
    }
    return d + 3 * (Fractal(x, y, 3, 0, 2, 141) - 0.5f);
  };
  c.Fill([&](float x, float y) { return crown(x - 3, y - 3); }, Rgb(22, 34, 18), 0.9f);
  c.Fill(crown, [](float x, float y) {
    float leaves = Fractal(x, y, 3, 0, 3, 142);
    float light = std::clamp(1.25f - std::hypot(x - 22, y - 22) / 34, 0.25f, 1.0f);
    // Clumps of leaves, each lit from the top left.
    float clump = ValueNoise(x, y, 7, 0, 143);
    return Scale(Mix(Rgb(30, 64, 28), Rgb(96, 150, 60), 0.55f * leaves + 0.45f * clump), 0.5f + 0.7f * light);
  });
  return c;
}

Canvas Sandbags() {
  Canvas c(32, 32, Rgb(60, 54, 40));
  for (int row = 0; row < 4; ++row) {
    for (int col = -1; col < 2; ++col) {
      float cx = col * 16 + (row % 2) * 8 + 8, cy = row * 8 + 4;
      Sdf bag = Wrapped([=](float x, float y) { return SdBox(x, y, cx, cy, 7.6f, 3.6f, 3.2f); }, 32, 32);
      c.Fill(bag, Bevel(bag, Grain(Scale(Rgb(188, 170, 120), 0.9f + 0.15f * Hash01(row, col + 1, 151)), 0.08f, 2, 16, 152), 2.2f, 0.45f));
    }
  }
  return c;
}

Canvas Rubble() {
  Canvas c(32, 32, {}, 0);
  for (int i = 0; i < 12; ++i) {
    float px = 5 + Hash01(i, 0, 161) * 22, py = 5 + Hash01(i, 1, 161) * 22, r = 1.5f + 2.5f * Hash01(i, 2, 161);
    Sdf s = Blob(px, py, r, 0.3f, 162 + i);
    Colour base = Hash01(i, 3, 161) < 0.5f ? Rgb(130, 120, 106) : Rgb(150, 82, 58);
    c.Fill(s, Bevel(s, base, 1.2f, 0.5f));
  }
  return c;
}

}  // namespace

std::vector<NamedPicture> MakeObjectPictures() {
  std::vector<NamedPicture> p;
  p.push_back({"floor", Floor()});
  p.push_back({"surroundings", Surroundings()});
  p.push_back({"shell", Shell()});
  p.push_back({"sniper shell", SniperShell()});
  p.push_back({"brick wall", BrickWall()});
  p.push_back({"concrete", Concrete()});
  p.push_back({"rock", Rock()});
  p.push_back({"crate", Crate()});
  p.push_back({"barrel", Barrel()});
  p.push_back({"team base", TeamBase()});
  p.push_back({"team area", TeamArea()});
  p.push_back({"sand", Sand()});
  p.push_back({"paving", Paving()});
  p.push_back({"grass", Grass()});
  p.push_back({"shallow water", ShallowWater()});
  p.push_back({"crater", Crater()});
  p.push_back({"bush", Bush()});
  p.push_back({"tree", Tree()});
  p.push_back({"sandbags", Sandbags()});
  p.push_back({"rubble", Rubble()});
  return p;
}

}  // namespace bkm::datagen
