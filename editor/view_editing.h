// Editing with the mouse in the map view: selecting by click and by rubber
// band, moving the selection and resizing one object by its edges, and the
// right click that cancels a drag. Points are view coordinates (pixels from
// the view's top-left corner); the viewport (scroll position and zoom)
// turns them into map points, and every edit is made in map pixels.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "editor/document.h"

namespace bkm::editor {

// The drag mode: 0 moves the selection; edge bits resize the one selected
// object; the rubber band selects.
constexpr uint8_t kMoveMode = 0;
constexpr uint8_t kEdgeLeft = 1;
constexpr uint8_t kEdgeRight = 2;
constexpr uint8_t kEdgeTop = 4;
constexpr uint8_t kEdgeBottom = 8;
constexpr uint8_t kRubberBand = 128;

// How near an edge (in view pixels, at every zoom) an Alt press grabs it.
constexpr int32_t kEdgeGrip = 10;

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

struct ViewEditing {
  bool buttonDown = false;  // a left-button action is in progress
  uint8_t mode = kMoveMode;
  Point grab{0, 0};         // the pointer's offset from the primary's left-top corner, in map pixels
  Point bandStart{0, 0};
  Point bandEnd{0, 0};
  Rect resizeOrigin{0, 0, 0, 0};

  bool Dragging() const { return buttonDown && mode != kRubberBand; }
  bool Banding() const { return buttonDown && mode == kRubberBand; }
};

// The left button went down at `at`; afterwards `buttonDown` says whether a
// drag or a rubber band has begun (and the view holds the mouse).
void PressLeft(EditorDocument& doc, ViewEditing& view, Point at, Viewport scroll, Modifiers keys);
// The pointer moved to `at` with the button down. With a grid step `snap`
// (0 for none), a move puts the primary's left-top corner on the nearest
// grid point and a resize the edges it moves on the nearest grid lines.
void DragTo(EditorDocument& doc, ViewEditing& view, Point at, Viewport scroll, int32_t snap = 0);
// The left button came up: the band selects, a drag keeps its result.
void ReleaseLeft(EditorDocument& doc, ViewEditing& view, Viewport scroll);
// A right click during a left-button action: a drag puts the objects back
// where it began; a rubber band ends without selecting.
void CancelLeftAction(EditorDocument& doc, ViewEditing& view);
// The object a double click opens in the edit dialog: the only selected one.
size_t DoubleClickTarget(const EditorDocument& doc);
// The frontmost object under the map point, or kNoObject.
size_t HitTest(const MapData& map, int64_t x, int64_t y);
// The band's rectangle with its corners ordered, in view coordinates.
Rect BandRect(const ViewEditing& view);

// Scroll range of one axis: 150 pixels beyond each edge of the map, kept
// in what a scroll bar holds for a map of any size from a file.
struct ScrollRange {
  int32_t min;
  int32_t max;
};
constexpr int32_t kScrollMargin = 150;
ScrollRange ScrollRangeFor(int32_t mapSize);

}  // namespace bkm::editor
