// The object pictures loaded from "PIC" and "MASK" and the drawing primitives
// of both programs, which put pictures, tiles, the map background and map
// objects on a device.
//
// In every primitive that takes an `area`, the area is the map rectangle the
// device shows: map point (area.left, area.top) is device point (0, 0).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/geometry.h"
#include "common/map_file.h"
#include "common/picture_rules.h"
#include "common/win32/gdi_owners.h"

namespace bkm {

// A loaded picture and its mask (none when the mask file is missing); the
// pair owns both bitmaps, so a list releases them when it is cleared or
// destroyed. The mask is white where the picture is transparent, and the
// picture black there.
struct PicturePair {
  OwnedBitmap picture;  // never null in a list
  OwnedBitmap mask;
};
using PictureList = std::vector<PicturePair>;

// Picture `number` of `kind` and its mask, by the picture rules; the picture
// is null when its file does not load, and then no mask is looked for.
PicturePair LoadPicturePair(PictureKind kind, int number);

// The object pictures 0, 1, 2 ... up to the first missing file. False only
// without a list.
bool LoadObjectPictures(PictureList* list);

// The width and height of a bitmap (0 x 0 for none).
SIZE BitmapSize(HBITMAP bitmap);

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
// is missing is a white box with a black frame. With `tiledCopies`, a tiled
// object whose picture k has an entry there (a picture, and a mask where
// picture k has one) is tiled with that entry instead: the same picture laid
// out whole several times, so that the same pixels take fewer blits.
void DrawMapObjects(HDC dc, const Rect& area, const MapData& map, const PictureList& objectPictures,
                    bool frontLayer, bool withTeamAreas, const PictureList* tiledCopies = nullptr);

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
  PictureDcs(const PictureDcs&) = delete;
  PictureDcs& operator=(const PictureDcs&) = delete;

  const Selected& Get(size_t number);

 private:
  HDC like_;
  const PictureList& pictures_;
  std::vector<Selected> selected_;
  std::vector<SelectedBitmap> held_;
};

// Picture `number` of the list at its own size with its top-left corner at
// (x, y), through its mask when it has one.
void DrawListedPicture(HDC dc, PictureDcs& pictures, size_t number, int32_t x, int32_t y);

}  // namespace bkm
