// The panel at the right of the view (the heads-up display): one 16-pixel
// row per player from y = 5, the host's first, with a mark in the team
// colour, the id and name and, during a battle, the hit points of the
// watched player's team; at its bottom the watched tank's ammunition, hit
// points and reload time. What it shows is worked out here; win32/panel.h
// draws it. The host's double click on a row uses the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/graphics/team_colour.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

constexpr int32_t kPanelWidth = 280;
constexpr int32_t kPanelTop = 5;
constexpr int32_t kPanelRowHeight = 16;
// From the panel's left edge: the team mark's box and the row text.
constexpr int32_t kPanelMarkLeft = 5;
constexpr int32_t kPanelMarkSize = 16;
constexpr int32_t kPanelTextLeft = 26;
constexpr int32_t kPanelStatusLeft = 5;

constexpr Colour kPanelWhite = MakeColour(255, 255, 255);
constexpr Colour kPanelDead = MakeColour(255, 0, 0);
constexpr Colour kPanelLost = MakeColour(128, 128, 128);  // the connection is gone

// The position in the player list of the row at client point (x, y) of the
// main window, or -1.
int PanelRowAt(int32_t x, int32_t y, int32_t viewWidth, size_t playerCount);

// The top of the row of the player at list position `position`.
constexpr int32_t PanelRowTop(size_t position) {
  return kPanelTop + kPanelRowHeight * static_cast<int32_t>(position);
}

struct PanelRow {
  size_t position;  // in the player list
  uint8_t team;     // the mark's colour
  Colour colour;    // of the text
  std::string text;  // Shift-JIS; the name is a value, never a format
};

// A status line, drawn white at (kPanelStatusLeft, view height - fromBottom).
struct PanelStatusLine {
  int32_t fromBottom;
  std::string text;
};

struct PanelContent {
  std::vector<PanelRow> rows;
  std::vector<PanelStatusLine> status;  // the watched tank's, when it is in the list
};

// What the panel shows in `state`. Without a watched player in the list the
// panel has no rows.
PanelContent MakePanelContent(const World& world, SessionState state);

}  // namespace bkm
