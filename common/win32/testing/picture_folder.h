// A folder of picture files for a Wine-side test: its own "PIC" and "MASK",
// the current directory while it lives, removed with the files written.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/win32/testing/bitmaps.h"

namespace bkm::testing {

class PictureFolder {
 public:
  PictureFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "bkm_graphics_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(root_.c_str(), nullptr);
    CreateDirectoryA((root_ + "\\PIC").c_str(), nullptr);
    CreateDirectoryA((root_ + "\\MASK").c_str(), nullptr);
    GetCurrentDirectoryA(MAX_PATH, previous_);
    SetCurrentDirectoryA(root_.c_str());
  }
  ~PictureFolder() {
    SetCurrentDirectoryA(previous_);
    for (const std::string& f : files_) DeleteFileA((root_ + "\\" + f).c_str());
    RemoveDirectoryA((root_ + "\\PIC").c_str());
    RemoveDirectoryA((root_ + "\\MASK").c_str());
    RemoveDirectoryA(root_.c_str());
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  // A 24-bit bitmap file of one colour (4 x 2 unless told), its name
  // relative to the folder.
  void Write(const std::string& name, Rgb colour, int32_t width = 4, int32_t height = 2) {
    const Bitmap picture(width, height, [=](int32_t, int32_t) { return colour; });
    ASSERT_TRUE(SaveBitmapFile(picture.Handle(), name)) << name;
    files_.push_back(name);
  }

 private:
  std::string root_;
  char previous_[MAX_PATH];
  std::vector<std::string> files_;
};

}  // namespace bkm::testing
