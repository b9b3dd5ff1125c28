// The map view: a child window of the main dialog that scrolls over the map
// and 150 pixels around it, draws it as the game does (team areas shown)
// with the selection marked, and turns the mouse and the arrow and Delete
// keys into the editor's actions. It shows the map at 25 % to 400 % (Ctrl
// and the wheel zoom around the pointer) with a grid that drags snap to
// (Shift held during a drag lets go of it), and keeps a status line of the
// pointer's map point, the selection and the zoom. It tells its parent
// about every change of the objects (kMsgObjectsChanged) and asks it to
// open the edit dialog (kMsgEditObject).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/win32/gdi_owners.h"
#include "common/win32/pictures.h"
#include "editor/map_editor.h"
#include "editor/viewport.h"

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
  // The static control that shows the status line, or none.
  void SetStatusLine(HWND status);

  // The view's own keys, looked at before the dialog sees them: true when
  // taken.
  bool PreTranslate(const MSG& msg);

  void Run(ObjectCommand command);
  void Cut();
  // Copies of the selection one grid step (10 pixels without the grid) away.
  void Duplicate();
  void SelectAll();

  int32_t Zoom() const { return scroll_.zoom; }
  // Zooms around the view's centre.
  void ZoomTo(int32_t zoom);
  void ZoomBy(int steps) { ZoomTo(SteppedZoom(scroll_.zoom, steps)); }
  const Grid& GetGrid() const { return grid_; }
  void SetGrid(const Grid& grid);
  // Scrolls so that the map point is at the view's centre.
  void CentreOn(Point map);
  // The map area the view shows now.
  Rect VisibleArea() const;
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
  void OnMouseMove(WPARAM wParam, LPARAM lParam);
  void OnScroll(int bar, int request);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  // To the viewport, with the scroll bars holding it within their ranges.
  void MoveViewport(const Viewport& to);
  // The window clamps the position to the scroll range.
  void ScrollTo(int bar, int64_t position);
  void UpdateScrollRanges();
  // Tells the parent that the view shows another part of the map.
  void TellMoved();
  void Paint(HDC target);
  // The map's area from the viewport's corner at 1:1 into `dc`.
  void DrawMap(HDC dc, const Rect& area) const;
  // The map area the view shows, and at other zooms than 100 % that area
  // drawn at 1:1 and stretched onto `dc`.
  void DrawZoomedMap(HDC dc, HDC target, SIZE client);
  void DrawGrid(HDC dc, SIZE client) const;
  void DrawSelectionMarks(HDC dc) const;
  void UpdateStatusLine();

  MapEditor& editor_;
  const PictureList& pictures_;
  std::vector<PictureSize> pictureSizes_;
  HWND window_ = nullptr;
  HMENU popup_ = nullptr;
  OwnedBitmap backBuffer_;
  SIZE bufferSize_{0, 0};
  OwnedBitmap mapBuffer_;  // the map at 1:1 for zooms other than 100 %
  SIZE mapBufferSize_{0, 0};
  Viewport scroll_{};
  Grid grid_;
  bool showSelection_ = true;
  int wheelRest_ = 0;  // of a wheel that turns in steps finer than a notch
  int zoomWheelRest_ = 0;
  HWND status_ = nullptr;
  std::string statusText_;
  std::optional<Point> cursor_;  // the map point under the pointer
  bool trackingLeave_ = false;
};

}  // namespace bkm::editor
