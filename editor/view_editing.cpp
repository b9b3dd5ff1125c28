#include "editor/view_editing.h"

#include <algorithm>
#include <utility>

namespace bkm::editor {

namespace {

bool Contains(const MapObject& o, int64_t x, int64_t y) {
  return o.left <= x && x < o.right && o.top <= y && y < o.bottom;
}

// Edge bits of the pointer near the edges of `r` (view coordinates).
uint8_t EdgesNear(const Rect& r, Point at) {
  uint8_t edges = 0;
  if (int64_t{at.x} - r.left < kEdgeGrip) edges |= kEdgeLeft;
  if (int64_t{r.right} - at.x < kEdgeGrip) edges |= kEdgeRight;
  if (int64_t{at.y} - r.top < kEdgeGrip) edges |= kEdgeTop;
  if (int64_t{r.bottom} - at.y < kEdgeGrip) edges |= kEdgeBottom;
  return edges;
}

// True when the two rectangles share a pixel; a rectangle without width or
// height shares none.
bool Overlaps(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

std::pair<int32_t, int32_t> Ordered(int32_t a, int32_t b) { return a <= b ? std::pair{a, b} : std::pair{b, a}; }

// The edges the mode names follow the map point; with a grid step, the
// point first goes to the nearest grid line.
void Resize(MapObject& o, uint8_t mode, const Rect& origin, Point map, int32_t snap) {
  map = {SnapToGrid(map.x, snap), SnapToGrid(map.y, snap)};
  auto [left, right] = (mode & kEdgeLeft)    ? Ordered(map.x, origin.right)
                       : (mode & kEdgeRight) ? Ordered(origin.left, map.x)
                                             : std::pair{origin.left, origin.right};
  auto [top, bottom] = (mode & kEdgeTop)      ? Ordered(map.y, origin.bottom)
                       : (mode & kEdgeBottom) ? Ordered(origin.top, map.y)
                                              : std::pair{origin.top, origin.bottom};
  o.left = left;
  o.right = right;
  o.top = top;
  o.bottom = bottom;
}

// The band toggles every object it overlaps, in list order: one that is
// selected leaves the selection (the entry before it becomes the primary if
// it was, the first when it was the first), another joins it and becomes the
// primary. The objects that leave are only marked on the way and go in one
// sweep at the end, so that a band costs one pass over the map however many
// objects it covers and however many of them were selected.
void SelectByBand(EditorDocument& doc, const ViewEditing& view, Viewport scroll) {
  const Rect band = BandRect(view);
  const Point first = ViewToMap({band.left, band.top}, scroll), last = ViewToMap({band.right, band.bottom}, scroll);
  const Rect area{first.x, first.y, last.x, last.y};
  const Selection& before = doc.selection;
  std::vector<size_t> positionOf(doc.map.objects.size(), kNoObject);
  for (size_t k = 0; k < before.size(); ++k) {
    if (before[k] < positionOf.size()) positionOf[before[k]] = k;
  }
  std::vector<bool> left(before.size(), false);
  std::vector<size_t> joined;
  size_t primary = doc.primary, firstKept = 0;
  for (size_t i = 0; i < doc.map.objects.size(); ++i) {
    if (!Overlaps(ObjectRect(doc.map.objects[i]), area)) continue;
    const size_t k = positionOf[i];
    if (k == kNoObject) {
      joined.push_back(i);
      primary = i;
      continue;
    }
    left[k] = true;
    if (i != primary) continue;
    // Only a primary from before the band can leave: one that joined stays.
    // Every entry before `firstKept` has left, so neither scan goes over an
    // entry twice.
    size_t q = k;
    while (q > firstKept && left[q - 1]) --q;
    if (q > firstKept) {
      primary = before[q - 1];
    } else {
      while (firstKept < left.size() && left[firstKept]) ++firstKept;
      primary = firstKept < left.size() ? before[firstKept] : kNoObject;
    }
  }
  std::vector<size_t> order;
  std::vector<MapObject> saved;
  for (size_t k = 0; k < before.size(); ++k) {
    if (left[k]) continue;
    order.push_back(before[k]);
    if (k < doc.savedCopies.size()) saved.push_back(doc.savedCopies[k]);
  }
  for (size_t i : joined) {
    order.push_back(i);
    saved.push_back(doc.map.objects[i]);
  }
  doc.selection = Selection(std::move(order));
  doc.savedCopies = std::move(saved);
  doc.primary = primary;
}

}  // namespace

size_t HitTest(const MapData& map, int64_t x, int64_t y) {
  for (size_t i = map.objects.size(); i-- > 0;) {
    if (Contains(map.objects[i], x, y)) return i;
  }
  return kNoObject;
}

Rect BandRect(const ViewEditing& view) {
  const auto [left, right] = Ordered(view.bandStart.x, view.bandEnd.x);
  const auto [top, bottom] = Ordered(view.bandStart.y, view.bandEnd.y);
  return {left, top, right, bottom};
}

void PressLeft(EditorDocument& doc, ViewEditing& view, Point at, Viewport scroll, Modifiers keys) {
  view.buttonDown = true;
  if (keys.shift) {
    if (!keys.ctrl) ClearSelection(doc);
    view.bandStart = view.bandEnd = at;
    view.mode = kRubberBand;
    return;
  }
  const Point map = ViewToMap(at, scroll);
  const size_t hit = HitTest(doc.map, map.x, map.y);
  if (hit == kNoObject) {
    if (!keys.ctrl) ClearSelection(doc);
    view.buttonDown = false;
    return;
  }
  if (!IsSelected(doc, hit)) {
    if (!keys.ctrl) ClearSelection(doc);
    Select(doc, hit);
  } else if (keys.ctrl) {
    Deselect(doc, hit);
    view.buttonDown = false;
    return;
  }
  view.mode = kMoveMode;
  doc.primary = hit;
  const Rect r = ObjectRect(doc.map.objects[hit]);
  if (keys.alt && doc.selection.size() == 1) {
    // The grip is measured on the screen, so an edge is as easy to take at
    // every zoom.
    view.mode = EdgesNear(MapRectToView(r, scroll), at);
    view.resizeOrigin = r;
  }
  view.grab = {ClampToInt32(int64_t{map.x} - r.left), ClampToInt32(int64_t{map.y} - r.top)};
  RefreshSavedCopies(doc);
}

void DragTo(EditorDocument& doc, ViewEditing& view, Point at, Viewport scroll, int32_t snap) {
  if (!view.buttonDown) return;
  if (view.mode == kRubberBand) {
    view.bandEnd = at;
    return;
  }
  if (doc.primary >= doc.map.objects.size()) return;
  const Point map = ViewToMap(at, scroll);
  if (view.mode != kMoveMode) {
    if (doc.selection.size() == 1) Resize(doc.map.objects[doc.selection[0]], view.mode, view.resizeOrigin, map, snap);
    return;
  }
  // The primary's left-top corner goes under the pointer as it was grabbed,
  // and with a grid step to the nearest grid point.
  const MapObject& primary = doc.map.objects[doc.primary];
  const int64_t dx = SnapToGrid(int64_t{map.x} - view.grab.x, snap) - int64_t{primary.left};
  const int64_t dy = SnapToGrid(int64_t{map.y} - view.grab.y, snap) - int64_t{primary.top};
  for (size_t i : doc.selection) Translate(doc.map.objects[i], dx, dy);
}

void ReleaseLeft(EditorDocument& doc, ViewEditing& view, Viewport scroll) {
  if (!view.buttonDown) return;
  view.buttonDown = false;
  if (view.mode == kRubberBand) {
    SelectByBand(doc, view, scroll);
    view.mode = kMoveMode;
  } else {
    RefreshSavedCopies(doc);
  }
  doc.clickPoint = {0, 0};
}

void CancelLeftAction(EditorDocument& doc, ViewEditing& view) {
  if (!view.buttonDown) return;
  if (view.mode != kRubberBand) {
    for (size_t k = 0; k < doc.selection.size() && k < doc.savedCopies.size(); ++k) {
      doc.map.objects[doc.selection[k]] = doc.savedCopies[k];
    }
  }
  view.buttonDown = false;
  view.mode = kMoveMode;
}

size_t DoubleClickTarget(const EditorDocument& doc) {
  return doc.selection.size() == 1 ? doc.selection[0] : kNoObject;
}

ScrollRange ScrollRangeFor(int32_t mapSize) {
  // The scroll bar keeps its range's length in an int as well.
  constexpr int64_t kLargest = INT32_MAX - kScrollMargin - 1;
  return {-kScrollMargin, static_cast<int32_t>(std::clamp<int64_t>(int64_t{mapSize} + kScrollMargin, -kScrollMargin, kLargest))};
}

}  // namespace bkm::editor
