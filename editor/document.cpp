#include "editor/document.h"

#include <algorithm>
#include <limits>

namespace bkm::editor {

namespace {

constexpr int32_t kPasteOffset = 30;

// The low 32 bits, as 32-bit edge arithmetic leaves them.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

bool HasPrimary(const EditorDocument& doc) {
  return doc.primary < doc.map.objects.size() && IsSelected(doc, doc.primary);
}

std::vector<size_t> SortedSelection(const EditorDocument& doc) {
  std::vector<size_t> sorted = doc.selection.Order();
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// Copies of the selected objects in list order, with the primary's copy and
// the corner of them all.
Clipboard CopiesOfSelection(const EditorDocument& doc) {
  Clipboard clip;
  for (size_t i : SortedSelection(doc)) {
    if (i == doc.primary) clip.primary = clip.objects.size();
    clip.objects.push_back(doc.map.objects[i]);
  }
  clip.corner = {clip.objects[0].left, clip.objects[0].top};
  for (const MapObject& o : clip.objects) {
    const int32_t left = o.left, top = o.top;  // packed fields bind to no reference
    clip.corner.x = std::min(clip.corner.x, left);
    clip.corner.y = std::min(clip.corner.y, top);
  }
  return clip;
}

// Appends the copies of `clip` moved by (dx, dy) and selects them.
void AppendPasted(EditorDocument& doc, const Clipboard& clip, int64_t dx, int64_t dy) {
  ClearSelection(doc);
  for (size_t i = 0; i < clip.objects.size(); ++i) {
    MapObject o = clip.objects[i];
    Translate(o, dx, dy);
    doc.map.objects.push_back(o);
    doc.selection.push_back(doc.map.objects.size() - 1);
    doc.savedCopies.push_back(o);
    if (i == clip.primary) doc.primary = doc.map.objects.size() - 1;
  }
}

// Takes the selected objects out of the list and puts them back at its end
// or its start, in their old order; the selection follows them.
void Reorder(EditorDocument& doc, bool toFront) {
  const std::vector<size_t> sorted = SortedSelection(doc);
  std::vector<bool> chosen(doc.map.objects.size(), false);
  for (size_t i : sorted) chosen[i] = true;
  std::vector<MapObject> moved, others;
  size_t primaryRank = kNoObject;
  for (size_t i = 0; i < doc.map.objects.size(); ++i) {
    if (!chosen[i]) {
      others.push_back(doc.map.objects[i]);
      continue;
    }
    if (i == doc.primary) primaryRank = moved.size();
    moved.push_back(doc.map.objects[i]);
  }
  const size_t first = toFront ? others.size() : 0;
  std::vector<MapObject>& objects = doc.map.objects;
  objects.clear();
  if (toFront) {
    objects.insert(objects.end(), others.begin(), others.end());
    objects.insert(objects.end(), moved.begin(), moved.end());
  } else {
    objects.insert(objects.end(), moved.begin(), moved.end());
    objects.insert(objects.end(), others.begin(), others.end());
  }
  doc.selection.clear();
  for (size_t k = 0; k < moved.size(); ++k) doc.selection.push_back(first + k);
  doc.primary = primaryRank != kNoObject ? first + primaryRank : doc.selection.back();
  RefreshSavedCopies(doc);
}

int32_t Key(const MapObject& o, Axis axis) { return axis == Axis::kHorizontal ? o.left : o.top; }

}  // namespace

Selection::Selection(std::vector<size_t> order) : order_(std::move(order)) {
  for (size_t i : order_) {
    if (i >= member_.size()) member_.resize(i + 1, false);
    member_[i] = true;
  }
}

void Selection::push_back(size_t index) {
  if (Contains(index)) return;
  if (index >= member_.size()) member_.resize(index + 1, false);
  member_[index] = true;
  order_.push_back(index);
}

void Selection::RemoveAt(size_t position) {
  member_[order_[position]] = false;
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
}

void Selection::clear() {
  for (size_t i : order_) member_[i] = false;
  order_.clear();
}

MapObject DefaultObjectTemplate() {
  return {static_cast<uint8_t>(ObjectKind::kObstacle), 1, static_cast<uint16_t>(kTileFlag | 4), 0, 0, 0, 0, 50, 50};
}

MapData NewEditorMap() {
  MapData map;
  map.width = 500;
  map.height = 500;
  return map;
}

Rect ObjectRect(const MapObject& o) { return {o.left, o.top, o.right, o.bottom}; }

void Translate(MapObject& o, int64_t dx, int64_t dy) {
  o.left = Wrap(o.left + dx);
  o.right = Wrap(o.right + dx);
  o.top = Wrap(o.top + dy);
  o.bottom = Wrap(o.bottom + dy);
}

bool IsSelected(const EditorDocument& doc, size_t index) { return doc.selection.Contains(index); }

void ClearSelection(EditorDocument& doc) {
  doc.selection.clear();
  doc.savedCopies.clear();
  doc.primary = kNoObject;
}

void Select(EditorDocument& doc, size_t index) {
  if (doc.selection.Contains(index)) return;
  doc.selection.push_back(index);
  doc.savedCopies.push_back(doc.map.objects[index]);
}

void Deselect(EditorDocument& doc, size_t index) {
  if (!doc.selection.Contains(index)) return;
  const size_t position =
      static_cast<size_t>(std::find(doc.selection.begin(), doc.selection.end(), index) - doc.selection.begin());
  doc.selection.RemoveAt(position);
  doc.savedCopies.erase(doc.savedCopies.begin() + static_cast<std::ptrdiff_t>(position));
  if (doc.primary != index) return;
  if (doc.selection.empty()) {
    doc.primary = kNoObject;
  } else {
    doc.primary = doc.selection[position == 0 ? 0 : position - 1];
  }
}

void RefreshSavedCopies(EditorDocument& doc) {
  doc.savedCopies.clear();
  for (size_t i : doc.selection) doc.savedCopies.push_back(doc.map.objects[i]);
}

void KeepSelectionValid(EditorDocument& doc) {
  const size_t count = doc.map.objects.size();
  std::vector<size_t> kept = doc.selection.Order();
  std::erase_if(kept, [count](size_t i) { return i >= count; });
  doc.selection = Selection(std::move(kept));
  if (doc.primary >= count || !IsSelected(doc, doc.primary)) {
    doc.primary = doc.selection.empty() ? kNoObject : doc.selection.back();
  }
  RefreshSavedCopies(doc);
}

bool AddObject(EditorDocument& doc, Viewport scroll) {
  MapObject o = doc.objectTemplate;
  const Point at = ViewToMap(doc.clickPoint, scroll);
  Translate(o, int64_t{at.x} - o.left, int64_t{at.y} - o.top);
  doc.map.objects.push_back(o);
  doc.clickPoint = {0, 0};
  return true;
}

bool DeleteSelected(EditorDocument& doc) {
  if (doc.selection.empty()) return false;
  std::vector<bool> doomed(doc.map.objects.size(), false);
  for (size_t i : doc.selection) doomed[i] = true;
  size_t kept = 0;
  for (size_t i = 0; i < doc.map.objects.size(); ++i) {
    if (!doomed[i]) doc.map.objects[kept++] = doc.map.objects[i];
  }
  doc.map.objects.resize(kept);
  ClearSelection(doc);
  return true;
}

bool CopySelected(EditorDocument& doc) {
  if (doc.selection.empty()) return false;
  doc.clipboard = CopiesOfSelection(doc);
  return true;
}

bool PasteOffset(EditorDocument& doc) {
  if (doc.clipboard.objects.empty()) return false;
  AppendPasted(doc, doc.clipboard, kPasteOffset, kPasteOffset);
  return true;
}

bool PasteAtClick(EditorDocument& doc, Viewport scroll) {
  if (doc.clipboard.objects.empty()) return false;
  const Point corner = doc.clipboard.corner;
  const Point at = ViewToMap(doc.clickPoint, scroll);
  AppendPasted(doc, doc.clipboard, int64_t{at.x} - corner.x, int64_t{at.y} - corner.y);
  return true;
}

bool DuplicateSelected(EditorDocument& doc, int32_t offset) {
  if (doc.selection.empty()) return false;
  AppendPasted(doc, CopiesOfSelection(doc), offset, offset);
  return true;
}

bool SelectAll(EditorDocument& doc) {
  if (doc.map.objects.empty()) return false;
  ClearSelection(doc);
  for (size_t i = 0; i < doc.map.objects.size(); ++i) Select(doc, i);
  doc.primary = doc.map.objects.size() - 1;
  return true;
}

bool BringToFront(EditorDocument& doc) {
  if (doc.selection.empty()) return false;
  Reorder(doc, true);
  return true;
}

bool SendToBack(EditorDocument& doc) {
  if (doc.selection.empty()) return false;
  Reorder(doc, false);
  return true;
}

bool Align(EditorDocument& doc, Side side) {
  if (doc.selection.size() < 2 || !HasPrimary(doc)) return false;
  const MapObject r = doc.map.objects[doc.primary];
  for (size_t i : doc.selection) {
    MapObject& o = doc.map.objects[i];
    switch (side) {
      case Side::kLeft: Translate(o, int64_t{r.left} - o.left, 0); break;
      case Side::kRight: Translate(o, int64_t{r.right} - o.right, 0); break;
      case Side::kTop: Translate(o, 0, int64_t{r.top} - o.top); break;
      case Side::kBottom: Translate(o, 0, int64_t{r.bottom} - o.bottom); break;
    }
  }
  return true;
}

bool MakeSameSize(EditorDocument& doc, SizeParts parts) {
  if (doc.selection.size() < 2 || !HasPrimary(doc)) return false;
  const MapObject r = doc.map.objects[doc.primary];
  const int64_t width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
  for (size_t i : doc.selection) {
    MapObject& o = doc.map.objects[i];
    if (parts != SizeParts::kHeight) o.right = Wrap(o.left + width);
    if (parts != SizeParts::kWidth) o.bottom = Wrap(o.top + height);
  }
  return true;
}

bool SpaceEvenly(EditorDocument& doc, Axis axis) {
  const size_t n = doc.selection.size();
  if (n < 3) return false;
  // By key; among equal keys the object selected later comes first (as if
  // each went before the first one already ordered whose key is not smaller).
  std::vector<size_t> rank(n);
  for (size_t k = 0; k < n; ++k) rank[k] = k;
  std::sort(rank.begin(), rank.end(), [&](size_t a, size_t b) {
    const int32_t ka = Key(doc.map.objects[doc.selection[a]], axis), kb = Key(doc.map.objects[doc.selection[b]], axis);
    return ka != kb ? ka < kb : a > b;
  });
  std::vector<size_t> order(n);
  for (size_t k = 0; k < n; ++k) order[k] = doc.selection[rank[k]];
  const int64_t first = Key(doc.map.objects[order.front()], axis);
  const int64_t last = Key(doc.map.objects[order.back()], axis);
  for (size_t j = 0; j < n; ++j) {
    MapObject& o = doc.map.objects[order[j]];
    const int64_t key = first + static_cast<int64_t>(j) * (last - first) / static_cast<int64_t>(n - 1);
    const int64_t shift = key - Key(o, axis);
    if (axis == Axis::kHorizontal) {
      Translate(o, shift, 0);
    } else {
      Translate(o, 0, shift);
    }
  }
  return true;
}

bool FitPictureSize(EditorDocument& doc, const std::vector<PictureSize>& pictures) {
  if (doc.selection.empty()) return false;
  for (size_t i : doc.selection) {
    MapObject& o = doc.map.objects[i];
    const size_t k = o.PictureNumber();
    if (k >= pictures.size()) continue;
    o.right = Wrap(int64_t{o.left} + pictures[k].width);
    o.bottom = Wrap(int64_t{o.top} + pictures[k].height);
  }
  return true;
}

bool MoveSelected(EditorDocument& doc, int32_t dx, int32_t dy) {
  if (doc.selection.empty()) return false;
  for (size_t i : doc.selection) Translate(doc.map.objects[i], dx, dy);
  return true;
}

bool ResizeSelected(EditorDocument& doc, int32_t dx, int32_t dy) {
  if (doc.selection.empty()) return false;
  for (size_t i : doc.selection) {
    MapObject& o = doc.map.objects[i];
    o.right = ClampToInt32(std::max(int64_t{o.right} + dx, int64_t{o.left} + 1));
    o.bottom = ClampToInt32(std::max(int64_t{o.bottom} + dy, int64_t{o.top} + 1));
  }
  return true;
}

}  // namespace bkm::editor
