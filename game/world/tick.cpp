/*
 * Advances a battle by one step, changing the World in place and reporting sounds, changed objects
 * and the end of the battle through WorldEvents as they occur. RunTick builds a Tick for this one
 * step, and its Run fixes the order: tanks destroyed in the last tick explode, tanks act in list
 * order, then shells fly in slot order. A shell therefore flies in the tick that fires it, and a
 * tank it destroys waits as kDestroyed until the next tick.
 */
#include "game/world/tick.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "game/world/angle.h"
#include "game/world/collision.h"
#include "game/world/collision_scan.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

struct ShellType {
  uint16_t picture;
  uint8_t size;
  uint8_t speedFactor;  // times Speed
  int32_t range;
};
constexpr ShellType kNormal{kShellPicture, 5, 2, kNormalRange};
constexpr ShellType kSpread{kShellPicture, 5, 2, kSpreadRange};
constexpr ShellType kSniper{kSniperShellPicture, 10, 4, kSniperRange};

PixelPoint TankPosition(const Player& p) { return Truncated({p.x, p.y}); }

PixelPoint ObjectCentre(const MapObject& o) {
  return {static_cast<int32_t>((int64_t{o.left} + o.right) / 2),
          static_cast<int32_t>((int64_t{o.top} + o.bottom) / 2)};
}

// A single correction by 360 is enough while the angle is 0-359 and the step at most 360: 3 turned
// right by 7 is -4, stored as 356.
int16_t Turned(int16_t angle, ControlState c, ControlState left, ControlState right, int step) {
  int a = angle;
  if (c & right) {
    a -= step;
    if (a < 0) a += 360;
  } else if (c & left) {
    a += step;
    if (a > 359) a -= 360;
  }
  return static_cast<int16_t>(a);
}

class Tick {
 public:
  Tick(World& world, WorldEvents& events) : w_(world), events_(events), scan_(ScanOf(world)), objects_(*scan_) {}

  void Run() {
    ExplodeDestroyedTanks();
    for (Player& p : w_.players) DriveTank(p);
    // Made only now, because Fire may have filled slots that the shells of this tick must be able
    // to meet.
    shells_.emplace(w_.shots);
    for (size_t slot = 0; slot < w_.shots.slots.size(); ++slot) {
      FlyShell(w_.shots.slots[slot]);
      // Shells later in the table must be tested against where this one is now, or not at all if
      // it was freed.
      shells_->Update(w_.shots, slot);
    }
    // With one team the right side would be 0 and hold from the start, hence the minimum of two.
    // Several teams can fall in one tick, hence >=. The end is reported again on each further tick
    // while this holds.
    if (w_.teamsAtStart >= 2 && w_.teamsEliminated >= w_.teamsAtStart - 1) events_.BattleEnded();
  }

 private:
  void Announce(uint8_t category, uint8_t variant, bool loud, PixelPoint at) {
    events_.SoundEventAnnounced({category, variant, static_cast<uint8_t>(loud), 0, at.x, at.y});
  }

  // Tanks destroyed in the last tick explode; a team whose last tank
  // explodes takes the worst place still free.
  void ExplodeDestroyedTanks() {
    for (Player& p : w_.players) {
      if (p.life != kDestroyed) continue;
      Announce(sound_event::kExplosion, 0, false, TankPosition(p));
      p.life = kDead;
      p.sniperMode = 0;
      // The tank is marked dead first, so that it no longer counts for its team here. With three
      // teams at the start the first to fall gets 3 - 0 = 3, the next 3 - 1 = 2.
      if (TeamWipedOut(w_.players, p.team)) {
        SetTeamRank(w_.players, p.team, static_cast<uint8_t>(w_.teamsAtStart - w_.teamsEliminated));
        ++w_.teamsEliminated;
      }
    }
  }

  // One tank turns, moves, reloads, toggles its sniper mode and fires by its controls.
  void DriveTank(Player& p) {
    const ControlState c = p.controls;
    // The copy in c keeps this tick's presses; the stored bits are cleared even for a dead tank.
    p.controls &= ~control::kOneShot;
    if (p.life != kAlive) return;
    const int step = (c & control::kShift) ? 1 : w_.setting.rotate;
    p.bodyAngle = Turned(p.bodyAngle, c, control::kBodyLeft, control::kBodyRight, step);
    p.barrelAngle = Turned(p.barrelAngle, c, control::kBarrelLeft, control::kBarrelRight, step);
    const int speed = w_.setting.speed;
    const int v = (c & control::kForward) ? speed : (c & control::kBack) ? -speed : 0;
    if (p.sniperMode) {
      p.scopeDistance = std::clamp(p.scopeDistance + v, kMinScope, kMaxScope);
    } else {
      Move(p, v);
    }
    // Reloading comes before firing so that the tick which ends a reload can already shoot. The
    // mode is toggled after the move but before the shot, so a press of both fires in the new
    // mode.
    Reload(p, c);
    if (c & control::kShotMode) ToggleSniperMode(p);
    if (c & control::kFire) Fire(p, c);
  }

