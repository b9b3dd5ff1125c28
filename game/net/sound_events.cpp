#include "game/net/sound_events.h"

#include "game/world/player_list.h"

namespace bkm {

namespace {

// Effects of category 3 (hits), by variant; the loud one follows each.
constexpr int kFirstHitEffect = 8;

}  // namespace

std::optional<Hearing> HearingOf(const SoundEvent& event, int32_t w, int32_t h) {
  const uint8_t v = event.variant;
  switch (event.category) {
    case 0:
      if (v == 1 || v == 3) return std::nullopt;
      return Hearing{2, w, h};
    case sound_event::kReload: return Hearing{v == 0 ? 3 : 4, w / 2, h / 2};
    case sound_event::kFire:
      if (v == 0) return Hearing{5, w, h};
      if (v == 1) return Hearing{6, 2 * w, 2 * h};
      // 0.8 of the view, truncated.
      if (v == 2) return Hearing{7, static_cast<int32_t>(0.8 * w), static_cast<int32_t>(0.8 * h)};
      return std::nullopt;
    case sound_event::kHit:
      if (v > 3) return std::nullopt;
      return Hearing{kFirstHitEffect + 2 * v + (event.loud != 0 ? 1 : 0), w, h};
    case sound_event::kExplosion:
      if (v == 0) return Hearing{16, w, h};
      if (v == 1) return Hearing{17, w, h};
      if (v == 2) return Hearing{18, 4 * w, 4 * h};
      return std::nullopt;
    default: return std::nullopt;
  }
}

bool Hears(const Hearing& hearing, const SoundEvent& event, int32_t x, int32_t y) {
  // 64-bit: the event's point comes from the host and may lie anywhere.
  const int64_t left = int64_t{event.x} - (hearing.width >> 1);
  const int64_t top = int64_t{event.y} - (hearing.height >> 1);
  return x >= left && x < left + hearing.width && y >= top && y < top + hearing.height;
}

namespace {

// Whole pixels of a position: truncated towards zero, and held inside the
// 32-bit range for positions that no battle reaches.
int32_t Pixel(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

const Player* Listener(const World& world, SessionState state) {
  const Player* own = FindPlayer(world.players, world.ownPlayerId);
  if (own == nullptr) return nullptr;
  switch (state) {
    case SessionState::kRunning:
      return own->life == kAlive ? own : FindPlayer(world.players, world.watchedPlayerId);
    case SessionState::kInRoom:
    case SessionState::kCountDown: return nullptr;
    case SessionState::kIdle:
    case SessionState::kGameResult: return own;
  }
  return nullptr;
}

}  // namespace

void PlaySoundEvent(const SoundEvent& event, const World& world, SessionState state, SoundPort& sound) {
  const Player* listener = Listener(world, state);
  if (listener == nullptr) return;
  const std::optional<Hearing> hearing = HearingOf(event, world.setting.viewWidth, world.setting.viewHeight);
  if (hearing && Hears(*hearing, event, Pixel(listener->x), Pixel(listener->y))) sound.Play(hearing->effect);
}

}  // namespace bkm
