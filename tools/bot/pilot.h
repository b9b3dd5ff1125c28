// How a practice bot plays: it drives toward the nearest living enemy along
// the shortest way round what stops tanks, stops once it has a clear shot
// within a normal shell's range, turns its barrel onto where a shell fired
// now meets the enemy as the enemy moves, fires only where no obstacle or
// team mate stands in the line of fire, and reloads an empty magazine. A
// tank that drives but does not move backs off on a turn, to the other side
// each time, so that walls and tanks do not hold it.
#pragma once

#include <cstdint>
#include <map>

#include "game/world/records.h"
#include "game/world/world.h"
#include "tools/bot/navigation.h"

namespace bkm::bot {

struct PilotMemory {
  double lastX = 0, lastY = 0;
  int stillTicks = 0;    // game states in a row in which the tank drove but did not move
  int backingTicks = 0;  // game states still to back off
  int backings = 0;      // how often it backed off: the side of the turn alternates
  int sinceFire = 1 << 20;  // game states since the last shot
  // Where each other tank was in the last game state, for its speed.
  std::map<uint16_t, Position> seen;
  NavGrid grid;
  int sinceGrid = 1 << 20;  // game states since the grid was made (destructibles fall)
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
