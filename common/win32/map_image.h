// The whole map drawn scaled onto a device, for the game's and the editor's
// mini maps.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/map_file.h"
#include "common/win32/pictures.h"

namespace bkm {

// Draws the whole map into the rectangle (left, top, right, bottom) of `dc`:
// the map in 500 x 500 blocks, each drawn with the floor and surroundings
// (object pictures 0 and 1, none with fewer than two) and both object layers
// without team areas into a block bitmap, then stretched into its share of
// the rectangle with half-tone stretching. Nothing when the block context or
// bitmap cannot be made.
void RenderMapImage(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const MapData& map,
                    const PictureList& objectPictures);

}  // namespace bkm
