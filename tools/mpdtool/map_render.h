// A map drawn to a picture the way the game draws it, without the platform:
// the object pictures read from their BMP files by the picture rules, the
// floor and the surroundings tiled, and the objects of both layers put on
// through their masks with the raster operations the game's drawing uses
// (copy, AND, OR), so the picture shows what a player sees.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/map_file.h"

namespace bkm::maptools {

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Rgb> pixels;  // row by row from the top

  RgbImage() = default;
  RgbImage(int32_t w, int32_t h, Rgb fill = {0, 0, 0});
  Rgb At(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }
  Rgb& At(int32_t x, int32_t y) { return pixels[Index(x, y)]; }

 private:
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + x; }
};

// The pixels of an uncompressed BMP file of 1, 4, 8, 16 (5-5-5), 24 or 32
// bits per pixel, as the platform's loader reads them. False, with the
// reason in `error`, for a file that is not one.
bool DecodeBmp(std::span<const uint8_t> file, RgbImage& out, std::string* error = nullptr);

struct Picture {
  RgbImage picture;
  RgbImage mask;  // empty when the picture has none
  bool HasMask() const { return mask.width > 0; }
};

// The object pictures 0, 1, 2 ... up to the first that does not read (or
// has a side beyond the picture rules' largest), with their masks, by the
// picture rules' paths below `folder` (the folder that holds "PIC" and
// "MASK").
std::vector<Picture> LoadObjectPictures(const std::string& folder);

// The largest map drawn: the editor's largest map, 10,000 x 10,000 pixels.
constexpr int64_t kMaxRenderedPixels = int64_t{10'000} * 10'000;

struct RenderOptions {
  bool teamAreas = false;  // as the editor shows them; the game does not
};

// The whole map (0, 0)-(width, height): the floor tiled (when pictures 0
// and 1 are there), then the objects without and with the front flag, in
// list order; an object whose picture is missing is a white box with a black
// frame. False for a map without area or larger than kMaxRenderedPixels.
bool RenderMap(const MapData& map, const std::vector<Picture>& pictures, const RenderOptions& options,
               RgbImage& out, std::string* error = nullptr);

}  // namespace bkm::maptools
