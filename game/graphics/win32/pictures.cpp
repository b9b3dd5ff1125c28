#include "game/graphics/win32/pictures.h"

#include <cstdio>

#include "game/graphics/scene_geometry.h"
#include "game/graphics/tile_geometry.h"

namespace bkm {

namespace {

// A memory device context holding one bitmap for the length of a drawing step.
class SelectedBitmap {
 public:
  SelectedBitmap(HDC like, HBITMAP bitmap) {
    if (bitmap == nullptr) return;
    dc_ = CreateCompatibleDC(like);
    if (dc_ != nullptr) old_ = SelectObject(dc_, bitmap);
  }
  ~SelectedBitmap() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  SelectedBitmap(const SelectedBitmap&) = delete;
  SelectedBitmap& operator=(const SelectedBitmap&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

void TileBitmap(HDC dc, HBITMAP picture, HBITMAP mask, const Rect& area, const Rect& rect, bool fromRight,
                bool fromBottom) {
  SelectedBitmap pictureDc(dc, picture);
  if (pictureDc.Dc() == nullptr) return;
  SelectedBitmap maskDc(dc, mask);
  if (mask != nullptr && maskDc.Dc() == nullptr) return;
  const SIZE size = BitmapSize(picture);
  TilePicture(dc, pictureDc.Dc(), maskDc.Dc(), size.cx, size.cy, area, rect, fromRight, fromBottom);
}

// A 32-bit DIB section: it holds every colour of the display's bitmaps
// exactly and is selected into a memory context many times faster than a
// device bitmap under Wine; tank pictures are selected five times each.
HBITMAP CreateTrueColourBitmap(int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// The number drawn four times in black around its place, then in white on it.
void WriteOutlinedNumber(HDC dc, int32_t number, int32_t width, int32_t height) {
  HFONT font = CreateFontW(10, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
  if (font == nullptr) return;
  HGDIOBJ oldFont = SelectObject(dc, font);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  wchar_t text[16];
  std::swprintf(text, 16, L"%02d", number);
  constexpr UINT kFormat = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP;
  static constexpr POINT kOutline[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  SetTextColor(dc, RGB(0, 0, 0));
  for (const POINT& o : kOutline) {
    RECT r{o.x, o.y, width + o.x, height + o.y};
    DrawTextW(dc, text, -1, &r, kFormat);
  }
  SetTextColor(dc, RGB(255, 255, 255));
  RECT r{0, 0, width, height};
  DrawTextW(dc, text, -1, &r, kFormat);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

}  // namespace

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP b{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof b, &b) == 0) return {0, 0};
  return {b.bmWidth, b.bmHeight};
}

HBITMAP MakeTankPicture(HBITMAP picture, int32_t number, bool tint, Colour colour) {
  if (picture == nullptr) return nullptr;
  const SIZE size = BitmapSize(picture);
  // Memory contexts compatible with the screen stand for the display's
  // information context: opening one (or the screen's own) costs about a
  // millisecond under Wine, and a rebuild makes 40 tank pictures.
  HDC resultDc = CreateCompatibleDC(nullptr);
  HDC workDc = CreateCompatibleDC(nullptr);
  HBITMAP result = CreateTrueColourBitmap(size.cx, size.cy);
  HBITMAP tintBitmap = tint ? CreateTrueColourBitmap(size.cx, size.cy) : nullptr;
  const bool made = resultDc && workDc && result && (!tint || tintBitmap);
  if (made) {
    HGDIOBJ oldResult = SelectObject(resultDc, result);
    HGDIOBJ oldWork = SelectObject(workDc, picture);
    BitBlt(resultDc, 0, 0, size.cx, size.cy, workDc, 0, 0, SRCCOPY);
    if (tint) {
      SelectObject(workDc, tintBitmap);
      HBRUSH brush = CreateSolidBrush(colour);
      RECT all{0, 0, size.cx, size.cy};
      if (brush != nullptr) {
        FillRect(workDc, &all, brush);
        DeleteObject(brush);
      }
      BitBlt(resultDc, 0, 0, size.cx, size.cy, workDc, 0, 0, SRCAND);
    }
    if (number != -1) WriteOutlinedNumber(resultDc, number, size.cx, size.cy);
    SelectObject(workDc, oldWork);
    SelectObject(resultDc, oldResult);
  } else if (result != nullptr) {
    DeleteObject(result);
    result = nullptr;
  }
  if (tintBitmap) DeleteObject(tintBitmap);
  if (workDc) DeleteDC(workDc);
  if (resultDc) DeleteDC(resultDc);
  return result;
}

PictureDcs::PictureDcs(HDC like, const PictureList& pictures)
    : like_(like), pictures_(pictures), selected_(pictures.size()) {}

PictureDcs::~PictureDcs() {
  // restore_ holds pairs: each context and the bitmap it held before.
  for (size_t i = 0; i + 1 < restore_.size(); i += 2) {
    HDC dc = static_cast<HDC>(restore_[i]);
    SelectObject(dc, restore_[i + 1]);
    DeleteDC(dc);
  }
}

const PictureDcs::Selected& PictureDcs::Get(size_t number) {
  static const Selected kNone{nullptr, nullptr, {0, 0}};
  if (number >= selected_.size()) return kNone;
  Selected& s = selected_[number];
  if (s.picture != nullptr || s.size.cx < 0) return s;
  const auto select = [&](HBITMAP bitmap) -> HDC {
    HDC dc = CreateCompatibleDC(like_);
    if (dc == nullptr) return nullptr;
    restore_.push_back(dc);
    restore_.push_back(SelectObject(dc, bitmap));
    return dc;
  };
  const PicturePair& pair = pictures_[number];
  s.size = BitmapSize(pair.picture);
  s.picture = select(pair.picture);
  if (s.picture != nullptr && pair.mask != nullptr) {
    s.mask = select(pair.mask);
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
  SelectedBitmap source(dc, picture);
  if (source.Dc() == nullptr) return;
  if (mask != nullptr) {
    SelectedBitmap maskDc(dc, mask);
    if (maskDc.Dc() == nullptr) return;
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
                    bool frontLayer, bool withTeamAreas) {
  PictureDcs pictures(dc, objectPictures);
  for (const MapObject& o : map.objects) {
    if (!DrawsMapObject(o, area, frontLayer, withTeamAreas)) continue;
    const Rect rect{o.left, o.top, o.right, o.bottom};
    const size_t k = o.PictureNumber();
    if (k >= objectPictures.size()) {
      DrawMissingPicture(dc, ToDevice(rect, area));
      continue;
    }
    const PictureDcs::Selected& s = pictures.Get(k);
    if (s.picture == nullptr) continue;
    if (o.Tiled()) {
      TilePicture(dc, s.picture, s.mask, s.size.cx, s.size.cy, area, rect, false, false);
      continue;
    }
    const Point at = CentredPicture(ToDevice(rect, area), s.size.cx, s.size.cy);
    DrawListedPicture(dc, pictures, k, at.x, at.y);
  }
}

}  // namespace bkm
