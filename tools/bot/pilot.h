// How a practice bot plays: it drives toward the nearest living enemy, turns
// its barrel onto it, fires when aimed and within a normal shell's range, and
// reloads an empty magazine. A tank that stops moving while it drives backs
// off on a turn for a while, so that walls do not hold it for ever.
#pragma once

#include <cstdint>

#include "game/world/records.h"
#include "game/world/world.h"

namespace bkm::bot {

struct PilotMemory {
  double lastX = 0, lastY = 0;
  int stillTicks = 0;    // game states in a row in which the tank drove but did not move
  int backingTicks = 0;  // game states still to back off
  int sinceFire = 1 << 20;  // game states since the last shot
};

// The nearest living tank of another team, or none.
const Player* NearestEnemy(const World& world, const Player& own);

// The control word for the world as the latest game state left it; 0 when the
// own tank is not alive or has nobody to fight. Fire and reload are one-shot
// bits: the host acts on them once per message that carries them.
ControlState Steer(const World& world, uint16_t ownId, PilotMemory& memory);

// The direction from (x, y) to (tx, ty) in whole degrees 0-359,
// counter-clockwise with y downwards, as the world's angles run.
int Bearing(double x, double y, double tx, double ty);
// `degrees` brought into -179..180.
int Turn(int degrees);

}  // namespace bkm::bot
