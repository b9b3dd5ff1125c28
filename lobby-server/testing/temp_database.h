// A database file of the tests' own, gone from any earlier run, with its
// write-ahead files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace bkm::lobby::testing {

inline std::string TempDatabase(const char* name) {
  const std::string path = ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  return path;
}

}  // namespace bkm::lobby::testing
