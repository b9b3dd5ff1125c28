// mpdtool: prints, checks and converts the game's map files.
//
//   mpdtool print MAP                  the head and every object as a table row
//   mpdtool check MAP [--pictures N]   which rules the map breaks, if any
//   mpdtool to-text MAP.mpd [OUT.json] the readable text form (stdout without OUT)
//   mpdtool to-mpd MAP.json OUT.mpd    a map file from its text form
//   mpdtool render MAP OUT.png [--pictures DIR] [--team-areas]
//                                      the map drawn as the game draws it, with
//                                      the pictures of DIR/PIC and DIR/MASK (the
//                                      current directory's without DIR); team
//                                      areas as the editor shows them on request
//
// MAP may be a map file or its text form (a name ending in ".json").
// Exit status: 0 done, 1 the map is broken or a file failed, 2 usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/map_file.h"
#include "tools/mpdtool/map_check.h"
#include "tools/mpdtool/map_render.h"
#include "tools/mpdtool/map_text.h"
#include "tools/mpdtool/png_file.h"

namespace bkm::maptools {
namespace {

bool IsText(const std::string& path) { return path.size() >= 5 && path.compare(path.size() - 5, 5, ".json") == 0; }

// Loads a map file or a text form; `findings` receives the loader's rule that
// a map file breaks.
bool LoadAny(const std::string& path, MapData& map, std::vector<Finding>& findings) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path.c_str(), bytes, IsText(path) ? kMaxWholeFileBytes : kMaxMapFileBytes)) {
    findings.push_back({Severity::kError, "cannot read " + path + " (missing, unreadable or too large)"});
    return false;
  }
  if (IsText(path)) {
    std::string error;
    if (MapFromText(std::string(bytes.begin(), bytes.end()), map, error)) return true;
    findings.push_back({Severity::kError, error});
    return false;
  }
  findings = CheckMapFileBytes(bytes);
  return findings.empty() && ParseMapFile(bytes, map);
}

void Report(const std::string& path, const std::vector<Finding>& findings) {
  for (const Finding& f : findings)
    std::fprintf(stderr, "%s: %s: %s\n", path.c_str(), f.severity == Severity::kError ? "error" : "warning", f.text.c_str());
}

std::string ShownName(const MapData& map) {
  auto utf8 = ShiftJisToUtf8(map.Name());
  return utf8 ? *utf8 : map.Name();
}

void Print(const MapData& map) {
  std::printf("name     %s\nsize     %d x %d\nobjects  %zu\n", ShownName(map).c_str(), map.width, map.height, map.objects.size());
  if (map.objects.empty()) return;
  std::printf("%5s  %-12s %3s %7s %4s %5s %4s %7s %7s %7s %7s\n", "#", "kind", "hp", "picture", "tile", "front", "team",
              "left", "top", "right", "bottom");
  for (size_t i = 0; i < map.objects.size(); ++i) {
    const MapObject& o = map.objects[i];
    std::string kind = KindName(o.kind).value_or(std::to_string(o.kind));
    std::printf("%5zu  %-12s %3d %7d %4s %5d %4d %7d %7d %7d %7d\n", i, kind.c_str(), o.hp, o.PictureNumber(),
                o.Tiled() ? "yes" : "no", o.front, o.team, o.left, o.top, o.right, o.bottom);
  }
}

bool WriteText(const std::string& path, const std::string& text) {
  if (path.empty()) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return WriteWholeFile(path.c_str(), std::vector<uint8_t>(text.begin(), text.end()));
}

int Usage() {
  std::fprintf(stderr,
               "usage: mpdtool print MAP\n"
               "       mpdtool check MAP [--pictures N]\n"
               "       mpdtool to-text MAP.mpd [OUT.json]\n"
               "       mpdtool to-mpd MAP.json OUT.mpd\n"
               "       mpdtool render MAP OUT.png [--pictures DIR] [--team-areas]\n");
  return 2;
}

int Render(const MapData& map, const std::string& out, const std::string& pictureFolder, bool teamAreas) {
  const std::vector<Picture> pictures = LoadObjectPictures(pictureFolder);
  RgbImage image;
  std::string error;
  if (!RenderMap(map, pictures, {teamAreas}, image, &error)) {
    std::fprintf(stderr, "cannot draw the map: %s\n", error.c_str());
    return 1;
  }
  if (!WriteWholeFile(out.c_str(), EncodePng(image))) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, %zu object pictures\n", out.c_str(), image.width, image.height, pictures.size());
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  const std::string& command = args[0];
  const std::string& path = args[1];
  CheckOptions options;
  std::string out, pictureFolder;
  bool teamAreas = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (command == "check" && args[i] == "--pictures" && i + 1 < args.size()) {
      char* end = nullptr;
      options.picture_count = static_cast<int>(std::strtol(args[++i].c_str(), &end, 10));
      if (*end != 0 || options.picture_count < 0) return Usage();
    } else if (command == "render" && args[i] == "--pictures" && i + 1 < args.size()) {
      pictureFolder = args[++i];
    } else if (command == "render" && args[i] == "--team-areas") {
      teamAreas = true;
    } else if ((command == "to-text" || command == "to-mpd" || command == "render") && out.empty()) {
      out = args[i];
    } else {
      return Usage();
    }
  }
  if (command != "print" && command != "check" && command != "to-text" && command != "to-mpd" && command != "render") {
    return Usage();
  }
  if ((command == "to-mpd" || command == "render") && out.empty()) return Usage();

  MapData map;
  std::vector<Finding> findings;
  if (!LoadAny(path, map, findings)) {
    Report(path, findings);
    return 1;
  }
  if (command == "print") {
    Print(map);
  } else if (command == "render") {
    return Render(map, out, pictureFolder, teamAreas);
  } else if (command == "check") {
    findings = CheckMap(map, options);
    Report(path, findings);
    if (HasErrors(findings)) return 1;
    std::printf("%s: %s\n", path.c_str(), findings.empty() ? "ok" : "ok, with warnings");
  } else if (command == "to-text") {
    if (!WriteText(out, MapToText(map))) {
      std::fprintf(stderr, "%s: cannot write\n", out.c_str());
      return 1;
    }
  } else if (SaveMapFile(out.c_str(), map) != 1) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace bkm::maptools

int main(int argc, char** argv) { return bkm::maptools::Run(std::vector<std::string>(argv + 1, argv + argc)); }
