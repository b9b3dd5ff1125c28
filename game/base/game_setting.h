// The host's battle parameters, as the settings file holds them and as they
// travel in CK_GAMESETTING (without Comm, which the room setting holds).
#pragma once

#include <cstdint>

namespace bkm {

constexpr uint16_t kViewWidth = 480;
constexpr uint16_t kViewHeight = 360;
constexpr uint8_t kTankHalfSize = 15;

#pragma pack(push, 1)
struct GameSetting {
  uint16_t viewWidth;
  uint16_t viewHeight;
  uint8_t tankHalfSize;
  uint8_t speed;   // Speed, pixels per tick, 5-20
  uint8_t noa;     // NOA, shells per magazine, 1-10
  uint8_t hp;      // HP, tank hit points at battle start, 1-99
  uint8_t rotate;  // Rotate, degrees per tick, 1-90
};
#pragma pack(pop)
static_assert(sizeof(GameSetting) == 9);

}  // namespace bkm
