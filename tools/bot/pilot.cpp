#include "tools/bot/pilot.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/world/angle.h"
#include "game/world/player_list.h"
#include "game/world/tick.h"

namespace bkm::bot {

namespace {

constexpr double kCloseEnough = 150;     // pixels: near enough, stop driving
constexpr int kDriveCone = 60;           // degrees off the target within which the tank drives
constexpr int kStillLimit = 8;           // game states without movement before backing off
constexpr int kBackingTicks = 12;
constexpr int kFireEvery = 6;            // game states between shots, as a player's thumb goes
constexpr double kStillDistance = 0.5;   // pixels

double Distance(const Player& a, const Player& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Turn bits that bring `off` degrees towards 0, or none when within half a step.
ControlState Towards(int off, int step, ControlState left, ControlState right) {
  const int slack = step / 2;
  if (off > slack) return left;
  if (off < -slack) return right;
  return 0;
}

}  // namespace

int Turn(int degrees) {
  int d = degrees % 360;
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

int Bearing(double x, double y, double tx, double ty) {
  const double degrees = std::atan2(-(ty - y), tx - x) / kRadiansPerDegree;
  const int whole = static_cast<int>(std::lround(degrees));
  return (whole % 360 + 360) % 360;
}

const Player* NearestEnemy(const World& world, const Player& own) {
  const Player* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const Player& p : world.players) {
    if (p.id == own.id || p.team == own.team || p.life != kAlive) continue;
    const double d = Distance(own, p);
    if (d < best) {
      best = d;
      nearest = &p;
    }
  }
  return nearest;
}

ControlState Steer(const World& world, uint16_t ownId, PilotMemory& memory) {
  const Player* own = FindPlayer(world.players, ownId);
  if (own == nullptr || own->life != kAlive) return 0;
  const double x = own->x, y = own->y;
  const bool moved = std::hypot(x - memory.lastX, y - memory.lastY) > kStillDistance;
  memory.lastX = x;
  memory.lastY = y;
  ++memory.sinceFire;

  ControlState c = 0;
  // The sniper mode keeps the tank still; a bot plays without it.
  if (own->sniperMode != 0) c |= control::kShotMode;
  const int noa = world.setting.noa;
  if (own->shellsUsed >= noa && own->reload == 0) c |= control::kReload;

  const Player* enemy = NearestEnemy(world, *own);
  if (enemy == nullptr) return c;
  const int step = world.setting.rotate;
  const int bearing = Bearing(x, y, enemy->x, enemy->y);
  const int bodyOff = Turn(bearing - own->bodyAngle);
  const int barrelOff = Turn(bearing - own->bodyAngle - own->barrelAngle);
  const double distance = Distance(*own, *enemy);

  if (memory.backingTicks > 0) {
    --memory.backingTicks;
    c |= control::kBack | control::kBodyLeft;
  } else {
    c |= Towards(bodyOff, step, control::kBodyLeft, control::kBodyRight);
    const bool driving = distance > kCloseEnough && std::abs(bodyOff) < kDriveCone;
    if (driving) c |= control::kForward;
    memory.stillTicks = driving && !moved ? memory.stillTicks + 1 : 0;
    if (memory.stillTicks >= kStillLimit) {
      memory.stillTicks = 0;
      memory.backingTicks = kBackingTicks;
    }
  }
  c |= Towards(barrelOff, step, control::kBarrelLeft, control::kBarrelRight);

  const bool aimed = std::abs(barrelOff) <= std::max(2, step / 2);
  if (aimed && distance < kNormalRange && own->reload == 0 && own->shellsUsed < noa &&
      memory.sinceFire >= kFireEvery) {
    c |= control::kFire;
    memory.sinceFire = 0;
  }
  return c;
}

}  // namespace bkm::bot
