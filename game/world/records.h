// The records of a room and its battle, byte for byte as they travel to the
// clients: packed, little-endian, copied as raw bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/picture_rules.h"

namespace bkm {

static_assert(std::endian::native == std::endian::little,
              "records are copied to the wire as they stand in memory");

constexpr uint16_t kNoPlayerId = 65535;
constexpr size_t kPlayerNameBytes = 33;  // at most 32 characters and a terminator
constexpr size_t kMaxPlayers = 20;
constexpr uint8_t kTeamCount = 20;       // team numbers 0-19
constexpr uint8_t kNoRank = 255;
constexpr uint8_t kFirstAliveTeam = 254;  // SetTeamRank: the team of the first living player

// A 32-bit set of control bits that input produces and the tick consumes.
using ControlState = uint32_t;
namespace control {
constexpr ControlState kForward = 0x001;
constexpr ControlState kBack = 0x002;         // ignored when forward is set
constexpr ControlState kBodyLeft = 0x004;
constexpr ControlState kBodyRight = 0x008;    // wins over body left
constexpr ControlState kFire = 0x010;
constexpr ControlState kReload = 0x020;
constexpr ControlState kShotMode = 0x040;
constexpr ControlState kShift = 0x080;        // 1-degree turns; with fire, a spread
constexpr ControlState kBarrelLeft = 0x100;
constexpr ControlState kBarrelRight = 0x200;  // wins over barrel left
// Fire, reload and shot mode act once per press: the tick clears them.
constexpr ControlState kOneShot = kFire | kReload | kShotMode;
}  // namespace control

// Player::life
enum LifeState : uint8_t {
  kAlive = 0,
  kDestroyed = 1,  // hit points reached 0 this tick; explodes next tick
  kDead = 2,
};

#pragma pack(push, 1)
struct Player {
  uint16_t id;
  uint8_t team;
  char name[kPlayerNameBytes];
  uint8_t reserved;
  uint8_t picture;
  uint32_t connected;
  // From here to rank the record travels on the wire as it stands.
  double x;
  double y;
  int32_t scopeDistance;  // 300-1200
  int16_t bodyAngle;      // degrees 0-359, counter-clockwise, 0 = +x
  int16_t barrelAngle;    // relative to the body
  ControlState controls;
  uint8_t life;           // LifeState
  uint8_t sniperMode;
  uint8_t reload;         // ticks left; 0 = not reloading
  uint8_t hitPoints;
  uint8_t shellsUsed;
  uint8_t rank;           // 1 = winner, kNoRank = none
};
#pragma pack(pop)
static_assert(sizeof(Player) == 76);
static_assert(offsetof(Player, connected) == 38);
static_assert(offsetof(Player, controls) == 66);
static_assert(offsetof(Player, rank) == 75);

// The part of Player from x to rank that the game state copies byte for byte.
constexpr size_t kPlayerWireOffset = offsetof(Player, x);
constexpr size_t kPlayerWireBytes = offsetof(Player, rank) + 1 - kPlayerWireOffset;
static_assert(kPlayerWireOffset == 42 && kPlayerWireBytes == 34);

// Shot::state
enum ShotState : uint8_t {
  kShotFlying = 0,
  kShotFree = 2,  // 1 is treated like free
};

constexpr uint16_t kFreeShotOwner = kNoPlayerId;
// The shells' picture numbers (kShellPicture, kSniperShellPicture) are the
// picture rules' own.

#pragma pack(push, 1)
struct Shot {
  uint16_t owner;      // player id; kFreeShotOwner = free slot
  uint16_t picture;
  double x;
  double y;
  int16_t direction;   // degrees, counter-clockwise, 0 = +x
  int32_t rangeLeft;   // pixels still to travel
  uint8_t damage;
  uint8_t constant;    // always 1
  uint8_t speed;       // pixels per tick
  uint8_t state;       // ShotState
  uint8_t width;
  uint8_t height;
};
#pragma pack(pop)
static_assert(sizeof(Shot) == 32);
static_assert(offsetof(Shot, direction) == 20 && offsetof(Shot, rangeLeft) == 22);
static_assert(offsetof(Shot, height) == 31);

// SoundEvent::category and ::variant
namespace sound_event {
constexpr uint8_t kReload = 1;     // variants: 0 started, 1 completed
constexpr uint8_t kFire = 2;       // variants: 0 normal, 1 sniper, 2 spread
constexpr uint8_t kHit = 3;        // variants: 0 tank, 1 destructible, 2 obstacle, 3 team base
constexpr uint8_t kExplosion = 4;  // variants: 0 tank, 2 team base
}  // namespace sound_event

#pragma pack(push, 1)
struct SoundEvent {
  uint8_t category;
  uint8_t variant;
  uint8_t loud;  // 1 when the hitting shell's damage is not 1
  uint8_t zero;
  int32_t x;     // map position, whole pixels
  int32_t y;

  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};
#pragma pack(pop)
static_assert(sizeof(SoundEvent) == 12);

// DamageRecord::targetKind; kTargetDestroyed is added when the hit destroyed it.
namespace damage_target {
constexpr uint8_t kDestructible = 0;  // target = object index
constexpr uint8_t kTank = 1;          // target = player id
constexpr uint8_t kTeamBase = 2;      // target = the base's team number
constexpr uint8_t kDestroyed = 128;
}  // namespace damage_target

#pragma pack(push, 1)
struct DamageRecord {
  uint16_t attacker;  // the shell's owner
  uint8_t targetKind;
  uint32_t target;
  uint8_t damage;

  friend bool operator==(const DamageRecord&, const DamageRecord&) = default;
};
#pragma pack(pop)
static_assert(sizeof(DamageRecord) == 8);
static_assert(offsetof(DamageRecord, target) == 3 && offsetof(DamageRecord, damage) == 7);

}  // namespace bkm
