// Frames as bytes, built independently of the sender, for tests.
#pragma once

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

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace bkm::testing
