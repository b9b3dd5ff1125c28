// The bitmaps the game draws into every frame and copies to a window: the
// back buffer, the mini map's buffer and its map image.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/win32/gdi_owners.h"

namespace bkm {

// A 32-bit DIB section of width x height, bottom-up: it holds every colour of
// the display's bitmaps exactly and is selected into a memory device context
// many times faster than a device bitmap under Wine.
OwnedBitmap CreateTrueColourBitmap(int32_t width, int32_t height);

// A width x height bitmap in the format of the display behind `like` (a
// window's device context). Where the display has 32 bits a pixel it is a
// DIB section of that format, which holds every colour a device bitmap would
// and is selected into a memory device context many times faster under Wine
// (about 8 us against 60 us; a frame selects its buffers four times);
// elsewhere it is a bitmap compatible with `like`.
OwnedBitmap CreateFrameBitmap(HDC like, int32_t width, int32_t height);

}  // namespace bkm
