// The map record and the .mpd file format shared by the game and the editor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace bkm {

enum class ObjectKind : uint8_t {
  kObstacle = 0,
  kDestructible = 1,
  kHollow = 2,
  kTerrain = 3,
  kBackground = 4,
  kTeamArea = 5,
  kTeamBase = 6,
};

constexpr uint16_t kPictureNumberMask = 0x7FFF;
constexpr uint16_t kTileFlag = 0x8000;
constexpr uint8_t kNoTeam = 255;

#pragma pack(push, 1)
struct MapObject {
  uint8_t kind;
  uint8_t hp;
  uint16_t picture;  // bits 0-14 picture number, bit 15 tile flag
  uint8_t front;
  uint8_t team;
  int32_t left;
  int32_t top;
  int32_t right;   // exclusive
  int32_t bottom;  // exclusive

  uint16_t PictureNumber() const { return picture & kPictureNumberMask; }
  bool Tiled() const { return (picture & kTileFlag) != 0; }
};
#pragma pack(pop)
static_assert(sizeof(MapObject) == 22);

constexpr size_t kMapNameBytes = 11;
constexpr size_t kMapHeadBytes = 23;
constexpr size_t kMapTailBytes = 4;
// The most objects a map file may hold: a thousand times the largest map
// made by hand, and still a few megabytes in memory. A larger file is
// refused before anything is read from it.
constexpr uint32_t kMaxMapObjects = uint32_t{1} << 20;
constexpr uint64_t kMaxMapFileBytes = kMapHeadBytes + uint64_t{kMaxMapObjects} * 22 + kMapTailBytes;

struct MapData {
  char name[kMapNameBytes] = {};
  int32_t width = 0;
  int32_t height = 0;
  std::vector<MapObject> objects;

  // The name as shown: the bytes up to the terminator, or all 11 when the file
  // held none.
  std::string Name() const;
  void SetName(const char* text);
};

// The built-in empty map used when no map file can be loaded.
MapData EmptyMap();

// Checks `bytes` as a whole map file and only then replaces `out`; a failed
// parse leaves `out` as it was.
bool ParseMapFile(std::span<const uint8_t> bytes, MapData& out);
std::vector<uint8_t> SerializeMapFile(const MapData& map);

// 1 on success, 0 on failure, as the loaders of the game report. Saving
// replaces the file only once the whole map is written (WriteWholeFile): a
// failed save leaves the old file as it was.
int LoadMapFile(const std::filesystem::path& path, MapData& out);
int SaveMapFile(const std::filesystem::path& path, const MapData& map);

}  // namespace bkm
