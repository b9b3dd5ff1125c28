// Frames as bytes, built independently of the sender, for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bkm::testing {

inline std::vector<uint8_t> FrameBytes(uint16_t playerId, uint16_t kind,
                                       const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f(6 + body.size() + 4);
  uint16_t header[3] = {playerId, kind, static_cast<uint16_t>(body.size())};
  for (int i = 0; i < 3; ++i) {
    f[2 * i] = static_cast<uint8_t>(header[i]);
    f[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
  }
  uint32_t sum = 0;
  for (size_t i = 0; i < body.size(); ++i) f[6 + i] = body[i];
  for (size_t i = 0; i < 6 + body.size(); ++i) sum += f[i];
  for (int i = 0; i < 4; ++i) f[6 + body.size() + i] = static_cast<uint8_t>(sum >> (8 * i));
  return f;
}

// A frame as it went out: header fields and body.
struct SentFrame {
  uint16_t playerId;
  uint16_t kind;
  std::vector<uint8_t> body;
};

// The whole frames at the front of `bytes`, read independently of the
// receiver; an incomplete one at the end is left out.
inline std::vector<SentFrame> ParseFrames(const std::vector<uint8_t>& bytes) {
  std::vector<SentFrame> frames;
  size_t at = 0;
  while (bytes.size() - at >= 10) {
    const uint8_t* f = bytes.data() + at;
    size_t length = f[4] | (f[5] << 8);
    if (bytes.size() - at < 10 + length) break;
    frames.push_back({static_cast<uint16_t>(f[0] | (f[1] << 8)), static_cast<uint16_t>(f[2] | (f[3] << 8)),
                      std::vector<uint8_t>(f + 6, f + 6 + length)});
    at += 10 + length;
  }
  return frames;
}

inline std::vector<uint16_t> KindsOf(const std::vector<SentFrame>& frames) {
  std::vector<uint16_t> kinds;
  for (const SentFrame& f : frames) kinds.push_back(f.kind);
  return kinds;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace bkm::testing
