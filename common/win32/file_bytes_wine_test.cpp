// The whole-file functions through the wide Windows file functions: names in
// any language, and a write that fails keeps the old file.
#include "common/file_bytes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bkm {
namespace {

class WideFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::filesystem::path(temp) / L"bkm 地図 ファイル";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder_);
  }
  std::set<std::wstring> Names() const {
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename().wstring());
    return names;
  }
  std::filesystem::path folder_;
};

TEST_F(WideFolder, AJapaneseNameIsWrittenReplacedAndRead) {
  const std::filesystem::path path = folder_ / L"砂漠の戦場.mpd";
  ASSERT_TRUE(WriteWholeFile(path, {1, 2, 3}));
  ASSERT_TRUE(WriteWholeFile(path, {4, 5}));
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(Names(), std::set<std::wstring>{L"砂漠の戦場.mpd"});
}

TEST_F(WideFolder, AWriteThatCannotReplaceTheFileKeepsItAndLeavesNothing) {
  const std::filesystem::path locked = folder_ / L"開いたまま.mpd", readOnly = folder_ / L"読み取り専用.mpd";
  ASSERT_TRUE(WriteWholeFile(locked, {1, 2, 3}));
  ASSERT_TRUE(WriteWholeFile(readOnly, {1, 2, 3}));
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    // Another program holds the file open without sharing.
    HANDLE held = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteWholeFile(locked, std::vector<uint8_t>(5000, 9)));
    CloseHandle(held);
  }
  EXPECT_FALSE(WriteWholeFile(readOnly, std::vector<uint8_t>(5000, 9)));
  for (const auto& path : {locked, readOnly}) {
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3})) << path.filename().string();
  }
  EXPECT_EQ(Names(), (std::set<std::wstring>{L"開いたまま.mpd", L"読み取り専用.mpd"}));
}

}  // namespace
}  // namespace bkm
