#include "tools/mpdtool/map_check.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"

namespace bkm::maptools {

namespace {

constexpr int32_t kMinMapSide = 500;
constexpr int32_t kMaxMapSide = 10000;
constexpr int32_t kTankSize = 30;
constexpr uint8_t kLastKind = static_cast<uint8_t>(ObjectKind::kTeamBase);

std::string Rect(const MapObject& o) {
  return "(" + std::to_string(o.left) + ", " + std::to_string(o.top) + ")-(" + std::to_string(o.right) + ", " +
         std::to_string(o.bottom) + ")";
}

bool Overlap(const MapObject& a, const MapObject& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class Findings {
 public:
  void Error(std::string text) { list.push_back({Severity::kError, std::move(text)}); }
  void Warning(std::string text) { list.push_back({Severity::kWarning, std::move(text)}); }
  std::vector<Finding> list;
};

void CheckHead(const MapData& map, Findings& f) {
  if (std::memchr(map.name, 0, kMapNameBytes) == nullptr)
    f.Error("name: its 11 bytes hold no terminator (at most 10 characters fit)");
  else if (map.name[0] == 0)
    f.Warning("name is empty");
  for (auto [value, what] : {std::pair{map.width, "width"}, std::pair{map.height, "height"}})
    if (value < kMinMapSide || value > kMaxMapSide)
      f.Error(std::string(what) + " is " + std::to_string(value) + ", the editor keeps it between 500 and 10000");
}

void CheckObject(const MapData& map, size_t i, const MapObject& o, const CheckOptions& options, Findings& f) {
  const std::string at = "object " + std::to_string(i) + ": ";
  if (o.kind > kLastKind)
    f.Error(at + "kind " + std::to_string(o.kind) + " is not one of 0 to 6 (the game treats it as an obstacle)");
  if (o.hp == 0) f.Error(at + "hit points 0; the editor stores 1 to 255 (a destructible or base starts destroyed)");
  if (o.left >= o.right || o.top >= o.bottom)
    f.Error(at + "rectangle " + Rect(o) + " is empty (left must be below right, top below bottom)");
  else if (o.right <= 0 || o.bottom <= 0 || o.left >= map.width || o.top >= map.height)
    f.Warning(at + "rectangle " + Rect(o) + " lies wholly outside the map");
  if (o.front > 1) f.Warning(at + "front flag is " + std::to_string(o.front) + ", the editor writes 0 or 1");
  if (o.team != 0)
    f.Warning(at + "team is " + std::to_string(o.team) + ", the editor writes 0 (battle start sets it anyway)");
  if (options.picture_count >= 0 && o.PictureNumber() >= options.picture_count)
    f.Warning(at + "picture " + std::to_string(o.PictureNumber()) + " does not exist (only 0 to " +
              std::to_string(options.picture_count - 1) + "): it is drawn as a white box");
}

// Battle setup gives team t the area among the first t areas that overlaps a
// base among the first t bases; check every team count the map supports.
void CheckTeams(const MapData& map, Findings& f) {
  std::vector<size_t> bases, areas;
  for (size_t i = 0; i < map.objects.size(); ++i) {
    if (map.objects[i].kind == static_cast<uint8_t>(ObjectKind::kTeamBase)) bases.push_back(i);
    if (map.objects[i].kind == static_cast<uint8_t>(ObjectKind::kTeamArea)) areas.push_back(i);
  }
  if (bases.empty() && areas.empty()) return;
  if (bases.size() != areas.size())
    f.Warning(std::to_string(bases.size()) + " team bases and " + std::to_string(areas.size()) +
              " team areas: bases and areas are used only in battles of up to " +
              std::to_string(std::min(bases.size(), areas.size())) + " teams");
  for (size_t a : areas) {
    const MapObject& o = map.objects[a];
    if (o.right - o.left < kTankSize || o.bottom - o.top < kTankSize)
      f.Warning("object " + std::to_string(a) + ": team area " + Rect(o) + " is smaller than a tank (30 x 30)");
  }
  const size_t most = std::min(bases.size(), areas.size());
  for (size_t teams = 1; teams <= most; ++teams) {
    std::vector<int> owner(teams, -1);
    for (size_t k = 0; k < teams; ++k) {
      for (size_t b = 0; b < teams && owner[k] < 0; ++b)
        if (Overlap(map.objects[areas[k]], map.objects[bases[b]])) owner[k] = static_cast<int>(b);
      if (owner[k] < 0) {
        f.Warning("in a battle of " + std::to_string(teams) + " teams, team area " + std::to_string(k) + " (object " +
                  std::to_string(areas[k]) + ") overlaps none of the first " + std::to_string(teams) +
                  " team bases: it is no team's start area");
        return;
      }
      for (size_t j = 0; j < k; ++j)
        if (owner[j] == owner[k]) {
          f.Warning("in a battle of " + std::to_string(teams) + " teams, team areas " + std::to_string(j) + " and " +
                    std::to_string(k) + " both overlap team base " + std::to_string(owner[k]) + " (object " +
                    std::to_string(bases[owner[k]]) + ") first: one team gets two areas, another none");
          return;
        }
    }
  }
}

}  // namespace

std::vector<Finding> CheckMapFileBytes(std::span<const uint8_t> file) {
  const size_t fixed = kMapHeadBytes + kMapTailBytes, size = file.size();
  Findings f;
  if (size < fixed) {
    f.Error("the file is " + std::to_string(size) + " bytes; a map file has at least 27");
  } else if ((size - fixed) % sizeof(MapObject) != 0) {
    f.Error("the file is " + std::to_string(size) + " bytes, which is not 27 + 22 x N: " + std::to_string(size - fixed) +
            " bytes of objects is not a whole number of 22-byte records");
  } else {
    ByteReader head(file.data() + kMapHeadBytes - 4, 4), tail(file.data() + size - 4, 4);
    uint32_t count = 0, check = 0;
    head.U32(count);
    tail.U32(check);
    const size_t held = (size - fixed) / sizeof(MapObject);
    if (count != held)
      f.Error("the object count says " + std::to_string(count) + " but the file holds " + std::to_string(held) +
              " object records");
    else if (check != 0)
      f.Error("the check word (the last 4 bytes) is " + std::to_string(check) + ", it must be 0");
  }
  return f.list;
}

std::vector<Finding> CheckMap(const MapData& map, const CheckOptions& options) {
  Findings f;
  CheckHead(map, f);
  for (size_t i = 0; i < map.objects.size(); ++i) CheckObject(map, i, map.objects[i], options, f);
  CheckTeams(map, f);
  return f.list;
}

bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == Severity::kError; });
}

}  // namespace bkm::maptools
