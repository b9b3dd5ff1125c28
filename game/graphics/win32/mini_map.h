// The mini map window (dialog 113): the whole map scaled into its client
// area, drawn once per map (WM_USER+5) and reused; each repaint copies it
// into the window's buffer with the frames and ids of game/graphics/mini_map.h
// and shows the buffer in one blit. Modeless, created hidden at start-up by
// the application; its close box hides it.
#pragma once

#include <windows.h>

#include <functional>

#include "common/map_image.h"
#include "common/win32/gdi_owners.h"
#include "common/win32/pictures.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// The mini map's bitmaps, which live as long as its window.
struct MiniMapState {
  OwnedBitmap buffer;  // the client area's size; every repaint is composed in it
  SIZE bufferSize{0, 0};
  OwnedBitmap image;  // the scaled map, as large as fit.rect; none before the first WM_USER+5
  MapImageFit fit{{0, 0, 0, 0}, 1.0};
};

// What the window reads and whom it tells; its creation parameter.
struct MiniMapParts {
  MiniMapState& state;
  const World& world;
  const Session& session;
  const PictureList& objectPictures;
  std::function<void()> refreshTitle;  // the main window's title, on WM_USER+5
};

INT_PTR CALLBACK MiniMapProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// WM_USER+5: the map image made again for the map now loaded, fitted into
// the client area with its aspect kept and centred.
void RebuildMiniMapImage(HWND window, MiniMapState& state, const MapData& map, const PictureList& objectPictures);

// One repaint into the buffer, which `buffer` holds: black, the map image,
// and in a running battle and its result the frames and ids.
void ComposeMiniMap(HDC buffer, const MiniMapState& state, const World& world, SessionState session);

}  // namespace bkm
