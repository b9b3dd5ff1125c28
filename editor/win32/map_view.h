// The map view: a child window of the main dialog that scrolls over the map
// and 150 pixels around it, draws it as the game does (team areas shown)
// with the selection marked, and turns the mouse and the arrow and Delete
// keys into the editor's actions. It tells its parent about every change
// of the objects (kMsgObjectsChanged) and asks it to open the edit dialog
// (kMsgEditObject).
#pragma once

#include <windows.h>

#include <vector>

#include "common/win32/gdi_owners.h"
#include "common/win32/pictures.h"
#include "editor/map_editor.h"

namespace bkm::editor {

class MapView {
 public:
  MapView(MapEditor& editor, const PictureList& pictures);
  ~MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;

  // Creates the window over `rect` (the parent's client coordinates).
  bool Create(HINSTANCE instance, HWND parent, const RECT& rect, int id);
  HWND Window() const { return window_; }
  Viewport Scroll() const { return scroll_; }

  // The view's own keys, looked at before the dialog sees them: true when
  // taken.
  bool PreTranslate(const MSG& msg);

  void Run(ObjectCommand command);
  // True when a step was undone or redone.
  bool Undo();
  bool Redo();
  // The scroll ranges follow the map's size; the view is redrawn.
  void Refresh();
  void Redraw();
  // Shows or hides the selection marks; returns whether they were shown.
  bool ToggleSelectionMarks();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // Redraws, and tells the parent when the objects changed.
  void Apply(Outcome outcome);
  // Holds the mouse while a left-button action is in progress, and only then.
  void FollowCapture();
  void OnLeftDown(WPARAM wParam, LPARAM lParam);
  void OnRightDown(LPARAM lParam);
  void OnDoubleClick();
  void OnScroll(int bar, int request);
  void OnWheel(int delta, bool sideways);
  // The window clamps the position to the scroll range.
  void ScrollTo(int bar, int64_t position);
  void UpdateScrollRanges();
  void Paint(HDC target);
  void DrawSelectionMarks(HDC dc, const Rect& area) const;

  MapEditor& editor_;
  const PictureList& pictures_;
  std::vector<PictureSize> pictureSizes_;
  HWND window_ = nullptr;
  HMENU popup_ = nullptr;
  OwnedBitmap backBuffer_;
  SIZE bufferSize_{0, 0};
  Viewport scroll_{0, 0};
  bool showSelection_ = true;
  int wheelRest_ = 0;  // of a wheel that turns in steps finer than a notch
};

}  // namespace bkm::editor
