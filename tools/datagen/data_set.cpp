#include "tools/datagen/data_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "common/file_bytes.h"
#include "common/map_file.h"
#include "common/picture_rules.h"
#include "tools/datagen/image_files.h"
#include "tools/datagen/object_pictures.h"
#include "tools/datagen/sound_effects.h"
#include "tools/datagen/synth.h"
#include "tools/datagen/tank_pictures.h"
#include "tools/datagen/title_art.h"
#include "tools/mpdtool/map_text.h"

namespace bkm::datagen {

namespace {

// "PIC\\3.bmp" as the game names it, with '/' for the file system.
std::string FilePath(std::string windows_path) {
  for (char& c : windows_path)
    if (c == '\\') c = '/';
  return windows_path;
}

std::string SizeNote(const Canvas& c, const std::string& name) {
  return std::to_string(c.Width()) + " x " + std::to_string(c.Height()) + "  " + name;
}

void AddPicture(std::vector<DataFile>& files, PictureKind kind, int number, const Canvas& canvas, const std::string& name) {
  PictureFiles f = EncodePictureAndMask(canvas);
  files.push_back({FilePath(PicturePath(kind, number)), std::move(f.picture), SizeNote(canvas, name)});
  files.push_back({FilePath(MaskPath(kind, number)), std::move(f.mask), SizeNote(canvas, "mask of " + name)});
}

void AddPictures(std::vector<DataFile>& files) {
  std::vector<NamedPicture> objects = MakeObjectPictures();
  for (size_t n = 0; n < objects.size(); ++n)
    AddPicture(files, PictureKind::kObject, static_cast<int>(n), objects[n].canvas, objects[n].name);
  std::vector<TankType> tanks = MakeTankTypes();
  for (size_t n = 0; n < tanks.size(); ++n) {
    AddPicture(files, PictureKind::kTankBody, static_cast<int>(n), tanks[n].body, tanks[n].name + " body");
    AddPicture(files, PictureKind::kTankBarrel, static_cast<int>(n), tanks[n].barrel, tanks[n].name + " turret and gun");
  }
}

void AddSounds(std::vector<DataFile>& files) {
  std::vector<SoundEffect> effects = MakeSoundEffects();
  for (size_t n = 0; n < effects.size(); ++n) {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.2f s", effects[n].samples.size() / static_cast<double>(kSampleRate));
    files.push_back({"SE/" + std::to_string(n) + ".wav", EncodeWav(effects[n].samples), std::string(seconds) + "  " + effects[n].name});
  }
}

void AddResources(std::vector<DataFile>& files) {
  Canvas title = MakeTitle();
  files.push_back({"resources/title.bmp", EncodeBmp(title), SizeNote(title, "title picture (bitmap 121)")});
  files.push_back({"resources/bkm.ico", EncodeIcon(MakeGameIcon()), "16, 32, 48  game icon (120)"});
  files.push_back({"resources/bkmme.ico", EncodeIcon(MakeEditorIcon()), "16, 32, 48  map editor icon (128)"});
}

// Every "NAME.json" in the sources becomes "NAME.mpd", in name order.
bool AddMaps(const std::string& sources, std::vector<DataFile>& files, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(sources, ec))
    if (e.path().extension() == ".json") paths.push_back(e.path());
  if (ec) {
    error = "cannot list the map sources in " + sources;
    return false;
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    std::vector<uint8_t> text;
    MapData map;
    if (!ReadWholeFile(path.string().c_str(), text)) {
      error = "cannot read " + path.string();
      return false;
    }
    if (!maptools::MapFromText(std::string(text.begin(), text.end()), map, error)) {
      error = path.string() + ": " + error;
      return false;
    }
    files.push_back({path.stem().string() + ".mpd", SerializeMapFile(map),
                     std::to_string(map.width) + " x " + std::to_string(map.height) + ", " +
                         std::to_string(map.objects.size()) + " objects  map \"" + map.Name() + "\""});
  }
  return true;
}

}  // namespace

bool GenerateDataSet(const DataSetOptions& options, std::vector<DataFile>& files, std::string& error) {
  files.clear();
  AddPictures(files);
  AddSounds(files);
  AddResources(files);
  return AddMaps(options.map_sources, files, error);
}

bool WriteDataSet(const std::string& root, const std::vector<DataFile>& files, std::string& error) {
  namespace fs = std::filesystem;
  // A picture or effect left from an earlier run would still be loaded (the
  // game loads runs of numbers), so the generated folders hold only this run's.
  std::set<fs::path> written;
  for (const DataFile& f : files) written.insert(fs::path(root) / f.path);
  for (const char* folder : {"PIC", "MASK", "SE"}) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / folder, ec))
      if (e.is_regular_file() && !written.count(e.path())) fs::remove(e.path(), ec);
  }
  for (const DataFile& f : files) {
    fs::path path = fs::path(root) / f.path;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec || !WriteWholeFile(path.string().c_str(), f.bytes)) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace bkm::datagen
