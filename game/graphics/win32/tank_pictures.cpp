#include "game/graphics/win32/tank_pictures.h"

#include <cstdio>

#include "common/picture_rules.h"
#include "game/graphics/win32/frame_bitmap.h"

namespace bkm {

bool LoadTankPictures(PictureList* bodyList, PictureList* barrelList) {
  if (bodyList == nullptr || barrelList == nullptr) return false;
  PicturePair body;
  CountTankTypes([&](PictureKind kind, int n) {
    if (kind == PictureKind::kTankBody) {
      body = LoadPicturePair(kind, n);
      return static_cast<bool>(body.picture);
    }
    PicturePair barrel = LoadPicturePair(kind, n);
    if (!barrel.picture) {
      body = {};  // a body without its barrel is no tank type
      return false;
    }
    bodyList->push_back(std::move(body));
    barrelList->push_back(std::move(barrel));
    return true;
  });
  return true;
}

namespace {

// The number drawn four times in black around its place, then in white on it.
void WriteOutlinedNumber(HDC dc, int32_t number, int32_t width, int32_t height) {
  const OwnedFont font(CreateFontW(10, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, nullptr));
  if (!font) return;
  const Selection selectedFont(dc, font.Get());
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
}

}  // namespace

OwnedBitmap MakeTankPicture(HBITMAP picture, int32_t number, bool tint, Colour colour) {
  if (picture == nullptr) return {};
  const SIZE size = BitmapSize(picture);
  // Tank pictures are selected five times each: they are 32-bit DIB sections.
  // Memory contexts compatible with the screen stand for the display's
  // information context: opening one (or the screen's own) costs about a
  // millisecond under Wine, and a rebuild makes 40 tank pictures.
  const MemoryDc resultDc(nullptr);
  const MemoryDc workDc(nullptr);
  OwnedBitmap result = CreateTrueColourBitmap(size.cx, size.cy);
  const OwnedBitmap tintBitmap = tint ? CreateTrueColourBitmap(size.cx, size.cy) : OwnedBitmap();
  if (!resultDc || !workDc || !result || (tint && !tintBitmap)) return {};
  {
    const Selection selectedResult(resultDc.Get(), result.Get());
    Selection work(workDc.Get(), picture);
    BitBlt(resultDc.Get(), 0, 0, size.cx, size.cy, workDc.Get(), 0, 0, SRCCOPY);
    if (tint) {
      work.Change(tintBitmap.Get());
      const OwnedBrush brush(CreateSolidBrush(colour));
      RECT all{0, 0, size.cx, size.cy};
      if (brush) FillRect(workDc.Get(), &all, brush.Get());
      BitBlt(resultDc.Get(), 0, 0, size.cx, size.cy, workDc.Get(), 0, 0, SRCAND);
    }
    if (number != -1) WriteOutlinedNumber(resultDc.Get(), number, size.cx, size.cy);
  }
  return result;
}

}  // namespace bkm
