/*
 * Creates frame bitmaps as 32-bit DIB sections, falling back to a device-compatible bitmap where
 * the display's format differs.
 */
#include "game/graphics/win32/frame_bitmap.h"

namespace bkm {

OwnedBitmap CreateTrueColourBitmap(int32_t width, int32_t height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // DIB_RGB_COLORS needs no device context; without a file mapping the system allocates the
  // pixels, which are freed with the bitmap.
  return OwnedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

OwnedBitmap CreateFrameBitmap(HDC like, int32_t width, int32_t height) {
  if (like == nullptr) return {};
  if (GetDeviceCaps(like, BITSPIXEL) != 32 || GetDeviceCaps(like, PLANES) != 1) {
    return OwnedBitmap(CreateCompatibleBitmap(like, width, height));
  }
  return CreateTrueColourBitmap(width, height);
}

}  // namespace bkm
