#include "game/graphics/scene_geometry.h"

#include <cmath>

#include "game/world/angle.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

double Cos(int32_t degrees) { return std::cos(degrees * kRadiansPerDegree); }
double Sin(int32_t degrees) { return std::sin(degrees * kRadiansPerDegree); }

// L pixels along `degrees` in device coordinates (y grows downwards).
Point Along(int32_t degrees, double length) {
  return {TruncatePixel(length * Cos(degrees)), TruncatePixel(-length * Sin(degrees))};
}

Point Plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

int32_t TruncatePixel(double v) {
  if (!(v > -kFarthestPixel)) return static_cast<int32_t>(-kFarthestPixel);
  if (v > kFarthestPixel) return static_cast<int32_t>(kFarthestPixel);
  return static_cast<int32_t>(v);
}

bool ShowsCountDown(const Session& session) {
  return session.count > 0 && session.state == SessionState::kCountDown;
}

const Player* CameraPlayer(const World& world, const Session& session) {
  const Player* own = FindPlayer(world.players, world.ownPlayerId);
  if (own == nullptr) return nullptr;
  switch (session.state) {
    case SessionState::kIdle:
    case SessionState::kGameResult:
      return own;
    case SessionState::kRunning:
      return own->life == kAlive ? own : FindPlayer(world.players, world.watchedPlayerId);
    default:
      return nullptr;
  }
}

Rect NormalViewArea(double x, double y, int32_t w, int32_t h) {
  const int32_t left = TruncatePixel(x - w / 2), top = TruncatePixel(y - h / 2);
  return {left, top, left + w, top + h};
}

VisionCone MakeVisionCone(int32_t a, int32_t w, int32_t h) {
  const Point p0{w / 2 - TruncatePixel(kConeApexDistance * Cos(a)), h / 2 - TruncatePixel(-kConeApexDistance * Sin(a))};
  const double length = w + h;
  const Point p1 = Plus(p0, Along(a - kConeHalfAngle, length));
  const Point p4 = Plus(p0, Along(a + kConeHalfAngle, length));
  const Point d = Along(a, length);
  return {{p0, p1, Plus(p1, d), Plus(p4, d), p4}, {p0, p1, Minus(p1, d), Minus(p4, d), p4}};
}

SniperView MakeSniperView(double x, double y, int32_t a, int32_t r, int32_t w, int32_t h) {
  SniperView v{};
  const double dx = r * Cos(a), dy = -r * Sin(a);
  v.area.left = TruncatePixel(dx + x - w / 4);
  v.area.top = TruncatePixel(dy + y - h / 4);
  v.area.right = v.area.left + w / 2;
  v.area.bottom = v.area.top + h / 2;
  v.clip = {w / 4, h / 4, TruncatePixel(0.75 * w), TruncatePixel(0.75 * h)};
  v.aimX = x + dx;
  v.aimY = y + dy;
  return v;
}

LineOfFire MakeLineOfFire(const SniperView& v, int32_t a, int32_t w, int32_t h) {
  const double back = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h);
  const double toX = v.aimX - v.area.left, toY = v.aimY - v.area.top;
  const double fromX = toX - back * Cos(a), fromY = toY + back * Sin(a);
  return {{TruncatePixel(fromX), TruncatePixel(fromY)}, {TruncatePixel(toX), TruncatePixel(toY)}};
}

Rect TankTestRect(const Player& p) {
  const int32_t left = TruncatePixel(p.x - kTankHalfSize), top = TruncatePixel(p.y - kTankHalfSize);
  return {left, top, left + 2 * kTankHalfSize, top + 2 * kTankHalfSize};
}

Point TankCentre(const Player& p, const Rect& area) {
  return {TruncatePixel(p.x) - area.left, TruncatePixel(p.y) - area.top};
}

Rect ShotRect(const Shot& shot) {
  const int32_t left = TruncatePixel(shot.x - (shot.width >> 1)), top = TruncatePixel(shot.y - (shot.height >> 1));
  return {left, top, left + shot.width, top + shot.height};
}

}  // namespace bkm
