// The editor's mini map: a modeless tool window that shows the whole map
// scaled to fit, centred on black, rebuilt on kMsgRebuildMiniMap, with the
// part the view shows framed; a click (or a drag) there asks the owner to
// show that place (kMsgShowMapPoint). Closing it only hides it; it goes with
// its owner.
#pragma once

#include <windows.h>

#include "common/map_file.h"
#include "common/win32/pictures.h"

namespace bkm::editor {

// What the mini map draws; it must outlive the window.
struct MiniMapSource {
  const MapData* map;
  const PictureList* pictures;
  Rect viewArea{0, 0, 0, 0};  // the map area the view shows, framed on the picture
};

// Creates the hidden window; null when it cannot be made.
HWND CreateMiniMap(HINSTANCE instance, HWND owner, const MiniMapSource* source);

}  // namespace bkm::editor
