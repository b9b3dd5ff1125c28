#include "tools/datagen/image_files.h"

#include <algorithm>
#include <cmath>

#include "common/bytes.h"

namespace bkm::datagen {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

bool Opaque(const Canvas& c, int x, int y) { return c.AlphaAt(x, y) >= 0.5f; }

void InfoHeader(ByteWriter& w, int width, int height, uint16_t bits, uint32_t image_bytes) {
  w.U32(kInfoHeaderBytes);
  w.I32(width);
  w.I32(height);
  w.U16(1);     // planes
  w.U16(bits);
  w.U32(0);     // no compression
  w.U32(image_bytes);
  w.I32(2835);  // 72 dots per inch
  w.I32(2835);
  w.U32(0);
  w.U32(0);
}

// Rows from the bottom up, each padded to a multiple of 4 bytes.
template <typename PixelFn>
Bytes EncodeBmpWith(int width, int height, PixelFn pixel) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t image_bytes = stride * height;
  Bytes out;
  ByteWriter w(out);
  w.U8('B');
  w.U8('M');
  w.U32(kFileHeaderBytes + kInfoHeaderBytes + image_bytes);
  w.U32(0);
  w.U32(kFileHeaderBytes + kInfoHeaderBytes);
  InfoHeader(w, width, height, 24, image_bytes);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Colour c = pixel(x, y);
      w.U8(ChannelByte(c.b));
      w.U8(ChannelByte(c.g));
      w.U8(ChannelByte(c.r));
    }
    for (uint32_t pad = width * 3; pad < stride; ++pad) w.U8(0);
  }
  return out;
}

const Colour kBlack{0, 0, 0};
const Colour kWhite{1, 1, 1};

}  // namespace

Bytes EncodeBmp(const Canvas& canvas) {
  return EncodeBmpWith(canvas.Width(), canvas.Height(), [&](int x, int y) { return canvas.At(x, y); });
}

PictureFiles EncodePictureAndMask(const Canvas& canvas) {
  PictureFiles files;
  files.picture = EncodeBmpWith(canvas.Width(), canvas.Height(), [&](int x, int y) {
    return Opaque(canvas, x, y) ? canvas.At(x, y) : kBlack;
  });
  files.mask = EncodeBmpWith(canvas.Width(), canvas.Height(),
                             [&](int x, int y) { return Opaque(canvas, x, y) ? kBlack : kWhite; });
  return files;
}

Bytes EncodeIcon(const std::vector<Canvas>& sizes) {
  std::vector<Bytes> images;
  for (const Canvas& c : sizes) {
    const int n = c.Width();
    const uint32_t and_stride = ((n + 31) / 32) * 4;
    Bytes image;
    ByteWriter w(image);
    // Icon images are DIBs of twice the height: the colour rows, then the AND mask.
    InfoHeader(w, n, 2 * n, 32, n * n * 4 + and_stride * n);
    for (int y = n - 1; y >= 0; --y) {
      for (int x = 0; x < n; ++x) {
        Colour p = c.At(x, y);
        w.U8(ChannelByte(p.b));
        w.U8(ChannelByte(p.g));
        w.U8(ChannelByte(p.r));
        w.U8(ChannelByte(c.AlphaAt(x, y)));
      }
    }
    for (int y = n - 1; y >= 0; --y) {
      std::vector<uint8_t> row(and_stride, 0);
      for (int x = 0; x < n; ++x)
        if (!Opaque(c, x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      w.Bytes(row.data(), row.size());
    }
    images.push_back(std::move(image));
  }

  Bytes out;
  ByteWriter w(out);
  w.U16(0);  // reserved
  w.U16(1);  // icon
  w.U16(static_cast<uint16_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int n = sizes[i].Width();
    w.U8(static_cast<uint8_t>(n >= 256 ? 0 : n));
    w.U8(static_cast<uint8_t>(n >= 256 ? 0 : n));
    w.U8(0);   // no palette
    w.U8(0);
    w.U16(1);  // planes
    w.U16(32);
    w.U32(static_cast<uint32_t>(images[i].size()));
    w.U32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) w.Bytes(image.data(), image.size());
  return out;
}

}  // namespace bkm::datagen
