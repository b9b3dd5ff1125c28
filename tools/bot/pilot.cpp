#include "tools/bot/pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/world/angle.h"
#include "game/world/player_list.h"
#include "game/world/tick.h"

namespace bkm::bot {

namespace {

constexpr double kFiringRange = kNormalRange - 60;  // pixels: near enough to stop and fire
constexpr int kDriveCone = 60;           // degrees off the waypoint within which the tank drives
constexpr int kStillLimit = 6;           // game states without movement before backing off
constexpr int kBackingTicks = 10;
constexpr int kFireEvery = 4;            // game states between shots, as a player's thumb goes
constexpr double kStillDistance = 0.5;   // pixels
constexpr double kAimSlack = 6;          // pixels beside the aim point that still hit a 24-pixel tank
constexpr int kGridEvery = 75;           // game states between grids: 3 s at Comm 40
constexpr int kNormalShellSpeedFactor = 2;  // a normal shell flies twice a tank's speed

double Distance(const Player& a, const Player& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Turn bits that bring `off` degrees towards 0, or none when within half a step.
ControlState Towards(int off, int step, ControlState left, ControlState right) {
  const int slack = step / 2;
  if (off > slack) return left;
  if (off < -slack) return right;
  return 0;
}

// The angle after one tick of these turn bits, as the tick turns it.
int TurnedBy(int angle, ControlState c, ControlState left, ControlState right, int step) {
  if (c & right) return angle - step;
  if (c & left) return angle + step;
  return angle;
}

// How far the enemy moves in a tick: as its controls drive it, unless the
// last game state showed it held (by a wall) or sliding (along one).
Position VelocityOf(const Player& enemy, const World& world, const PilotMemory& memory) {
  const auto last = memory.seen.find(enemy.id);
  if (last == memory.seen.end()) return {0, 0};
  const Position moved{enemy.x - last->second.x, enemy.y - last->second.y};
  const int speed = world.setting.speed;
  const int v = (enemy.controls & control::kForward) ? speed : (enemy.controls & control::kBack) ? -speed : 0;
  const Direction d = DirectionOf(enemy.bodyAngle);
  const Position driven{static_cast<double>(d.cos * v), static_cast<double>(-d.sin * v)};
  if (std::hypot(moved.x, moved.y) < 0.5 * std::hypot(driven.x, driven.y)) return moved;
  return driven;
}

// Backs off on a turn, to the other side each time it does so.
ControlState BackOff(PilotMemory& memory) {
  --memory.backingTicks;
  return control::kBack | (memory.backings % 2 ? control::kBodyRight : control::kBodyLeft);
}

// Body and forward bits toward the enemy: along the way round the walls,
// until the tank has a clear shot within range.
ControlState Drive(const World& world, const Player& own, const Player& enemy, bool clearShot, PilotMemory& memory,
                   bool moved) {
  const Position here{own.x, own.y}, there{enemy.x, enemy.y};
  if (clearShot && Distance(own, enemy) < kFiringRange) {
    memory.stillTicks = 0;
    return 0;
  }
  if (memory.sinceGrid++ >= kGridEvery || memory.grid.Empty()) {
    memory.grid = NavGrid(world.map);
    memory.sinceGrid = 0;
  }
  const Position to = memory.grid.Waypoint(world.map, here, there).value_or(there);
  const int off = Turn(Bearing(here.x, here.y, to.x, to.y) - own.bodyAngle);
  ControlState c = Towards(off, world.setting.rotate, control::kBodyLeft, control::kBodyRight);
  const bool driving = std::abs(off) < kDriveCone;
  if (driving) c |= control::kForward;
  memory.stillTicks = driving && !moved ? memory.stillTicks + 1 : 0;
  if (memory.stillTicks >= kStillLimit) {
    memory.stillTicks = 0;
    memory.backingTicks = kBackingTicks;
    ++memory.backings;
  }
  return c;
}

// Barrel bits onto `aim`, with the body's turn of this tick allowed for:
// whole steps while far off, single degrees (shift) when near, none when the
// shell would pass within kAimSlack of it. Fire only then, and never with
// shift, which would make it a spread.
ControlState Aim(const World& world, const Player& own, ControlState body, Position aim, bool& aimed) {
  const int step = world.setting.rotate;
  const int bodyNext = TurnedBy(own.bodyAngle, body, control::kBodyLeft, control::kBodyRight, step);
  const int off = Turn(Bearing(own.x, own.y, aim.x, aim.y) - bodyNext - own.barrelAngle);
  const double distance = std::hypot(aim.x - own.x, aim.y - own.y);
  const double miss = distance * std::sin(std::abs(off) * kRadiansPerDegree);
  aimed = std::abs(off) < 90 && miss <= kAimSlack;
  if (aimed) return 0;
  if (std::abs(off) > step / 2 || (body & (control::kBodyLeft | control::kBodyRight)))
    return Towards(off, step, control::kBarrelLeft, control::kBarrelRight);
  return control::kShift | (off > 0 ? control::kBarrelLeft : control::kBarrelRight);
}

void Remember(const World& world, PilotMemory& memory) {
  memory.seen.clear();
  for (const Player& p : world.players) memory.seen[p.id] = {p.x, p.y};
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
  if (own == nullptr || own->life != kAlive) {
    Remember(world, memory);
    return 0;
  }
  const bool moved = std::hypot(own->x - memory.lastX, own->y - memory.lastY) > kStillDistance;
  memory.lastX = own->x;
  memory.lastY = own->y;
  ++memory.sinceFire;

  ControlState c = 0;
  // The sniper mode keeps the tank still; a bot plays without it.
  if (own->sniperMode != 0) c |= control::kShotMode;
  const int noa = world.setting.noa;
  if (own->shellsUsed >= noa && own->reload == 0) c |= control::kReload;

  const Player* enemy = NearestEnemy(world, *own);
  if (enemy == nullptr) {
    Remember(world, memory);
    return c;
  }
  const Position aim = LeadPoint({own->x, own->y}, {enemy->x, enemy->y}, VelocityOf(*enemy, world, memory),
                                 kNormalShellSpeedFactor * world.setting.speed);
  Remember(world, memory);
  const bool clearShot = LineOfFire(world.map, world.players, *own, aim);

  const ControlState body = memory.backingTicks > 0 ? BackOff(memory)
                                                    : Drive(world, *own, *enemy, clearShot, memory, moved);
  c |= body;
  bool aimed = false;
  c |= Aim(world, *own, body, aim, aimed);
  const bool inRange = std::hypot(aim.x - own->x, aim.y - own->y) < kNormalRange;
  if (aimed && clearShot && inRange && !(c & control::kShift) && own->reload == 0 && own->shellsUsed < noa &&
      memory.sinceFire >= kFireEvery) {
    c |= control::kFire;
    memory.sinceFire = 0;
  }
  return c;
}

}  // namespace bkm::bot
