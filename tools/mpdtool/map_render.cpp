#include "tools/mpdtool/map_render.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/file_bytes.h"
#include "common/map_drawing.h"
#include "common/picture_rules.h"
#include "common/tile_geometry.h"

namespace bkm::maptools {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr size_t kFloor = 0;
constexpr size_t kSurroundings = 1;

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

// The raster operations of the game's drawing.
enum class Operation { kCopy, kAnd, kOr };

Rgb Combine(Rgb dst, Rgb src, Operation op) {
  switch (op) {
    case Operation::kCopy: return src;
    case Operation::kAnd: return {uint8_t(dst.r & src.r), uint8_t(dst.g & src.g), uint8_t(dst.b & src.b)};
    case Operation::kOr: return {uint8_t(dst.r | src.r), uint8_t(dst.g | src.g), uint8_t(dst.b | src.b)};
  }
  return src;
}

// Copies the w x h block of `src` at (sx, sy) to (x, y) of `dst`; the parts
// outside either picture are not drawn.
void Blit(RgbImage& dst, int64_t x, int64_t y, int64_t w, int64_t h, const RgbImage& src, int64_t sx, int64_t sy,
          Operation op) {
  // Clip against the source, then against the target, moving both corners.
  const int64_t skipLeft = std::max({int64_t{0}, -sx, -x}), skipTop = std::max({int64_t{0}, -sy, -y});
  const int64_t right = std::min({w, int64_t{src.width} - sx, int64_t{dst.width} - x});
  const int64_t bottom = std::min({h, int64_t{src.height} - sy, int64_t{dst.height} - y});
  for (int64_t j = skipTop; j < bottom; ++j) {
    for (int64_t i = skipLeft; i < right; ++i) {
      Rgb& d = dst.At(int32_t(x + i), int32_t(y + j));
      d = Combine(d, src.At(int32_t(sx + i), int32_t(sy + j)), op);
    }
  }
}

void Fill(RgbImage& dst, const Rect& r, Rgb colour) {
  const int64_t left = std::max<int64_t>(r.left, 0), top = std::max<int64_t>(r.top, 0);
  const int64_t right = std::min<int64_t>(r.right, dst.width), bottom = std::min<int64_t>(r.bottom, dst.height);
  for (int64_t y = top; y < bottom; ++y)
    for (int64_t x = left; x < right; ++x) dst.At(int32_t(x), int32_t(y)) = colour;
}

// A picture through its mask (AND, then OR), or opaque without one.
void Put(RgbImage& dst, const RgbImage& picture, const RgbImage* mask, int64_t x, int64_t y, int64_t w, int64_t h,
         int64_t sx, int64_t sy) {
  if (mask != nullptr) {
    Blit(dst, x, y, w, h, *mask, sx, sy, Operation::kAnd);
    Blit(dst, x, y, w, h, picture, sx, sy, Operation::kOr);
  } else {
    Blit(dst, x, y, w, h, picture, sx, sy, Operation::kCopy);
  }
}

void Tile(RgbImage& dst, const RgbImage& picture, const RgbImage* mask, const Rect& area, const Rect& rect,
          bool fromRight, bool fromBottom) {
  for (const TileCell& cell : TileCells(picture.width, picture.height, area, rect, fromRight, fromBottom)) {
    const Rect d = ToDevice(cell.target, area);
    Put(dst, picture, mask, d.left, d.top, d.Width(), d.Height(), cell.srcX, cell.srcY);
  }
}

const RgbImage* MaskOf(const Picture& p) { return p.HasMask() ? &p.mask : nullptr; }

// The white box with a black frame that stands for a missing picture.
void MissingPicture(RgbImage& dst, const Rect& r) {
  Fill(dst, r, kWhite);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  Fill(dst, {r.left, r.top, r.right, ClampToInt32(int64_t{r.top} + 1)}, kBlack);
  Fill(dst, {r.left, ClampToInt32(int64_t{r.bottom} - 1), r.right, r.bottom}, kBlack);
  Fill(dst, {r.left, r.top, ClampToInt32(int64_t{r.left} + 1), r.bottom}, kBlack);
  Fill(dst, {ClampToInt32(int64_t{r.right} - 1), r.top, r.right, r.bottom}, kBlack);
}

void DrawLayer(RgbImage& dst, const Rect& area, const MapData& map, const std::vector<Picture>& pictures, bool front,
               bool teamAreas) {
  for (const MapObject& o : map.objects) {
    if (!DrawsMapObject(o, area, front, teamAreas)) continue;
    const Rect rect{o.left, o.top, o.right, o.bottom};
    const size_t k = o.PictureNumber();
    if (k >= pictures.size()) {
      MissingPicture(dst, ToDevice(rect, area));
    } else if (o.Tiled()) {
      Tile(dst, pictures[k].picture, MaskOf(pictures[k]), area, rect, false, false);
    } else {
      const Picture& p = pictures[k];
      const Point at = CentredPicture(ToDevice(rect, area), p.picture.width, p.picture.height);
      Put(dst, p.picture, MaskOf(p), at.x, at.y, p.picture.width, p.picture.height, 0, 0);
    }
  }
}

std::string InFolder(const std::string& folder, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return folder.empty() ? path : folder + "/" + path;
}

// A picture beyond the picture rules' largest side is refused, as the
// game's loader refuses it.
bool ReadBmpFile(const std::string& path, RgbImage& out) {
  std::vector<uint8_t> bytes;
  RgbImage image;
  if (!ReadWholeFile(path.c_str(), bytes) || !DecodeBmp(bytes, image)) return false;
  if (!PictureSizeAllowed(image.width, image.height)) return false;
  out = std::move(image);
  return true;
}

}  // namespace

