// The editor's document: the map being edited with the view's selection and
// clipboard, and the object operations of the object menu. Objects are named
// by their index in the map's object list, which is drawing order.
//
// Each operation returns whether its precondition held. One that held has
// done its work (the view is redrawn and the main dialog told, even where
// no rectangle moved); one that did not hold has changed nothing at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/geometry.h"
#include "common/map_file.h"
#include "editor/viewport.h"

namespace bkm::editor {

constexpr size_t kNoObject = SIZE_MAX;

// Copies of the objects last copied, in list order.
struct Clipboard {
  std::vector<MapObject> objects;
  size_t primary = 0;      // the copy of the primary object
  Point corner{0, 0};      // the smallest left and the smallest top of the copies
};

// The selected objects, each at most once, in the order they were selected,
// with a set beside them so that asking whether an object is selected takes
// constant time whatever the map holds.
class Selection {
 public:
  using value_type = size_t;
  using const_iterator = std::vector<size_t>::const_iterator;

  Selection() = default;
  Selection(std::initializer_list<size_t> order) : Selection(std::vector<size_t>(order)) {}
  // `order` names each object at most once.
  explicit Selection(std::vector<size_t> order);

  bool Contains(size_t index) const { return index < member_.size() && member_[index]; }
  const std::vector<size_t>& Order() const { return order_; }
  // Appends an object; one selected already stays where it is.
  void push_back(size_t index);
  // Takes out the entry at `position` of the order.
  void RemoveAt(size_t position);
  void clear();

  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  size_t operator[](size_t position) const { return order_[position]; }
  size_t front() const { return order_.front(); }
  size_t back() const { return order_.back(); }
  const_iterator begin() const { return order_.begin(); }
  const_iterator end() const { return order_.end(); }
  friend bool operator==(const Selection& a, const std::vector<size_t>& b) { return a.order_ == b; }
  friend bool operator==(const Selection& a, const Selection& b) { return a.order_ == b.order_; }

 private:
  std::vector<size_t> order_;
  std::vector<bool> member_;  // by object index, as far as the largest selected one
};

// The object the add command copies until an edit in the object dialog
// replaces it: an obstacle of 1 hit point, tiled picture 4, 50 x 50.
MapObject DefaultObjectTemplate();

// The map of a new document: no name, 500 x 500, no objects.
MapData NewEditorMap();

struct EditorDocument {
  MapData map = NewEditorMap();
  Selection selection;
  // The reference object of the align and size commands: the one selected
  // last; kNoObject while nothing is selected.
  size_t primary = kNoObject;
  // Each selected object as it was when its current drag began, parallel to
  // `selection`.
  std::vector<MapObject> savedCopies;
  // The last right click in view coordinates; (0, 0) after a left-button
  // release and after every add.
  Point clickPoint{0, 0};
  Clipboard clipboard;
  MapObject objectTemplate = DefaultObjectTemplate();
};

enum class Side { kLeft, kRight, kTop, kBottom };
enum class Axis { kHorizontal, kVertical };
enum class SizeParts { kWidth, kHeight, kBoth };

struct PictureSize {
  int32_t width;
  int32_t height;
};

// --- selection -------------------------------------------------------------

bool IsSelected(const EditorDocument& doc, size_t index);
void ClearSelection(EditorDocument& doc);
// Appends the object to the selection with its current record, unless it is
// selected already.
void Select(EditorDocument& doc, size_t index);
// Takes the object out of the selection; when it was the primary, the entry
// before it (the first when it was the first) becomes the primary.
void Deselect(EditorDocument& doc, size_t index);
// The current record of every selected object into `savedCopies`.
void RefreshSavedCopies(EditorDocument& doc);
// Drops selection entries that name no object, after the object list was
// replaced by another of any length.
void KeepSelectionValid(EditorDocument& doc);

// --- the object commands ---------------------------------------------------

// A copy of the template with its left-top corner at the view's last right
// click (the view's top-left corner when there was none), last in the list.
bool AddObject(EditorDocument& doc, Viewport scroll);
bool DeleteSelected(EditorDocument& doc);
// Fills the clipboard; changes neither the map nor the view.
bool CopySelected(EditorDocument& doc);
// Appends the clipboard's copies 30 pixels right of and below their places,
// and selects them.
bool PasteOffset(EditorDocument& doc);
// Appends the clipboard's copies with their left-top corner at the view's
// last right click, and selects them.
bool PasteAtClick(EditorDocument& doc, Viewport scroll);
// Appends copies of the selected objects, `offset` pixels right of and below
// them, and selects the copies; the clipboard stays as it is.
bool DuplicateSelected(EditorDocument& doc, int32_t offset);
// Selects every object in list order; the last becomes the primary.
bool SelectAll(EditorDocument& doc);
bool BringToFront(EditorDocument& doc);
bool SendToBack(EditorDocument& doc);
// Moves every selected object so that its `side` edge lines up with the
// primary's.
bool Align(EditorDocument& doc, Side side);
// Gives every selected object the primary's width, height or both; left and
// top stay.
bool MakeSameSize(EditorDocument& doc, SizeParts parts);
// Spaces the left (top) edges evenly between the first and the last.
bool SpaceEvenly(EditorDocument& doc, Axis axis);
// Sizes every selected object whose picture is loaded to that picture.
bool FitPictureSize(EditorDocument& doc, const std::vector<PictureSize>& pictures);
bool MoveSelected(EditorDocument& doc, int32_t dx, int32_t dy);
// Right and bottom edges move, but never below left + 1 and top + 1.
bool ResizeSelected(EditorDocument& doc, int32_t dx, int32_t dy);

// --- rectangle arithmetic --------------------------------------------------

Rect ObjectRect(const MapObject& o);
// The object moved by (dx, dy) with its size kept. Coordinates from a file
// may lie anywhere in 32 bits: the edges wrap as 32-bit edges do, so that a
// move never changes an object's size.
void Translate(MapObject& o, int64_t dx, int64_t dy);

}  // namespace bkm::editor
