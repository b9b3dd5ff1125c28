#include "game/graphics/panel_geometry.h"

namespace bkm {

int PanelRowAt(int32_t x, int32_t y, int32_t viewWidth, size_t playerCount) {
  if (x < viewWidth || y < kPanelTop) return -1;
  const auto row = static_cast<size_t>((y - kPanelTop) / kPanelRowHeight);
  return row < playerCount ? static_cast<int>(row) : -1;
}

}  // namespace bkm
