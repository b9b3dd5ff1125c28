/*
 * Looks up a team's tint in a constant table indexed directly by team number.
 */
#include "game/graphics/team_colour.h"

#include <array>

namespace bkm {

Colour TeamColour(uint8_t team) {
  // An entry's position is its team number, so reordering recolours teams: index 3 is yellow (248,
  // 248, 0), index 19 grey (192, 192, 192).
  static constexpr std::array<Colour, 20> kColours = {
      MakeColour(248, 0, 0),     MakeColour(0, 248, 0),     MakeColour(0, 0, 248),     MakeColour(248, 248, 0),
      MakeColour(0, 248, 248),   MakeColour(248, 0, 248),   MakeColour(224, 0, 0),     MakeColour(0, 224, 0),
      MakeColour(0, 0, 224),     MakeColour(224, 224, 0),   MakeColour(0, 224, 224),   MakeColour(224, 0, 224),
      MakeColour(192, 0, 0),     MakeColour(0, 192, 0),     MakeColour(0, 0, 192),     MakeColour(192, 192, 0),
      MakeColour(0, 192, 192),   MakeColour(192, 0, 192),   MakeColour(248, 248, 248), MakeColour(192, 192, 192),
  };
  return team < kColours.size() ? kColours[team] : 0;
}

}  // namespace bkm
