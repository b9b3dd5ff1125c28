#include "common/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>

namespace bkm {
namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("bkm_file_bytes_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

// Writes beyond `limit` bytes fail at once, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(WholeFile, AWriteReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path path = folder_ / "マップ.mpd";
  ASSERT_TRUE(WriteWholeFile(path, {1, 2, 3}));
  ::chmod(path.c_str(), 0640);
  const std::vector<uint8_t> longer(5000, 7);
  ASSERT_TRUE(WriteWholeFile(path, longer));
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, longer);
  EXPECT_EQ(Names(), std::set<std::string>{"マップ.mpd"});
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640)) << "the old file's permissions stay";
}

TEST_F(WholeFile, AFailedWriteKeepsTheOldFileByteForByte) {
  const fs::path path = folder_ / "map.mpd";
  const std::vector<uint8_t> old(27, 0x41);
  ASSERT_TRUE(WriteWholeFile(path, old));
  {
    const FileSizeLimit full(1000);
    EXPECT_FALSE(WriteWholeFile(path, std::vector<uint8_t>(4000, 0x42))) << "the disk fills midway";
  }
  fs::create_directory(folder_ / "a folder.mpd");
  EXPECT_FALSE(WriteWholeFile(folder_ / "a folder.mpd", old)) << "a folder is not replaced";
  EXPECT_FALSE(WriteWholeFile(folder_ / "no such folder" / "map.mpd", old));
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, old);
  EXPECT_EQ(Names(), (std::set<std::string>{"a folder.mpd", "map.mpd"})) << "no scratch file is left";
}

TEST_F(WholeFile, AScratchFileThatACrashLeftDoesNotBlockTheNextWrite) {
  const fs::path path = folder_ / "map.mpd";
  const unsigned long first = static_cast<unsigned long>(::getpid()) * kScratchAttempts;
  ASSERT_TRUE(WriteWholeFile(ScratchPathFor(path, first), {9}));
  ASSERT_TRUE(WriteWholeFile(path, {1, 2}));
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(Names().size(), 2u) << "the crashed writer's file stays, the new one took its name";
}

}  // namespace
}  // namespace bkm
