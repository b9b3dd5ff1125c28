#include "common/win32/pictures.h"

#include <string>

#include "common/map_drawing.h"
#include "common/tile_geometry.h"

namespace bkm {

namespace {

// Loaded as DIB sections: they draw exactly as device bitmaps do, and
// selecting one into a memory device context, which every picture drawn costs,
// is many times cheaper (about 8 us against 50-200 us under Wine).
OwnedBitmap LoadBitmapFile(const std::string& path) {
  OwnedBitmap bitmap(static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  const SIZE size = BitmapSize(bitmap.Get());
  if (bitmap && !PictureSizeAllowed(size.cx, size.cy)) return {};
  return bitmap;
}

void TileBitmap(HDC dc, HBITMAP picture, HBITMAP mask, const Rect& area, const Rect& rect, bool fromRight,
                bool fromBottom) {
  const SelectedBitmap pictureDc(dc, picture);
  if (!pictureDc) return;
  const SelectedBitmap maskDc(dc, mask);
  if (mask != nullptr && !maskDc) return;
  const SIZE size = BitmapSize(picture);
  TilePicture(dc, pictureDc.Dc(), maskDc.Dc(), size.cx, size.cy, area, rect, fromRight, fromBottom);
}

}  // namespace

PicturePair LoadPicturePair(PictureKind kind, int number) {
  PicturePair pair{LoadBitmapFile(PicturePath(kind, number)), {}};
  if (pair.picture) pair.mask = LoadBitmapFile(MaskPath(kind, number));
  return pair;
}

bool LoadObjectPictures(PictureList* list) {
  if (list == nullptr) return false;
  CountPictureRun([&](int n) {
    PicturePair pair = LoadPicturePair(PictureKind::kObject, n);
    if (!pair.picture) return false;
    list->push_back(std::move(pair));
    return true;
  });
  return true;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP b{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof b, &b) == 0) return {0, 0};
  return {b.bmWidth, b.bmHeight};
}

PictureDcs::PictureDcs(HDC like, const PictureList& pictures)
    : like_(like), pictures_(pictures), selected_(pictures.size()) {}

const PictureDcs::Selected& PictureDcs::Get(size_t number) {
  static const Selected kNone{nullptr, nullptr, {0, 0}};
  if (number >= selected_.size()) return kNone;
  Selected& s = selected_[number];
  if (s.picture != nullptr || s.size.cx < 0) return s;
  const auto select = [&](HBITMAP bitmap) -> HDC {
    SelectedBitmap held(like_, bitmap);
    HDC dc = held.Dc();
    if (dc != nullptr) held_.push_back(std::move(held));
    return dc;
  };
  const PicturePair& pair = pictures_[number];
  s.size = BitmapSize(pair.picture.Get());
  s.picture = select(pair.picture.Get());
  if (s.picture != nullptr && pair.mask) {
    s.mask = select(pair.mask.Get());
    if (s.mask == nullptr) s.picture = nullptr;
  }
  if (s.picture == nullptr) s.size.cx = -1;  // do not try again in this layer
  return s;
}

void DrawListedPicture(HDC dc, PictureDcs& pictures, size_t number, int32_t x, int32_t y) {
  const PictureDcs::Selected& s = pictures.Get(number);
  if (s.picture == nullptr) return;
  if (s.mask != nullptr) {
    BitBlt(dc, x, y, s.size.cx, s.size.cy, s.mask, 0, 0, SRCAND);
    BitBlt(dc, x, y, s.size.cx, s.size.cy, s.picture, 0, 0, SRCPAINT);
  } else {
    BitBlt(dc, x, y, s.size.cx, s.size.cy, s.picture, 0, 0, SRCCOPY);
  }
}

void DrawPicture(HDC dc, HBITMAP picture, HBITMAP mask, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
  if (dc == nullptr || picture == nullptr) return;
  const SIZE size = BitmapSize(picture);
  if (width < 1) width = size.cx;
  if (height < 1) height = size.cy;
  if (srcWidth < 1) srcWidth = width;
  if (srcHeight < 1) srcHeight = height;
  const SelectedBitmap source(dc, picture);
  if (!source) return;
  if (mask != nullptr) {
    const SelectedBitmap maskDc(dc, mask);
    if (!maskDc) return;
    StretchBlt(dc, x, y, width, height, maskDc.Dc(), srcX, srcY, srcWidth, srcHeight, SRCAND);
    StretchBlt(dc, x, y, width, height, source.Dc(), srcX, srcY, srcWidth, srcHeight, SRCPAINT);
  } else {
    StretchBlt(dc, x, y, width, height, source.Dc(), srcX, srcY, srcWidth, srcHeight, SRCCOPY);
  }
}

void TilePicture(HDC dc, HDC pictureDc, HDC maskDc, int32_t tileWidth, int32_t tileHeight, const Rect& area,
                 const Rect& rect, bool fromRight, bool fromBottom) {
  for (const TileCell& cell : TileCells(tileWidth, tileHeight, area, rect, fromRight, fromBottom)) {
    const Rect d = ToDevice(cell.target, area);
    if (maskDc != nullptr) {
      BitBlt(dc, d.left, d.top, d.Width(), d.Height(), maskDc, cell.srcX, cell.srcY, SRCAND);
      BitBlt(dc, d.left, d.top, d.Width(), d.Height(), pictureDc, cell.srcX, cell.srcY, SRCPAINT);
    } else {
      BitBlt(dc, d.left, d.top, d.Width(), d.Height(), pictureDc, cell.srcX, cell.srcY, SRCCOPY);
    }
  }
}

void DrawBackground(HDC dc, const Rect& area, int32_t mapWidth, int32_t mapHeight, HBITMAP floorPicture,
                    HBITMAP outsidePicture) {
  if (dc == nullptr || floorPicture == nullptr) return;
  const auto regions = BackgroundRegions(mapWidth, mapHeight);
  const BackgroundRegion& floor = regions[0];
  TileBitmap(dc, floorPicture, nullptr, area, floor.rect, floor.fromRight, floor.fromBottom);
  if (outsidePicture == nullptr) return;
  for (size_t i = 1; i < regions.size(); ++i) {
    const BackgroundRegion& r = regions[i];
    if (Intersects(r.rect, area)) TileBitmap(dc, outsidePicture, nullptr, area, r.rect, r.fromRight, r.fromBottom);
  }
}

void DrawMissingPicture(HDC dc, const Rect& d) {
  RECT r{d.left, d.top, d.right, d.bottom};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void DrawMapObjects(HDC dc, const Rect& area, const MapData& map, const PictureList& objectPictures,
                    bool frontLayer, bool withTeamAreas, const PictureList* tiledCopies) {
  PictureDcs pictures(dc, objectPictures);
  static const PictureList kNoCopies;
  PictureDcs copies(dc, tiledCopies ? *tiledCopies : kNoCopies);
  for (const MapObject& o : map.objects) {
    if (!DrawsMapObject(o, area, frontLayer, withTeamAreas)) continue;
    const Rect rect{o.left, o.top, o.right, o.bottom};
    const size_t k = o.PictureNumber();
    if (k >= objectPictures.size()) {
      DrawMissingPicture(dc, ToDevice(rect, area));
      continue;
    }
    if (o.Tiled()) {
      // The copy where there is one and it can be selected, else the picture.
      const PictureDcs::Selected* use = nullptr;
      if (tiledCopies != nullptr && k < tiledCopies->size() && (*tiledCopies)[k].picture) {
        const PictureDcs::Selected& t = copies.Get(k);
        if (t.picture != nullptr && (t.mask != nullptr) == static_cast<bool>(objectPictures[k].mask)) use = &t;
      }
      if (use == nullptr) use = &pictures.Get(k);
      if (use->picture != nullptr) {
        TilePicture(dc, use->picture, use->mask, use->size.cx, use->size.cy, area, rect, false, false);
      }
      continue;
    }
    const PictureDcs::Selected& s = pictures.Get(k);
    if (s.picture == nullptr) continue;
    const Point at = CentredPicture(ToDevice(rect, area), s.size.cx, s.size.cy);
    DrawListedPicture(dc, pictures, k, at.x, at.y);
  }
}

}  // namespace bkm
