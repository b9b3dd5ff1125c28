#include "common/win32/map_image.h"

#include "common/map_image.h"
#include "common/win32/gdi_owners.h"

namespace bkm {

namespace {

constexpr size_t kFloor = 0;
constexpr size_t kSurroundings = 1;

}  // namespace

void RenderMapImage(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const MapData& map,
                    const PictureList& objectPictures) {
  const MemoryDc chunkDc(dc);
  if (!chunkDc) return;
  const OwnedBitmap chunk(CreateCompatibleBitmap(dc, kMapImageChunk, kMapImageChunk));
  if (!chunk) return;
  const Selection selected(chunkDc.Get(), chunk.Get());
  SetStretchBltMode(dc, HALFTONE);
  // Half-tone stretching moves the brush origin; put it where it belongs.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  ForEachMapImageChunk({left, top, right, bottom}, map.width, map.height, [&](const MapImageChunk& c) {
    if (objectPictures.size() >= 2) {
      DrawBackground(chunkDc.Get(), c.area, map.width, map.height, objectPictures[kFloor].picture.Get(),
                     objectPictures[kSurroundings].picture.Get());
    }
    DrawMapObjects(chunkDc.Get(), c.area, map, objectPictures, false, false);
    DrawMapObjects(chunkDc.Get(), c.area, map, objectPictures, true, false);
    StretchBlt(dc, c.target.left, c.target.top, c.target.Width(), c.target.Height(), chunkDc.Get(), 0, 0,
               c.area.Width(), c.area.Height(), SRCCOPY);
  });
}

}  // namespace bkm
