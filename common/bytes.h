// Little-endian readers and writers for records on the wire and in files.
// ByteReader never reads past the bytes it was given: every read reports
// whether the bytes were there, and a failed read leaves the output alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace bkm {

// In-place forms for fixed buffers (frame headers, pieces, packed records).
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

class ByteReader {
 public:
  ByteReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  size_t Remaining() const { return size_ - pos_; }
  size_t Position() const { return pos_; }
  bool Ok() const { return ok_; }

  bool U8(uint8_t& v) { return Fixed(v); }
  bool U16(uint16_t& v) { return Fixed(v); }
  bool U32(uint32_t& v) { return Fixed(v); }
  bool I32(int32_t& v) {
    uint32_t u;
    if (!Fixed(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Bytes(void* out, size_t n) {
    if (!Need(n)) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (!Need(n)) return false;
    pos_ += n;
    return true;
  }
  // A zero-terminated text in a field of `field` bytes; fails when the field
  // holds no terminator. `out` receives the text and its terminator.
  bool TerminatedText(char* out, size_t field) {
    if (!Need(field)) return false;
    const void* nul = std::memchr(data_ + pos_, 0, field);
    if (nul == nullptr) return Fail();
    std::memcpy(out, data_ + pos_, field);
    pos_ += field;
    return true;
  }

 private:
  template <typename T>
  bool Fixed(T& v) {
    if (!Need(sizeof(T))) return false;
    T r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) r |= static_cast<T>(T(data_[pos_ + i]) << (8 * i));
    v = r;
    pos_ += sizeof(T);
    return true;
  }
  bool Need(size_t n) { return ok_ && (n <= size_ - pos_ || Fail()); }
  bool Fail() { ok_ = false; return false; }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Fixed(v); }
  void U32(uint32_t v) { Fixed(v); }
  void I32(int32_t v) { Fixed(static_cast<uint32_t>(v)); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // `text` cut to field − 1 bytes, zero-padded to `field` bytes.
  void Text(std::string_view text, size_t field) {
    size_t n = text.size() < field ? text.size() : field - 1;
    Bytes(text.data(), n);
    out_.insert(out_.end(), field - n, 0);
  }

 private:
  template <typename T>
  void Fixed(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t>& out_;
};

}  // namespace bkm
