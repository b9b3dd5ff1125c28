// Frames as bytes, built independently of the sender, for tests.
#pragma once

#include <cstdint>
#include <vector>

namespace bkm::testing {

inline std::vector<uint8_t> FrameBytes(uint16_t playerId, uint16_t kind,
                                       const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f = {static_cast<uint8_t>(playerId), static_cast<uint8_t>(playerId >> 8),
                            static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8),
                            static_cast<uint8_t>(body.size()),
                            static_cast<uint8_t>(body.size() >> 8)};
  f.insert(f.end(), body.begin(), body.end());
  uint32_t sum = 0;
  for (uint8_t b : f) sum += b;
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  return f;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace bkm::testing
