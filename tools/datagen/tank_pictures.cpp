#include "tools/datagen/tank_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/noise.h"
#include "tools/datagen/shading.h"

namespace bkm::datagen {

namespace {

// Light enough that a team colour AND-ed over them keeps its hue and most of
// its brightness; the darkest parts stay dark under any colour.
const Colour kHull = Rgb(236, 236, 232);
const Colour kDeck = Rgb(206, 206, 200);
const Colour kTrack = Rgb(118, 118, 114);
const Colour kTread = Rgb(70, 70, 68);
const Colour kGun = Rgb(196, 196, 190);
const Colour kOutline = Rgb(40, 40, 40);

struct Hull {
  float length;      // along x
  float width;       // across, tracks included
  float track;       // width of each track
  float nose = 0;    // how far the front corners are cut (a wedge nose)
};

Sdf HullShape(const Hull& h) {
  const float c = kBodySize / 2.0f;
  return [=](float x, float y) {
    float box = SdBox(x, y, c, c, h.length / 2, h.width / 2 - h.track + 1, 2);
    if (h.nose <= 0) return box;
    // A sloped front: cut the corners at the +x end.
    float cut = (x - (c + h.length / 2 - h.nose)) - (h.width / 2 - h.track + 1 - std::fabs(y - c));
    return std::max(box, cut * 0.7071f);
  };
}

void PaintTracks(Canvas& c, const Hull& h) {
  const float m = kBodySize / 2.0f;
  for (float side : {-1.0f, 1.0f}) {
    float cy = m + side * (h.width / 2 - h.track / 2);
    Sdf track = [=](float x, float y) { return SdBox(x, y, m, cy, h.length / 2 + 1, h.track / 2, 1.5f); };
    c.Fill([=](float x, float y) { return track(x, y) - 1; }, kOutline);
    c.Fill(track, [=](float x, float) {
      // Tread plates every 3 pixels, across the track.
      float t = std::fmod(x + 0.5f, 3.0f);
      return t < 1.1f ? kTread : kTrack;
    });
  }
}

void PaintHull(Canvas& c, const Hull& h, uint32_t seed) {
  const float m = kBodySize / 2.0f;
  Sdf hull = HullShape(h);
  c.Fill([=](float x, float y) { return hull(x, y) - 1; }, kOutline);
  c.Fill(hull, Bevel(hull, Grain(kHull, 0.04f, 3, 0, seed), 2.5f, 0.25f));
  // Engine deck with cooling grilles at the rear (−x).
  float rear = m - h.length / 2;
  float half = h.width / 2 - h.track - 1;
  Sdf deck = [=](float x, float y) { return SdBox(x, y, rear + 4.5f, m, 3.5f, half - 1, 1); };
  c.Fill(deck, [=](float x, float) { return std::fmod(x, 2.0f) < 1 ? Scale(kDeck, 0.7f) : kDeck; });
  // Exhausts at the very back, a seam where the glacis plate meets the deck,
  // and stowage boxes on the fenders.
  for (float side : {-1.0f, 1.0f}) {
    c.Fill([=](float x, float y) { return SdBox(x, y, rear + 0.8f, m + side * (half - 2), 1, 1.4f, 0.4f); }, kTread);
    Sdf box = [=](float x, float y) { return SdBox(x, y, m + 1, m + side * (half - 0.5f), 3.5f, 1.2f, 0.4f); };
    c.Fill(box, Bevel(box, kDeck, 0.8f, 0.4f));
  }
  const float seam = m + h.length / 2 - 7 - h.nose * 0.5f;
  c.Fill([=](float x, float y) { return std::max(SdBox(x, y, seam, m, 0.35f, half - 0.5f), hull(x, y)); },
         Scale(kHull, 0.72f));
  // Two headlights at the front.
  float front = m + h.length / 2 - 2 - h.nose * 0.6f;
  for (float side : {-1.0f, 1.0f})
    c.Fill([=](float x, float y) { return SdCircle(x, y, front, m + side * (half - 1.5f), 1.1f); }, Rgb(255, 255, 250));
}

Canvas Body(const Hull& h, uint32_t seed) {
  Canvas c(kBodySize, kBodySize, {}, 0);
  PaintTracks(c, h);
  PaintHull(c, h, seed);
  return c;
}

struct Gun {
  float length;       // from the centre to the muzzle
  float half_width;   // of the tube
  float offset = 0;   // across, for twin guns
  bool brake = false; // a muzzle brake at the end
};

void PaintGun(Canvas& c, const Gun& g) {
  const float m = kBarrelSize / 2.0f;
  const float cy = m + g.offset, end = m + g.length;
  Sdf tube = [=](float x, float y) { return SdSegment(x, y, m, cy, end, cy, g.half_width); };
  c.Fill([=](float x, float y) { return tube(x, y) - 1; }, kOutline);
  c.Fill(tube, Bevel(tube, kGun, 1.2f, 0.35f));
  if (g.brake) {
    Sdf brake = [=](float x, float y) { return SdBox(x, y, end - 1.5f, cy, 2, g.half_width + 1.2f, 0.5f); };
    c.Fill([=](float x, float y) { return brake(x, y) - 1; }, kOutline);
    c.Fill(brake, Bevel(brake, kGun, 1, 0.4f));
  }
}

void PaintTurret(Canvas& c, Sdf turret, uint32_t seed) {
  c.Fill([=](float x, float y) { return turret(x, y) - 1; }, kOutline);
  c.Fill(turret, Bevel(turret, Grain(kHull, 0.04f, 3, 0, seed), 3, 0.3f));
  // A cupola ring behind the centre, out of the way of the player's number,
  // and an aerial on the other side.
  const float m = kBarrelSize / 2.0f;
  Sdf cupola = [=](float x, float y) { return SdCircle(x, y, m - 6, m - 3.5f, 2.3f); };
  c.Fill(cupola, Bevel(cupola, kDeck, 1.2f, 0.6f));
  c.Fill([=](float x, float y) { return SdCircle(x, y, m - 6, m - 3.5f, 0.9f); }, Scale(kDeck, 0.6f));
  c.Fill([=](float x, float y) { return SdCircle(x, y, m - 5.5f, m + 5, 0.8f); }, kTread);
}

Canvas Barrel(const std::vector<Gun>& guns, Sdf turret, uint32_t seed) {
  Canvas c(kBarrelSize, kBarrelSize, {}, 0);
  for (const Gun& g : guns) PaintGun(c, g);
  PaintTurret(c, std::move(turret), seed);
  return c;
}

constexpr float kMid = kBarrelSize / 2.0f;

Sdf RoundTurret(float r) {
  return [=](float x, float y) { return SdCircle(x, y, kMid - 1, kMid, r); };
}

Sdf BoxTurret(float hw, float hh, float corner) {
  return [=](float x, float y) { return SdBox(x, y, kMid - 1.5f, kMid, hw, hh, corner); };
}

// A turret drawn out to the back: the flat casemate of a tank destroyer.
Sdf LongTurret() {
  return [](float x, float y) {
    float body = SdBox(x, y, kMid - 2, kMid, 9.5f, 7.5f, 2.5f);
    float front = SdCircle(x, y, kMid + 4, kMid, 6.5f);
    return Union(body, front);
  };
}

}  // namespace

std::vector<TankType> MakeTankTypes() {
  std::vector<TankType> types;
  types.push_back({"scout", Body({26, 20, 5}, 201), Barrel({{15, 1.4f}}, RoundTurret(7), 202)});
  types.push_back({"medium", Body({30, 24, 6}, 211), Barrel({{19, 1.8f, 0, true}}, BoxTurret(8.5f, 8, 4), 212)});
  types.push_back({"heavy", Body({32, 28, 7}, 221), Barrel({{20, 2.4f, 0, true}}, BoxTurret(10.5f, 10, 3), 222)});
  types.push_back({"destroyer", Body({32, 24, 6, 7}, 231), Barrel({{21, 2.0f}}, LongTurret(), 232)});
  types.push_back({"twin", Body({30, 26, 6}, 241), Barrel({{17, 1.3f, -3.5f}, {17, 1.3f, 3.5f}}, RoundTurret(8.5f), 242)});
  return types;
}

}  // namespace bkm::datagen
