// Window messages between the editor's windows.
#pragma once

#include <windows.h>

namespace bkm::editor {

// View to main dialog: open the object edit dialog; wParam = the object's
// index, lParam = its record.
constexpr UINT kMsgEditObject = WM_USER + 1;
// View to main dialog: the map's objects have changed.
constexpr UINT kMsgObjectsChanged = WM_USER + 2;
// Main dialog to mini map: rebuild the scaled map picture.
constexpr UINT kMsgRebuildMiniMap = WM_USER + 5;
// Mini map to main dialog: a click asks the view to show map point
// (wParam, lParam), both signed 32-bit.
constexpr UINT kMsgShowMapPoint = WM_USER + 6;
// View to main dialog: the view shows another part of the map (scrolled,
// zoomed or resized).
constexpr UINT kMsgViewMoved = WM_USER + 7;

}  // namespace bkm::editor
