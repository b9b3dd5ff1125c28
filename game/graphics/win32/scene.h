// The main window's picture: the battlefield view (W x H) and, to its right,
// the 280-pixel panel, drawn into one back buffer and copied to the window in
// one blit.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/win32/gdi_owners.h"
#include "common/win32/pictures.h"
#include "game/graphics/graphics_resource_ids.h"
#include "game/graphics/panel.h"
#include "game/graphics/scene_geometry.h"
#include "game/graphics/win32/mini_map.h"
#include "game/graphics/win32/tank_sprites.h"
#include "game/world/world.h"

namespace bkm {

constexpr Colour kDarkening = 0xAAAAAA;  // each colour byte of the hidden part AND 0xAA

// The floor and the surroundings laid out several times in a row and a
// column: the background of a view is then a few blits instead of a blit for
// every tile, the pixels the same (each copy starts on the picture's grid).
struct BackgroundTiles {
  HBITMAP floorSource = nullptr, outsideSource = nullptr;  // made from these
  OwnedBitmap floor, outside;
};

// The same for the object pictures that tiled objects of the map use, made
// as the objects first need them; entry k stands for object picture k.
struct TiledObjectCopies {
  std::vector<HBITMAP> sources;  // entry k made (or tried) from this picture
  PictureList copies;
};

// Everything the game draws with that outlives one drawing step. The shell
// holds one; each member owns what it holds, so it is all released with it.
struct GraphicsState {
  PictureList objectPictures;
  PictureList bodyPictures;
  PictureList barrelPictures;
  TankSprites tanks;
  TankPreview ownTankPreview;
  OwnedBitmap backBuffer;
  SIZE backBufferSize{0, 0};
  MiniMapState miniMap;
  BackgroundTiles backgroundTiles;
  TiledObjectCopies tiledObjects;
};

// Releases the pictures, the sprites' frames and the back buffer now (at
// shut-down, before the sockets and the settings; the owners would release
// them with the state at the very end otherwise).
void ReleaseGraphics(GraphicsState& graphics);

// What the scene asks of the rest of the game.
class SceneHost {
 public:
  virtual ~SceneHost() = default;
  // The heads-up display into the panel part of the back buffer.
  virtual void DrawHud(HDC backBuffer) = 0;
  // The window title after a count-down frame.
  virtual void RefreshWindowTitle() = 0;
  // The mini map repaints after each battlefield frame.
  virtual void InvalidateMiniMap() = 0;
};

// The main window and the texts of its title screen.
struct ViewWindow {
  HWND window;
  HINSTANCE instance;     // holds the title picture, bitmap 121
  const char* versionText;  // Shift-JIS; bottom left of the title screen
  const char* legalNotice;  // bottom right
};

// Sizes the window for a client area of (W + 280) x H (centred on the screen
// when `centre`), recreates the back buffer and paints the title screen into it.
void ResetViewWindow(GraphicsState& graphics, const ViewWindow& view, int32_t viewWidth, int32_t viewHeight,
                     bool centre);

// The redraw message: one full frame into the back buffer, then presented.
void RedrawScene(GraphicsState& graphics, HWND window, const World& world, const Session& session,
                 SceneHost& host);

// Draws the panel into the back buffer and copies the buffer to the window;
// the window's paint handler.
void PresentFrame(GraphicsState& graphics, HWND window, SceneHost& host);

// One battlefield frame into `dc`, which holds the back buffer.
void DrawScene(HDC dc, GraphicsState& graphics, const World& world, const Session& session, SceneHost& host);

// The tank layer: every living player whose 30 x 30 square is in `area`.
void DrawTanks(HDC dc, const Rect& area, const PlayerList& players, TankSprites& sprites);
// The shell layer: every flying shell in `area`.
void DrawShots(HDC dc, const Rect& area, const ShotTable& shots, const PictureList& objectPictures);

}  // namespace bkm
