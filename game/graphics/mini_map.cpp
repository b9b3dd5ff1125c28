#include "game/graphics/mini_map.h"

#include <cmath>
#include <cstdio>

#include "game/graphics/scene_geometry.h"
#include "game/world/angle.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

// Ids are drawn 8 pixels above the tank's point, so the text sits on it.
constexpr double kLabelLift = 8.0;

Rect Moved(const Rect& r, int32_t dx, int32_t dy) {
  return {ClampToInt32(int64_t{r.left} + dx), ClampToInt32(int64_t{r.top} + dy), ClampToInt32(int64_t{r.right} + dx),
          ClampToInt32(int64_t{r.bottom} + dy)};
}

Rect ViewFrame(const Player& p, double s, int32_t w, int32_t h) {
  const int32_t left = TruncatePixel(s * p.x - w * s * 0.5), top = TruncatePixel(s * p.y - h * s * 0.5);
  return {left, top, TruncatePixel(left + w * s), TruncatePixel(top + h * s)};
}

Rect ScopeFrame(const Player& p, double s, int32_t w, int32_t h) {
  const double a = AimAngle(p) * kRadiansPerDegree, r = p.scopeDistance;
  const int32_t left = TruncatePixel((r * std::cos(a) + p.x) * s - w * s * 0.25);
  const int32_t top = TruncatePixel((-r * std::sin(a) + p.y) * s - h * s * 0.25);
  return {left, top, TruncatePixel(w * s * 0.5 + left), TruncatePixel(h * s * 0.5 + top)};
}

}  // namespace

MiniMapOverlay MakeMiniMapOverlay(const World& world, SessionState state, const MapImageFit& fit) {
  MiniMapOverlay overlay;
  const Player* watched = FindPlayer(world.players, world.watchedPlayerId);
  if (watched == nullptr || (state != SessionState::kRunning && state != SessionState::kGameResult)) return overlay;
  const double s = fit.scale;
  const int32_t w = world.setting.viewWidth, h = world.setting.viewHeight;
  const int32_t ox = fit.rect.left, oy = fit.rect.top;
  overlay.viewFrame = Moved(ViewFrame(*watched, s, w, h), ox, oy);
  if (watched->sniperMode != 0) overlay.scopeFrame = Moved(ScopeFrame(*watched, s, w, h), ox, oy);
  for (const Player& p : world.players) {
    if (p.team != watched->team || p.life != kAlive) continue;
    char id[8];
    std::snprintf(id, sizeof id, "%02u", p.id);
    overlay.labels.push_back({TruncatePixel(s * p.x + ox), TruncatePixel(s * p.y + oy - kLabelLift), id});
  }
  return overlay;
}

}  // namespace bkm
