#include "tools/datagen/data_set.h"

#include <filesystem>

#include "common/file_bytes.h"
#include "common/picture_rules.h"
#include "tools/datagen/image_files.h"
#include "tools/datagen/object_pictures.h"
#include "tools/datagen/sound_effects.h"
#include "tools/datagen/tank_pictures.h"
#include "tools/datagen/title_art.h"

namespace bkm::datagen {

namespace {

// "PIC\\3.bmp" as the game names it, with '/' for the file system.
std::string FilePath(std::string windows_path) {
  for (char& c : windows_path)
    if (c == '\\') c = '/';
  return windows_path;
}

void AddPicture(std::vector<DataFile>& files, PictureKind kind, int number, const Canvas& canvas) {
  PictureFiles f = EncodePictureAndMask(canvas);
  files.push_back({FilePath(PicturePath(kind, number)), std::move(f.picture)});
  files.push_back({FilePath(MaskPath(kind, number)), std::move(f.mask)});
}

void AddPictures(std::vector<DataFile>& files) {
  std::vector<NamedPicture> objects = MakeObjectPictures();
  for (size_t n = 0; n < objects.size(); ++n) AddPicture(files, PictureKind::kObject, static_cast<int>(n), objects[n].canvas);
  std::vector<TankType> tanks = MakeTankTypes();
  for (size_t n = 0; n < tanks.size(); ++n) {
    AddPicture(files, PictureKind::kTankBody, static_cast<int>(n), tanks[n].body);
    AddPicture(files, PictureKind::kTankBarrel, static_cast<int>(n), tanks[n].barrel);
  }
}

void AddSounds(std::vector<DataFile>& files) {
  std::vector<SoundEffect> effects = MakeSoundEffects();
  for (size_t n = 0; n < effects.size(); ++n)
    files.push_back({"SE/" + std::to_string(n) + ".wav", EncodeWav(effects[n].samples)});
}

void AddResources(std::vector<DataFile>& files) {
  files.push_back({"resources/title.bmp", EncodeBmp(MakeTitle())});
  files.push_back({"resources/bkm.ico", EncodeIcon(MakeGameIcon())});
  files.push_back({"resources/bkmme.ico", EncodeIcon(MakeEditorIcon())});
}

}  // namespace

bool GenerateDataSet(const DataSetOptions& options, std::vector<DataFile>& files, std::string& error) {
  (void)options;
  (void)error;
  files.clear();
  AddPictures(files);
  AddSounds(files);
  AddResources(files);
  return true;
}

bool WriteDataSet(const std::string& root, const std::vector<DataFile>& files, std::string& error) {
  namespace fs = std::filesystem;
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
