#include "tools/mpdtool/png_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace bkm::maptools {

namespace {

// --- deflate with the fixed codes -------------------------------------------

constexpr size_t kWindow = 32768;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 32;  // candidates looked at per position: speed over the last bytes

constexpr std::array<uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                 33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first; Huffman codes most significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Bits(uint32_t value, int count) {
    bits_ |= value << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      used_ -= 8;
    }
  }
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(bits_));
    bits_ = 0;
    used_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t bits_ = 0;
  int used_ = 0;
};

void Symbol(BitWriter& w, unsigned symbol) {
  if (symbol <= 143) {
    w.Code(0x30 + symbol, 8);
  } else if (symbol <= 255) {
    w.Code(0x190 + symbol - 144, 9);
  } else if (symbol <= 279) {
    w.Code(symbol - 256, 7);
  } else {
    w.Code(0xC0 + symbol - 280, 8);
  }
}

void Match(BitWriter& w, size_t length, size_t distance) {
  size_t l = kLengthBase.size() - 1;
  while (kLengthBase[l] > length) --l;
  Symbol(w, static_cast<unsigned>(257 + l));
  w.Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  size_t d = kDistanceBase.size() - 1;
  while (kDistanceBase[d] > distance) --d;
  w.Code(static_cast<uint32_t>(d), 5);
  w.Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

uint32_t Hash(const uint8_t* p) {
  const uint32_t v = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// --- PNG chunks ---------------------------------------------------------------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out{0x78, 0x01};  // deflate with a 32 KiB window, no dictionary
  BitWriter w(out);
  w.Bits(1, 1);  // the one and final block
  w.Bits(1, 2);  // fixed codes
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> previous(kWindow, -1);
  const size_t size = data.size();
  size_t i = 0;
  const auto insert = [&](size_t at) {
    if (at + kMinMatch > size) return;
    const uint32_t h = Hash(&data[at]);
    previous[at % kWindow] = head[h];
    head[h] = static_cast<int64_t>(at);
  };
  while (i < size) {
    size_t bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= size) {
      int64_t candidate = head[Hash(&data[i])];
      const size_t limit = std::min(kMaxMatch, size - i);
      for (int chain = 0; chain < kMaxChain && candidate >= 0 && i - size_t(candidate) <= kWindow; ++chain) {
        const size_t from = static_cast<size_t>(candidate);
        size_t length = 0;
        while (length < limit && data[from + length] == data[i + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - from;
          if (length == limit) break;
        }
        candidate = previous[from % kWindow];
        if (candidate >= static_cast<int64_t>(from)) break;  // overwritten by a later position
      }
    }
    if (bestLength >= kMinMatch) {
      Match(w, bestLength, bestDistance);
      for (size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      Symbol(w, data[i]);
      insert(i);
      ++i;
    }
  }
  Symbol(w, 256);  // end of block
  w.Flush();
  PutBig32(out, Adler32(data));
  return out;
}

std::vector<uint8_t> EncodePng(const RgbImage& image) {
  constexpr int kBytesPerPixel = 3;
  constexpr uint8_t kSubFilter = 1;
  const size_t rowBytes = static_cast<size_t>(image.width) * kBytesPerPixel;
  std::vector<uint8_t> filtered;
  filtered.reserve((rowBytes + 1) * static_cast<size_t>(image.height));
  std::vector<uint8_t> row(rowBytes);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const Rgb p = image.At(x, y);
      std::memcpy(&row[static_cast<size_t>(x) * kBytesPerPixel], &p, kBytesPerPixel);
    }
    filtered.push_back(kSubFilter);
    for (size_t k = 0; k < rowBytes; ++k) {
      filtered.push_back(static_cast<uint8_t>(row[k] - (k >= kBytesPerPixel ? row[k - kBytesPerPixel] : 0)));
    }
  }
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(image.width));
  PutBig32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, adaptive filters, no interlace

  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Deflate(filtered));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace bkm::maptools