  // A sweep from a point to itself tests the box at rest. The tank's own id is passed so that it
  // does not block itself.
  bool Free(const Player& p, Position at) const {
    Sweep box(at, at, kTankBoxSize, kTankBoxSize);
    return objects_.Test(w_.map, box, false) == kNothingHit && TankTest(w_.players, box, p.id) == kNoHit;
  }

  // Tries the full step, then its x part, then its y part, so that a tank
  // slides along a wall it meets at an angle.
  void Move(Player& p, int v) {
    const Direction d = DirectionOf(p.bodyAngle);
    const double nx = static_cast<double>(p.x + d.cos * v);
    const double ny = static_cast<double>(p.y - d.sin * v);
    for (Position at : {Position{nx, ny}, Position{nx, p.y}, Position{p.x, ny}}) {
      if (Free(p, at)) {
        p.x = at.x;
        p.y = at.y;
        return;
      }
    }
  }

  void Reload(Player& p, ControlState c) {
    if ((c & control::kReload) && p.reload == 0) {
      p.reload = static_cast<uint8_t>(ReloadTicks(w_.comm));
      Announce(sound_event::kReload, 0, false, TankPosition(p));
    }
    // The starting tick counts too: a reload of 75 ticks stands at 74 after it, and the 75th
    // refills the magazine.
    if (p.reload != 0 && --p.reload == 0) {
      p.shellsUsed = 0;
      Announce(sound_event::kReload, 1, false, TankPosition(p));
    }
  }

  void ToggleSniperMode(Player& p) {
    if (p.sniperMode) {
      p.sniperMode = 0;
    } else {
      p.sniperMode = 1;
      p.scopeDistance = kMinScope;
    }
  }

  // Writes all fields of the slot, as a freed slot still carries its former shell's values.
  // Setting the owner is what claims it.
  void Load(Shot& s, const Player& p, const ShellType& type, int direction, uint8_t damage) {
    s.owner = p.id;
    s.state = kShotFlying;
    s.x = p.x;
    s.y = p.y;
    s.direction = static_cast<int16_t>(direction);
    s.picture = type.picture;
    s.width = s.height = type.size;
    s.speed = static_cast<uint8_t>(type.speedFactor * w_.setting.speed);
    s.rangeLeft = type.range;
    s.damage = damage;
    s.constant = 1;
  }

  void Fire(Player& p, ControlState c) {
    const int noa = w_.setting.noa;
    int slot = FirstFreeShotSlot(w_.shots);
    if (p.reload != 0 || p.shellsUsed >= noa || slot < 0) return;
    const int direction = (p.bodyAngle + p.barrelAngle) % 360;
    std::vector<Shot>& slots = w_.shots.slots;
    if (p.sniperMode) {
      // One unused shell is enough for a sniper shot, which then spends the whole magazine and
      // does noa damage.
      Load(slots[slot], p, kSniper, direction, static_cast<uint8_t>(noa));
      p.shellsUsed = static_cast<uint8_t>(noa);
      Announce(sound_event::kFire, 1, false, TankPosition(p));
    } else if (c & control::kShift) {
      do {
        Load(slots[slot], p, kSpread, SpreadDirection(direction), 2);
        ++p.shellsUsed;
        slot = FirstFreeShotSlot(w_.shots);
      } while (slot >= 0 && p.shellsUsed < noa);
      Announce(sound_event::kFire, 2, false, TankPosition(p));
    } else {
      Load(slots[slot], p, kNormal, direction, 1);
      ++p.shellsUsed;
      Announce(sound_event::kFire, 0, false, TankPosition(p));
    }
  }

  int SpreadDirection(int direction) {
    // A remainder of 0-44 less 22 gives an offset of -22 to 22; direction 10 with remainder 5
    // gives -7, turned into 353.
    int d = direction + w_.random.Next() % (2 * kSpreadHalfAngle + 1) - kSpreadHalfAngle;
    if (d < 0) d += 360;
    else if (d > 360) d -= 360;
    return d;
  }

