// The tank pictures: the body and barrel picture lists loaded from "PIC" and
// "MASK", and the tinted and numbered copies the tank sprites are made from.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/win32/gdi_owners.h"
#include "common/win32/pictures.h"
#include "game/graphics/team_colour.h"

namespace bkm {

// The tank types 0, 1 ... while both the body and the barrel picture load.
bool LoadTankPictures(PictureList* bodyList, PictureList* barrelList);

// A copy of `picture` AND-ed with `colour` when `tint`, with `number` written
// in its middle as "%02d" in white outlined in black unless it is -1; none
// for no picture or when a GDI object cannot be made.
OwnedBitmap MakeTankPicture(HBITMAP picture, int32_t number, bool tint, Colour colour);

}  // namespace bkm
