// Where the rows of the panel's player list lie: the panel at the right of
// the view lists one 16-pixel row per player from y = 5, the host's first,
// from the view's right edge to the window's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bkm {

constexpr int32_t kPanelTop = 5;
constexpr int32_t kPanelRowHeight = 16;

// The position in the player list of the row at client point (x, y) of the
// main window, or -1.
int PanelRowAt(int32_t x, int32_t y, int32_t viewWidth, size_t playerCount);

}  // namespace bkm
