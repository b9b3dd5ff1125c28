// The shell's Windows side under the real private-profile, data-protection,
// file and version functions.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/version_info.h"
#include "game/base/win32/error_reporting.h"
#include "game/base/win32/profile_settings.h"

namespace bkm {
namespace {

std::string TempFolder(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string dir = std::string(base) + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ProfileSettings, RoundTripThroughTheRealFileWithProtectedPasswords) {
  const std::string path = TempFolder("bkm_settings") + "\\Brakmor.ini";
  DeleteFileA(path.c_str());
  ProfileSettingsStore store(path);
  DataProtection protection;
  Settings s{};
  LoadSettings(store, protection, "lobby.local", s);
  EXPECT_STREQ(s.playerName, "NO NAME");
  EXPECT_STREQ(s.map, "beta.mpd");
  std::strcpy(s.room.password, "hunter2");
  std::strcpy(s.room.mngPassword, "管理者");
  std::strcpy(s.room.comment, "一行目\r\n二行目");
  s.appInit = 1;
  SaveSettings(store, protection, s);

  const std::string file = ReadFile(path);
  EXPECT_EQ(file.find("hunter2"), std::string::npos) << "a password is in the clear";
  EXPECT_EQ(file.find("LobbyHost"), std::string::npos);
  EXPECT_NE(file.find("Password=dpapi:"), std::string::npos);
  EXPECT_NE(file.find("AppInit=1"), std::string::npos);
  EXPECT_NE(file.find("[KEYBOARD]"), std::string::npos);

  Settings again{};
  LoadSettings(store, protection, "lobby.local", again);
  EXPECT_STREQ(again.room.password, "hunter2");
  EXPECT_STREQ(again.room.mngPassword, "管理者");
  EXPECT_STREQ(again.room.comment, "一行目\r\n二行目");
  EXPECT_EQ(again.appInit, 1);

  // A damaged blob (or another user's) cannot be undone: no password, and
  // never the protected text in its place.
  std::string damaged = file;
  const size_t blob = damaged.find("\nPassword=dpapi:");
  ASSERT_NE(blob, std::string::npos);
  char& digit = damaged[blob + 40];
  digit = digit == '0' ? '1' : '0';
  std::ofstream(path, std::ios::binary) << damaged;
  Settings third{};
  LoadSettings(store, protection, "lobby.local", third);
  EXPECT_STREQ(third.room.password, "");
  EXPECT_STREQ(third.room.mngPassword, "管理者");
}

TEST(ProfileSettings, RealProfileIntegersAndOldPlainPasswords) {
  const std::string path = TempFolder("bkm_settings2") + "\\Brakmor.ini";
  std::ofstream(path, std::ios::binary) << "[SETTING]\r\nSpeed=300\r\nHP=abc\r\nNOA=12abc\r\nMaxIn=-5\r\n"
                                           "Password=plain old\r\nRmMngPassword=dpapi:zz\r\nLobbyHost=lobby.example\r\n"
                                           "PlayerName=" + std::string(50, 'x') + "\r\n";
  ProfileSettingsStore store(path);
  DataProtection protection;
  Settings s{};
  LoadSettings(store, protection, "fallback", s);
  EXPECT_EQ(int(s.game.speed), 20);  // 300 keeps 44, clamped to 20
  EXPECT_EQ(int(s.game.hp), 1);      // not a number reads 0
  EXPECT_EQ(int(s.game.noa), 10);
  EXPECT_EQ(int(s.room.maxIn), 20);  // -5 is 65531 in 16 bits
  EXPECT_STREQ(s.room.password, "plain old");
  EXPECT_STREQ(s.room.mngPassword, "") << "a damaged protected value is no password";
  EXPECT_STREQ(s.lobbyHost, "lobby.example");
  EXPECT_EQ(std::string(s.playerName), std::string(32, 'x'));
}

TEST(ErrorLogFile, AppendsLinesWithTheCallersErrorCodes) {
  const std::string dir = TempFolder("bkm_log");
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  DeleteFileA("bkm_error.log");
  FileErrorLog log;
  // Windows keeps one last-error code per thread for both readers.
  WSASetLastError(10061);
  log.LogError("[CK_DIV]フレーム番号不一致");
  WSASetLastError(0);
  SetLastError(0);
  log.LogError("second");
  const std::string text = ReadFile(dir + "\\bkm_error.log");
  const std::string first = "[CK_DIV]フレーム番号不一致[WINAPIERR:0000274d, WINSOCKERR:0000274d]\r\n";
  ASSERT_GE(text.size(), 42u);
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text[5], '/');
  EXPECT_EQ(text.substr(21, first.size()), first);
  EXPECT_NE(text.find("]second[WINAPIERR:00000000, WINSOCKERR:00000000]\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\n"), 21 + first.size() - 2);
}

TEST(ErrorLogFile, EntryIsDroppedWhileAnotherHolderHasTheFile) {
  const std::string dir = TempFolder("bkm_log2");
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  DeleteFileA("bkm_error.log");
  FileErrorLog log;
  log.LogError("kept");
  HANDLE holder = CreateFileA("bkm_error.log", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  log.LogError("lost");
  CloseHandle(holder);
  const std::string text = ReadFile(dir + "\\bkm_error.log");
  EXPECT_NE(text.find("kept"), std::string::npos);
  EXPECT_EQ(text.find("lost"), std::string::npos);
}

TEST(ErrorLogFile, PastItsBoundTheOlderHalfGoes) {
  const std::string dir = TempFolder("bkm_log3");
  ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
  DeleteFileA("bkm_error.log");
  FileErrorLog log;
  std::string line(99, 'o');
  line += "\n";
  {
    std::ofstream old("bkm_error.log", std::ios::binary);
    for (size_t i = 0; i <= kMaxLogBytes / line.size(); ++i) old << line;
  }
  log.LogError("newest");
  const std::string text = ReadFile(dir + "\\bkm_error.log");
  EXPECT_LE(text.size(), kMaxLogBytes / 2 + 200);
  EXPECT_GE(text.size(), kMaxLogBytes / 2 - 200);
  EXPECT_EQ(text.substr(0, line.size()), line) << "whole lines only";
  EXPECT_NE(text.find("]newest[WINAPIERR:"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(GetFileAttributesA("bkm_error.log.new"), INVALID_FILE_ATTRIBUTES);
  log.LogError("then appended");
  EXPECT_NE(ReadFile(dir + "\\bkm_error.log").find("then appended"), std::string::npos);
}

TEST(VersionInfo, ReadsTheProgramsOwnResource) {
  char name[256] = "", version[256] = "", legal[256] = "";
  ReadVersionInfo(name, version, legal);
  EXPECT_STREQ(name, "Brakmor");
  EXPECT_STREQ(version, "Version 1.21B");
  EXPECT_NE(std::string(legal), "");
  char only_version[256] = "unchanged";
  ReadVersionInfo(nullptr, only_version, nullptr);
  EXPECT_STREQ(only_version, "Version 1.21B");
}

}  // namespace
}  // namespace bkm
