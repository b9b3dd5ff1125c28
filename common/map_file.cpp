#include "common/map_file.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/file_bytes.h"

namespace bkm {

std::string MapData::Name() const {
  const void* nul = std::memchr(name, 0, sizeof name);
  size_t n = nul ? static_cast<const char*>(nul) - name : sizeof name;
  return std::string(name, n);
}

void MapData::SetName(const char* text) {
  std::memset(name, 0, sizeof name);
  std::strncpy(name, text, sizeof name - 1);
}

MapData EmptyMap() {
  MapData map;
  map.SetName("init_map");
  map.width = 500;
  map.height = 500;
  return map;
}

bool ParseMapFile(std::span<const uint8_t> bytes, MapData& out) {
  const size_t size = bytes.size();
  const size_t fixed = kMapHeadBytes + kMapTailBytes;
  if (size < fixed || (size - fixed) % sizeof(MapObject) != 0) return false;
  const size_t count = (size - fixed) / sizeof(MapObject);

  ByteReader head(bytes.data(), kMapHeadBytes);
  MapData map;
  uint32_t announced = 0;
  head.Bytes(map.name, kMapNameBytes);
  head.I32(map.width);
  head.I32(map.height);
  head.U32(announced);
  if (announced != count) return false;

  ByteReader tail(bytes.data() + size - kMapTailBytes, kMapTailBytes);
  uint32_t check = 1;
  tail.U32(check);
  if (check != 0) return false;

  map.objects.resize(count);
  if (count > 0) std::memcpy(map.objects.data(), bytes.data() + kMapHeadBytes, count * sizeof(MapObject));
  out = std::move(map);
  return true;
}

std::vector<uint8_t> SerializeMapFile(const MapData& map) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kMapHeadBytes + map.objects.size() * sizeof(MapObject) + kMapTailBytes);
  ByteWriter w(bytes);
  w.Bytes(map.name, kMapNameBytes);
  w.I32(map.width);
  w.I32(map.height);
  w.U32(static_cast<uint32_t>(map.objects.size()));
  w.Bytes(map.objects.data(), map.objects.size() * sizeof(MapObject));
  w.U32(0);
  return bytes;
}

int LoadMapFile(const std::filesystem::path& path, MapData& out) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, kMaxMapFileBytes)) return 0;
  return ParseMapFile(bytes, out) ? 1 : 0;
}

int SaveMapFile(const std::filesystem::path& path, const MapData& map) {
  return WriteWholeFile(path, SerializeMapFile(map)) ? 1 : 0;
}

}  // namespace bkm