RgbImage::RgbImage(int32_t w, int32_t h, Rgb fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

bool DecodeBmp(std::span<const uint8_t> file, RgbImage& out, std::string* error) {
  BmpInfo info;
  if (!ReadBmpInfo(file, info, error)) return false;
  constexpr size_t kFileHeaderBytes = 14;
  const uint32_t headerBytes = GetU32(file.data() + kFileHeaderBytes);
  const uint32_t coloursUsed = GetU32(file.data() + kFileHeaderBytes + 32);
  const int bits = info.bits_per_pixel;
  std::vector<Rgb> palette;
  if (bits <= 8) {
    const uint64_t colours = std::min<uint64_t>(coloursUsed != 0 ? coloursUsed : (1u << bits), 256);
    const uint64_t first = kFileHeaderBytes + uint64_t{headerBytes};
    if (first + colours * 4 > file.size()) return Fail(error, "colour table runs past the end of the file");
    for (uint64_t i = 0; i < colours; ++i) {
      const uint8_t* c = file.data() + first + 4 * i;
      palette.push_back({c[2], c[1], c[0]});
    }
  }
  const size_t stride = ((static_cast<size_t>(info.width) * bits + 31) / 32) * 4;
  RgbImage image(info.width, info.height);
  for (int32_t y = 0; y < info.height; ++y) {
    const int32_t fileRow = info.bottom_up ? info.height - 1 - y : y;
    const uint8_t* row = file.data() + info.pixel_offset + static_cast<size_t>(fileRow) * stride;
    for (int32_t x = 0; x < info.width; ++x) {
      Rgb& p = image.At(x, y);
      if (bits == 24 || bits == 32) {
        const uint8_t* c = row + static_cast<size_t>(x) * (bits / 8);
        p = {c[2], c[1], c[0]};
      } else if (bits == 16) {
        const uint16_t v = GetU16(row + static_cast<size_t>(x) * 2);
        const auto five = [](unsigned c) { return uint8_t((c << 3) | (c >> 2)); };
        p = {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)};
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        p = index < palette.size() ? palette[index] : kBlack;
      }
    }
  }
  out = std::move(image);
  return true;
}

std::vector<Picture> LoadObjectPictures(const std::string& folder) {
  std::vector<Picture> pictures;
  CountPictureRun([&](int n) {
    Picture p;
    if (!ReadBmpFile(InFolder(folder, PicturePath(PictureKind::kObject, n)), p.picture)) return false;
    if (!ReadBmpFile(InFolder(folder, MaskPath(PictureKind::kObject, n)), p.mask)) p.mask = {};
    pictures.push_back(std::move(p));
    return true;
  });
  return pictures;
}

bool RenderMap(const MapData& map, const std::vector<Picture>& pictures, const RenderOptions& options,
               RgbImage& out, std::string* error) {
  if (map.width <= 0 || map.height <= 0) return Fail(error, "the map has no area");
  if (int64_t{map.width} * map.height > kMaxRenderedPixels) return Fail(error, "the map is too large to draw");
  RgbImage image(map.width, map.height);
  const Rect area{0, 0, map.width, map.height};
  if (pictures.size() >= 2) {
    const auto regions = BackgroundRegions(map.width, map.height);
    for (size_t i = 0; i < regions.size(); ++i) {
      const BackgroundRegion& r = regions[i];
      if (!Intersects(r.rect, area)) continue;
      // Plain copies: the floor and the surroundings are drawn without masks.
      const Picture& p = pictures[i == 0 ? kFloor : kSurroundings];
      Tile(image, p.picture, nullptr, area, r.rect, r.fromRight, r.fromBottom);
    }
  }
  DrawLayer(image, area, map, pictures, false, options.teamAreas);
  DrawLayer(image, area, map, pictures, true, options.teamAreas);
  out = std::move(image);
  return true;
}

}  // namespace bkm::maptools
