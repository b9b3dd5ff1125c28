/*
 * Composes the status line in one fixed buffer: the pointer's place first, then the selection, the
 * zoom, and the grid step when the grid is on. The selection's part takes its rectangle from a
 * union over the selected objects.
 */
#include "editor/status_line.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace bkm::editor {

std::optional<SelectionBounds> BoundsOfSelection(const EditorDocument& doc) {
  std::optional<SelectionBounds> bounds;
  for (size_t i : doc.selection) {
    // An index past the object list is skipped, so a selection of such indexes alone gives no
    // bounds.
    if (i >= doc.map.objects.size()) continue;
    const MapObject& o = doc.map.objects[i];
    const SelectionBounds r{o.left, o.top, o.right, o.bottom};
    if (!bounds) {
      bounds = r;
      continue;
    }
    bounds = SelectionBounds{std::min(bounds->left, r.left), std::min(bounds->top, r.top),
                             std::max(bounds->right, r.right), std::max(bounds->bottom, r.bottom)};
  }
  return bounds;
}

std::string StatusText(const EditorDocument& doc, std::optional<Point> cursor, int32_t zoom, const Grid& grid) {
  char text[256];
  int n = cursor ? std::snprintf(text, sizeof text, "X %d Y %d", cursor->x, cursor->y)
                 : std::snprintf(text, sizeof text, "X - Y -");
  const auto append = [&](const char* format, auto... values) {
    // snprintf returns the length the whole text would need, so `n` can pass 256; later appends
    // then write nothing.
    if (n >= 0 && static_cast<size_t>(n) < sizeof text) n += std::snprintf(text + n, sizeof text - n, format, values...);
  };
  if (const std::optional<SelectionBounds> b = BoundsOfSelection(doc)) {
    append(" | 選択 %zu: (%" PRId64 ", %" PRId64 ") %" PRId64 "×%" PRId64, doc.selection.size(), b->left, b->top,
           b->right - b->left, b->bottom - b->top);
  } else {
    append(" | 選択なし");
  }
  append(" | %d%%", zoom);
  if (grid.on) append(" | グリッド %d", grid.size);
  return text;
}

}  // namespace bkm::editor