  // One shell flies one step and hits what it meets first: the map, then
  // another player's shell, then a tank.
  void FlyShell(Shot& s) {
    if (s.state != kShotFlying) return;
    s.rangeLeft -= s.speed;
    // The step is paid for before it is flown: range 300 at speed 14 allows 21 steps, leaving 6,
    // and the next frees the shell without moving it. Exactly 0 still flies.
    if (s.rangeLeft < 0) return FreeShot(s);
    const Position from{s.x, s.y};
    const Direction d = DirectionOf(s.direction);
    const Position to{static_cast<double>(s.x + d.cos * s.speed), static_cast<double>(s.y - d.sin * s.speed)};
    const Sweep path(to, from, s.width, s.height);
    const int32_t object = objects_.Test(w_.map, path, true);
    if (object == kOutsideMap) return FreeShot(s);
    if (object >= 0) {
      HitObject(s, static_cast<size_t>(object));
      return FreeShot(s);
    }
    const uint16_t other = shells_->Test(w_.shots, path, s.owner);
    if (other != kNoHit) {
      FreeShot(w_.shots.slots[other]);
      // The other shell may stand before or after this one in the table, so its scan entry is
      // renewed here; Run renews only the current slot's.
      shells_->Update(w_.shots, other);
      return FreeShot(s);
    }
    // The owner is left out, as the shell starts at the centre of its own tank.
    const uint16_t victim = TankTest(w_.players, path, s.owner);
    if (victim != kNoHit) {
      HitTank(s, w_.players[victim]);
      return FreeShot(s);
    }
    s.x = to.x;
    s.y = to.y;
  }

  static uint8_t Damaged(uint8_t hitPoints, uint8_t damage) {
    return hitPoints > damage ? static_cast<uint8_t>(hitPoints - damage) : 0;
  }

  void Record(const Shot& s, uint8_t kind, uint32_t target, bool destroyed) {
    uint8_t k = static_cast<uint8_t>(kind + (destroyed ? damage_target::kDestroyed : 0));
    w_.damageLog.push_back({s.owner, k, target, s.damage});
  }

  void HitObject(const Shot& s, size_t index) {
    MapObject& o = w_.map.objects[index];
    const bool loud = s.damage != 1;
    const auto kind = static_cast<ObjectKind>(o.kind);
    // Other kinds stop the shell with a sound only: no damage, no record, no ObjectChanged.
    if (kind != ObjectKind::kDestructible && kind != ObjectKind::kTeamBase) {
      Announce(sound_event::kHit, 2, loud, ObjectCentre(o));
      return;
    }
    o.hp = Damaged(o.hp, s.damage);
    const bool destroyed = o.hp == 0;
    if (kind == ObjectKind::kTeamBase) {
      Announce(sound_event::kHit, 3, loud, ObjectCentre(o));
      Record(s, damage_target::kTeamBase, o.team, destroyed);
      if (destroyed) DestroyTeam(o);
    } else {
      Announce(sound_event::kHit, 1, loud, ObjectCentre(o));
      Record(s, damage_target::kDestructible, static_cast<uint32_t>(index), destroyed);
    }
    events_.ObjectChanged(index);
  }

  // A fallen base takes every tank of its team with it.
  void DestroyTeam(const MapObject& base) {
    for (Player& p : w_.players) {
      if (p.team != base.team) continue;
      p.hitPoints = 0;
      // A tank already dead stays dead, or it would explode a second time.
      if (p.life == kAlive) p.life = kDestroyed;
    }
    Announce(sound_event::kExplosion, 2, false, ObjectCentre(base));
  }

  void HitTank(const Shot& s, Player& victim) {
    victim.hitPoints = Damaged(victim.hitPoints, s.damage);
    const bool destroyed = victim.hitPoints == 0;
    if (destroyed) victim.life = kDestroyed;
    Announce(sound_event::kHit, 0, s.damage != 1, TankPosition(victim));
    Record(s, damage_target::kTank, victim.id, destroyed);
  }

  // A battle changes only hit points and teams, so one scan serves every tick.
  static std::shared_ptr<const ObjectScan> ScanOf(World& w) {
    if (w.objectScan == nullptr || !w.objectScan->MadeFrom(w.map)) w.objectScan = std::make_shared<ObjectScan>(w.map);
    return w.objectScan;
  }

  World& w_;
  WorldEvents& events_;
  const std::shared_ptr<const ObjectScan> scan_;  // held for the whole tick, whatever the events do
  const ObjectScan& objects_;
  std::optional<ShellScan> shells_;  // made once the tanks have fired
};

}  // namespace

// comm must not be 0. The division rounds down: 33 gives 90, while 10 gives 300, held to 255.
int ReloadTicks(int comm) { return std::min(3000 / comm, 255); }

void RunTick(World& world, WorldEvents& events, ControlState& hostKeys) {
  if (!world.shots.allocated) return;
  Tick(world, events).Run();
  hostKeys &= ~control::kOneShot;
}

}  // namespace bkm
