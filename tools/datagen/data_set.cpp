#include "tools/datagen/data_set.h"

#include <filesystem>

#include "common/file_bytes.h"
#include "tools/datagen/image_files.h"
#include "tools/datagen/title_art.h"

namespace bkm::datagen {

namespace {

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
