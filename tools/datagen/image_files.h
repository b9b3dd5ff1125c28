// Encoders for the picture files of the game: 24-bit bottom-up BMP files (as
// the platform's image loader reads them), the picture/mask pairs of the
// transparency convention, and icon files.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

using Bytes = std::vector<uint8_t>;

// The canvas's colours as a 24-bit uncompressed bottom-up BMP file; alpha is
// ignored.
Bytes EncodeBmp(const Canvas& canvas);

struct PictureFiles {
  Bytes picture;
  Bytes mask;
};

// A pixel is opaque when its alpha is at least one half. The picture is black
// where transparent; the mask is white where transparent and black where
// opaque, so that drawing the mask with AND and then the picture with OR puts
// the picture over what is there.
PictureFiles EncodePictureAndMask(const Canvas& canvas);

// An icon file holding one 32-bit image (with its AND mask) per canvas; each
// canvas must be square and at most 256 pixels wide.
Bytes EncodeIcon(const std::vector<Canvas>& sizes);

}  // namespace bkm::datagen
