// What a battlefield frame shows, as plain arithmetic: the camera player, the
// map rectangle in view, the vision cone, the sniper scope and which tanks and
// shells lie in view (which map objects a layer draws is common/map_drawing.h's).
#pragma once

#include <array>
#include <cstdint>

#include "common/geometry.h"
#include "game/world/records.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// Positions come from the host: one far outside any map (or not a number) is
// held a billion pixels away, where nothing is in view and the sums of a few
// coordinates still fit in 32 bits.
constexpr double kFarthestPixel = 1e9;
// A position truncated toward zero to whole pixels, within that bound.
int32_t TruncatePixel(double v);

constexpr int32_t kConeApexDistance = 22;  // behind the view centre, along the barrel
constexpr int32_t kConeHalfAngle = 70;

// True when the frame is the count-down screen instead of the battlefield.
bool ShowsCountDown(const Session& session);

// The player the view follows, or none: the own player on the idle and game
// result screens, while running the own player or, once it is out of the
// battle, the watched player; nobody in a room or a finished count-down.
const Player* CameraPlayer(const World& world, const Session& session);

// The barrel's direction of a tank: body angle plus barrel angle, unreduced.
inline int32_t AimAngle(const Player& p) { return p.bodyAngle + p.barrelAngle; }

// The W x H map rectangle centred on (x, y).
Rect NormalViewArea(double x, double y, int32_t viewWidth, int32_t viewHeight);

// The 140-degree wedge ahead of the barrel in device coordinates, and the
// part behind the line P1-P4 outside the triangle P0, P1, P4.
struct VisionCone {
  std::array<Point, 5> visible;
  std::array<Point, 5> hidden;
};
VisionCone MakeVisionCone(int32_t aimAngle, int32_t viewWidth, int32_t viewHeight);

// The sniper scope: the W/2 x H/2 map rectangle around the aim point, shown
// 1:1 in the device rectangle `clip`, whose top-left corner is the origin.
struct SniperView {
  Rect area;
  Rect clip;
  double aimX;  // the aim point in map pixels
  double aimY;
};
SniperView MakeSniperView(double x, double y, int32_t aimAngle, int32_t scopeDistance, int32_t viewWidth,
                          int32_t viewHeight);

// The line of fire in the scope: from sqrt(W^2 + H^2) behind the aim point to
// the aim point, in device coordinates of the scope (before the origin moves).
struct LineOfFire {
  Point from;
  Point to;
};
LineOfFire MakeLineOfFire(const SniperView& view, int32_t aimAngle, int32_t viewWidth, int32_t viewHeight);

// The 30 x 30 square a tank occupies for the view's visibility test.
Rect TankTestRect(const Player& p);
// Where a tank is centred on the device.
Point TankCentre(const Player& p, const Rect& area);
// The rectangle of a shell, its own width and height centred on its position.
Rect ShotRect(const Shot& shot);

}  // namespace bkm
