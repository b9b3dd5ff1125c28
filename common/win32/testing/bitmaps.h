// Pictures whose pixels a Wine-side test or a benchmark reads and writes: a
// colour, a 32-bit bitmap, a canvas to draw into, a picture with its mask,
// picture lists made of them, and bitmap files saved from a bitmap.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/win32/gdi_owners.h"
#include "common/win32/pictures.h"

namespace bkm::testing {

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  Rgb Darkened() const { return {uint8_t(r & 0xAA), uint8_t(g & 0xAA), uint8_t(b & 0xAA)}; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// A 32-bit top-down DIB section whose pixels the test reads and writes.
class Bitmap {
 public:
  Bitmap(int32_t width, int32_t height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    handle_ = OwnedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<uint32_t*>(bits);
  }
  Bitmap(int32_t width, int32_t height, const std::function<Rgb(int32_t x, int32_t y)>& paint) : Bitmap(width, height) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) Set(x, y, paint(x, y));
  }
  Bitmap(Bitmap&&) noexcept = default;

  HBITMAP Handle() const { return handle_.Get(); }
  // Gives up ownership, to a picture list for example; the pixels stay
  // readable while the new owner keeps the bitmap.
  HBITMAP Release() { return handle_.Release(); }
  Rgb At(int32_t x, int32_t y) const {
    GdiFlush();
    const uint32_t v = bits_[y * width_ + x];
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
  void Set(int32_t x, int32_t y, Rgb c) { bits_[y * width_ + x] = (c.r << 16) | (c.g << 8) | c.b; }
  // Every pixel's red, green and blue, rows from the top.
  std::vector<uint32_t> Pixels() const {
    GdiFlush();
    std::vector<uint32_t> pixels(bits_, bits_ + static_cast<size_t>(width_) * height_);
    for (uint32_t& v : pixels) v &= 0xFFFFFF;
    return pixels;
  }
  void Fill(Rgb c) {
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) Set(x, y, c);
  }

 private:
  int32_t width_, height_;
  OwnedBitmap handle_;
  uint32_t* bits_ = nullptr;
};

// A bitmap selected into a memory device context: what the game draws into.
class Canvas : public Bitmap {
 public:
  Canvas(int32_t width, int32_t height, Rgb fill = {1, 2, 3}) : Bitmap(width, height), dc_(nullptr, Handle()) {
    Fill(fill);
  }
  HDC Dc() const { return dc_.Dc(); }

 private:
  SelectedBitmap dc_;
};

// A picture opaque in the rectangle (l, t)-(r, b) of a w x h bitmap, with its mask.
struct MaskedPicture {
  Bitmap picture;
  Bitmap mask;
  MaskedPicture(int32_t w, int32_t h, Rect opaque, Rgb colour)
      : picture(w, h, [=](int32_t x, int32_t y) { return In(opaque, x, y) ? colour : kBlack; }),
        mask(w, h, [=](int32_t x, int32_t y) { return In(opaque, x, y) ? kBlack : kWhite; }) {}
  static bool In(Rect r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
};

// A picture pair that takes over a test picture's bitmaps (a bitmap alone
// has no mask).
inline PicturePair TakePicture(Bitmap& picture) { return {OwnedBitmap(picture.Release()), {}}; }
inline PicturePair TakePicture(MaskedPicture& p) {
  return {OwnedBitmap(p.picture.Release()), OwnedBitmap(p.mask.Release())};
}

// A picture list that owns the bitmaps of the test pictures, in order.
template <typename... Pictures>
PictureList PictureListOf(Pictures&... pictures) {
  PictureList list;
  (list.push_back(TakePicture(pictures)), ...);
  return list;
}

// Saves the pixels of `bitmap` as a 24-bit bottom-up bitmap file.
inline bool SaveBitmapFile(HBITMAP bitmap, const std::string& path) {
  const SIZE size = BitmapSize(bitmap);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = size.cx;
  h.biHeight = size.cy;
  h.biPlanes = 1;
  h.biBitCount = 24;
  const DWORD stride = (size.cx * 3 + 3) & ~3;
  std::vector<uint8_t> bits(stride * size.cy);
  {
    const WindowDc screen(nullptr);
    GetDIBits(screen.Get(), bitmap, 0, size.cy, bits.data(), reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS);
  }
  BITMAPFILEHEADER f{};
  f.bfType = 0x4D42;
  f.bfOffBits = sizeof f + sizeof h;
  f.bfSize = f.bfOffBits + static_cast<DWORD>(bits.size());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::fwrite(&f, sizeof f, 1, out);
  std::fwrite(&h, sizeof h, 1, out);
  std::fwrite(bits.data(), bits.size(), 1, out);
  return std::fclose(out) == 0;
}

}  // namespace bkm::testing
