// The picture lists loaded from "PIC" and "MASK" and the drawing primitives
// that put pictures, tiles, the map background and map objects on a device.
//
// In every primitive that takes an `area`, the area is the map rectangle the
// device shows: map point (area.left, area.top) is device point (0, 0).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/map_file.h"
#include "game/graphics/geometry.h"
#include "game/graphics/team_colour.h"

namespace bkm {

// A loaded picture and its mask (none when the mask file is missing). The
// mask is white where the picture is transparent, and the picture black there.
struct PicturePair {
  HBITMAP picture;
  HBITMAP mask;
};
using PictureList = std::vector<PicturePair>;

// The object pictures 0, 1, 2 ... up to the first missing file. False only
// without a list.
bool LoadObjectPictures(PictureList* list);
// The tank types 0, 1 ... while both the body and the barrel picture load.
bool LoadTankPictures(PictureList* bodyList, PictureList* barrelList);
// Deletes both bitmaps of every pair and empties the list.
void FreePictures(PictureList& list);

// The width and height of a bitmap (0 x 0 for none).
SIZE BitmapSize(HBITMAP bitmap);

// A copy of `picture` AND-ed with `colour` when `tint`, with `number` written
// in its middle as "%02d" in white outlined in black unless it is -1. The
// caller deletes the result; null when a GDI object cannot be made.
HBITMAP MakeTankPicture(HBITMAP picture, int32_t number, bool tint, Colour colour);

// Draws `picture` (stretched from the source rectangle) at (x, y): through
// its mask when it has one, opaque otherwise. A width or height below 1 is
// the picture's own; a source width or height below 1 is the target's.
void DrawPicture(HDC dc, HBITMAP picture, HBITMAP mask, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);

// Fills the part of `rect` in `area` with 1:1 copies of the picture selected
// into `pictureDc` (through `maskDc` when given), on a grid anchored at the
// rectangle's left (right) and top (bottom) edge.
void TilePicture(HDC dc, HDC pictureDc, HDC maskDc, int32_t tileWidth, int32_t tileHeight, const Rect& area,
                 const Rect& rect, bool fromRight, bool fromBottom);

// The floor tiled over the map and the surroundings around it, each pattern
// lined up with the map's border.
void DrawBackground(HDC dc, const Rect& area, int32_t mapWidth, int32_t mapHeight, HBITMAP floorPicture,
                    HBITMAP outsidePicture);

// One layer of the map's live objects in list order; an object whose picture
// is missing is a white box with a black frame.
void DrawMapObjects(HDC dc, const Rect& area, const MapData& map, const PictureList& objectPictures,
                    bool frontLayer, bool withTeamAreas);

// The white box with a black frame that stands for a missing picture.
void DrawMissingPicture(HDC dc, const Rect& deviceRect);

// Memory device contexts holding the pictures of a list, made when a layer
// first needs a picture and released with the layer: selecting a bitmap is
// the dearest step of drawing a small picture, so a layer of many shells or
// objects selects each picture once. While it lives, the list's bitmaps are
// selected here and must not be selected elsewhere.
class PictureDcs {
 public:
  struct Selected {
    HDC picture;  // null when the picture is missing or no context could be made
    HDC mask;     // null when the picture has no mask
    SIZE size;
  };

  PictureDcs(HDC like, const PictureList& pictures);
  ~PictureDcs();
  PictureDcs(const PictureDcs&) = delete;
  PictureDcs& operator=(const PictureDcs&) = delete;

  const Selected& Get(size_t number);

 private:
  HDC like_;
  const PictureList& pictures_;
  std::vector<Selected> selected_;
  std::vector<HGDIOBJ> restore_;
};

// Picture `number` of the list at its own size with its top-left corner at
// (x, y), through its mask when it has one.
void DrawListedPicture(HDC dc, PictureDcs& pictures, size_t number, int32_t x, int32_t y);

}  // namespace bkm
