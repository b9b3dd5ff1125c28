// The whole data set of the game as a list of files, made in memory so that it
// can be written, compared between runs and checked by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bkm::datagen {

struct DataFile {
  std::string path;  // relative, with '/' between folders
  std::vector<uint8_t> bytes;
  std::string note;  // what it is, for the catalogue: "64 x 64 brick wall"
};

struct DataSetOptions {
  std::string map_sources;  // folder of the readable map sources (*.json)
};

// Every file in a fixed order. Fails (returns false, with a message in
// `error`) only when a map source cannot be read or converted.
bool GenerateDataSet(const DataSetOptions& options, std::vector<DataFile>& files, std::string& error);

// Writes the files below `root`, creating folders as needed, and removes any
// other file from its PIC, MASK and SE folders.
bool WriteDataSet(const std::string& root, const std::vector<DataFile>& files, std::string& error);

}  // namespace bkm::datagen
