#include "common/picture_rules.h"

#include <cstdio>

#include "common/bytes.h"

namespace bkm {

namespace {

std::string MakePath(const char* folder, PictureKind kind, int number) {
  const char* prefix = kind == PictureKind::kTankBody ? "body_" : kind == PictureKind::kTankBarrel ? "barrel_" : "";
  char path[64];
  std::snprintf(path, sizeof path, "%s\\%s%d.%s", folder, prefix, number, kPictureExtension);
  return path;
}

bool Fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

std::string PicturePath(PictureKind kind, int number) { return MakePath(kPictureFolder, kind, number); }
std::string MaskPath(PictureKind kind, int number) { return MakePath(kMaskFolder, kind, number); }

int CountPictureRun(const std::function<bool(int)>& load_picture) {
  int n = 0;
  while (load_picture(n)) ++n;
  return n;
}

int CountTankTypes(const std::function<bool(PictureKind, int)>& load_picture) {
  int n = 0;
  while (load_picture(PictureKind::kTankBody, n) && load_picture(PictureKind::kTankBarrel, n)) ++n;
  return n;
}

bool ReadBmpInfo(std::span<const uint8_t> file, BmpInfo& out, std::string* error) {
  constexpr uint32_t kFileHeaderBytes = 14;
  ByteReader r(file);
  uint8_t b = 0, m = 0;
  uint32_t file_size = 0, pixel_offset = 0, header_bytes = 0, compression = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bits = 0;
  if (!r.U8(b) || !r.U8(m) || b != 'B' || m != 'M') return Fail(error, "no \"BM\" signature");
  r.U32(file_size);
  r.Skip(4);
  r.U32(pixel_offset);
  r.U32(header_bytes);
  r.I32(width);
  r.I32(height);
  r.U16(planes);
  r.U16(bits);
  r.U32(compression);
  if (!r.Ok()) return Fail(error, "file shorter than its headers");
  if (header_bytes < 40) return Fail(error, "information header shorter than 40 bytes");
  if (width <= 0) return Fail(error, "width not positive");
  if (height == 0) return Fail(error, "height zero");
  if (height == INT32_MIN) return Fail(error, "height out of range");
  if (planes != 1) return Fail(error, "plane count not 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, "unsupported bits per pixel");
  if (compression != 0) return Fail(error, "compressed pixels");
  if (pixel_offset < kFileHeaderBytes + header_bytes) return Fail(error, "pixels overlap the headers");
  const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  if (pixel_offset + stride * rows > file.size()) return Fail(error, "pixel rows run past the end of the file");
  out.width = width;
  out.height = static_cast<int32_t>(rows);
  out.bottom_up = height > 0;
  out.bits_per_pixel = bits;
  out.compression = compression;
  out.pixel_offset = pixel_offset;
  return true;
}

}  // namespace bkm
