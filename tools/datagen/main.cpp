// bkm-datagen: writes the game's pictures, masks, sound effects, maps, title
// picture and icons below a folder, the same bytes on every run.
//
//   bkm-datagen --out DIR [--maps SOURCE_DIR] [--list]
//
// --list also prints every file written with what it is (sizes, lengths).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datagen/data_set.h"

#ifndef BKM_MAP_SOURCES
#define BKM_MAP_SOURCES "maps"
#endif

int main(int argc, char** argv) {
  std::string out;
  bool list = false;
  bkm::datagen::DataSetOptions options{BKM_MAP_SOURCES};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (std::strcmp(argv[i], "--maps") == 0 && i + 1 < argc) {
      options.map_sources = argv[++i];
    } else {
      out.clear();
      break;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: bkm-datagen --out DIR [--maps SOURCE_DIR] [--list]\n");
    return 2;
  }
  std::vector<bkm::datagen::DataFile> files;
  std::string error;
  if (!bkm::datagen::GenerateDataSet(options, files, error) || !bkm::datagen::WriteDataSet(out, files, error)) {
    std::fprintf(stderr, "bkm-datagen: %s\n", error.c_str());
    return 1;
  }
  if (list)
    for (const bkm::datagen::DataFile& f : files) std::printf("%-22s %s\n", f.path.c_str(), f.note.c_str());
  std::printf("bkm-datagen: %zu files in %s\n", files.size(), out.c_str());
  return 0;
}
