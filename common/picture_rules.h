// The portable rules by which the game and the editor find their pictures:
// folder and file names, which object picture numbers mean what, the unbroken
// runs in which pictures are loaded, and a reader for the header of a BMP file.
//
// The Win32 loaders call these rules and do only the loading itself:
//
//   int count = CountPictureRun([&](int n) { return Load(ObjectPicturePath(n)); });
//
// A load callback returns true when the picture file loaded; it is called for
// 0, 1, 2 ... in order and never again after it returned false.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace bkm {

inline constexpr const char* kPictureFolder = "PIC";
inline constexpr const char* kMaskFolder = "MASK";
inline constexpr const char* kPictureExtension = "bmp";

// Object pictures whose meaning the game fixes; map objects name any number.
inline constexpr int kFloorPicture = 0;         // tiled over the map
inline constexpr int kSurroundingsPicture = 1;  // tiled outside the map
inline constexpr int kShellPicture = 2;         // normal and spread shells
inline constexpr int kSniperShellPicture = 3;   // sniper shells

enum class PictureKind { kObject, kTankBody, kTankBarrel };

// The longest side a picture may have. No picture of the game comes near it;
// within it, the sizes of turned sprites (a side times 1024 in fixed point,
// rows of 3 bytes a pixel) stay far inside 32 bits. A picture file beyond it
// is refused as if it did not load.
inline constexpr int32_t kMaxPictureSide = 8192;
constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// "PIC\3.bmp", "MASK\body_0.bmp", "PIC\barrel_2.bmp": paths relative to the
// current directory, with the Windows separator, as the game opens them.
std::string PicturePath(PictureKind kind, int number);
std::string MaskPath(PictureKind kind, int number);
inline std::string ObjectPicturePath(int number) { return PicturePath(PictureKind::kObject, number); }

// The number of object pictures loaded: the run 0, 1, 2 ... up to the first
// number whose picture does not load. Later files are never looked at.
int CountPictureRun(const std::function<bool(int number)>& load_picture);

// The number of tank types: body n and barrel n are loaded for n = 0, 1 ...
// until a body fails, or a barrel fails (which also drops that body).
int CountTankTypes(const std::function<bool(PictureKind kind, int number)>& load_picture);

// The facts of a BMP file that a loader and the tests need.
struct BmpInfo {
  int32_t width = 0;
  int32_t height = 0;  // always positive here; see bottom_up
  bool bottom_up = true;
  uint16_t bits_per_pixel = 0;
  uint32_t compression = 0;
  uint32_t pixel_offset = 0;
};

// Reads and checks the headers of an uncompressed BMP file (a file header and a
// Windows information header of 40 bytes or more) against the file's bytes:
// signature "BM", positive width, a non-zero height, one plane, 1, 4, 8, 16, 24
// or 32 bits per pixel, and pixel rows that fit in the file. `error` says which
// check failed.
bool ReadBmpInfo(std::span<const uint8_t> file, BmpInfo& out, std::string* error = nullptr);

}  // namespace bkm
