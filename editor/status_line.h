// The text of the status line below the map view: the map point under the
// pointer, the selection's count with the position and size of the
// rectangle around it, the zoom and the grid.
#pragma once

#include <optional>
#include <string>

#include "common/geometry.h"
#include "editor/document.h"
#include "editor/viewport.h"

namespace bkm::editor {

// The rectangle around every selected object; none while nothing is
// selected. Edges are 64-bit: objects from a file may lie anywhere.
struct SelectionBounds {
  int64_t left, top, right, bottom;
};
std::optional<SelectionBounds> BoundsOfSelection(const EditorDocument& doc);

// Shift-JIS text; `cursor` is none while the pointer is not over the view.
std::string StatusText(const EditorDocument& doc, std::optional<Point> cursor, int32_t zoom, const Grid& grid);

}  // namespace bkm::editor
