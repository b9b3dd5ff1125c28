#include "game/base/settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/base/testing/memory_settings_store.h"

namespace bkm {
namespace {

Settings Load(MemorySettingsStore& store) {
  ReversingProtector protector;
  Settings s{};
  LoadSettings(store, protector, "lobby.example", s);
  return s;
}

TEST(Settings, MissingFileGivesTheDefaults) {
  MemorySettingsStore store;
  Settings s = Load(store);
  EXPECT_EQ(s.appInit, 0);
  EXPECT_STREQ(s.map, "beta.mpd");
  EXPECT_STREQ(s.playerName, "NO NAME");
  EXPECT_EQ(int(s.game.speed), 7);
  EXPECT_EQ(int(s.game.rotate), 7);
  EXPECT_EQ(int(s.game.noa), 5);
  EXPECT_EQ(int(s.game.hp), 10);
  EXPECT_EQ(int(s.game.viewWidth), 480);
  EXPECT_EQ(int(s.game.viewHeight), 360);
  EXPECT_EQ(int(s.game.tankHalfSize), 15);
  EXPECT_EQ(int(s.room.comm), 40);
  EXPECT_EQ(s.interval, 33);
  EXPECT_STREQ(s.lobbyHost, "lobby.example");
  EXPECT_EQ(int(s.room.maxIn), 10);
  EXPECT_EQ(s.pad.atack, 1u);
  EXPECT_EQ(s.pad.rTurn, 32u);
  EXPECT_EQ(s.keys.forward, 87u);
  EXPECT_EQ(s.keys.atack, 13u);
  EXPECT_EQ(s.keys.shift, 17u);
  EXPECT_EQ(s.keys.rTurn, 39u);
}

TEST(Settings, IntegersKeepTheirWidthThenClamp) {
  struct Case {
    const char* key;
    const char* text;
    int expected;
    uint32_t (*field)(const Settings&);
  };
  auto speed = [](const Settings& s) -> uint32_t { return s.game.speed; };
  auto hp = [](const Settings& s) -> uint32_t { return s.game.hp; };
  auto noa = [](const Settings& s) -> uint32_t { return s.game.noa; };
  auto rotate = [](const Settings& s) -> uint32_t { return s.game.rotate; };
  auto maxIn = [](const Settings& s) -> uint32_t { return s.room.maxIn; };
  auto comm = [](const Settings& s) -> uint32_t { return s.room.comm; };
  const Case cases[] = {
      {"HP", "0", 1, hp},          {"HP", "150", 99, hp},     {"HP", "-5", 99, hp},  // -5 is 251 in 8 bits
      {"MaxIn", "1", 2, maxIn},    {"MaxIn", "50", 20, maxIn},
      {"Speed", "256", 5, speed},  {"Speed", "300", 20, speed},  // 300 keeps 44
      {"Speed", "abc", 5, speed},  {"Speed", "12abc", 12, speed}, {"Speed", " 9 ", 9, speed},
      {"NOA", "11", 10, noa},      {"Rotate", "91", 90, rotate},  {"Rotate", "", 7, rotate},
      {"Comm", "5", 5, comm},      {"Comm", "70000", 70000 & 0xFFFF, comm},  // not clamped here
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    store.values[{"SETTING", c.key}] = c.text;
    EXPECT_EQ(c.field(Load(store)), uint32_t(c.expected)) << c.key << "=" << c.text;
  }
}

TEST(Settings, OverlongTextsAreCutToTheirFields) {
  MemorySettingsStore store;
  store.values[{"SETTING", "PlayerName"}] = std::string(40, 'n');
  store.values[{"SETTING", "RoomName"}] = std::string(30, 'r');
  store.values[{"SETTING", "Map"}] = std::string(300, 'm');
  Settings s = Load(store);
  EXPECT_EQ(std::string(s.playerName), std::string(32, 'n'));
  EXPECT_EQ(std::string(s.room.name), std::string(20, 'r'));
  EXPECT_EQ(std::string(s.map).size(), 259u);
}

TEST(Settings, SaveWritesEveryKeyButLobbyHostInOrder) {
  MemorySettingsStore store;
  Settings s = Load(store);
  ReversingProtector protector;
  SaveSettings(store, protector, s);
  const std::vector<std::string> expected = {
      "SETTING/AppInit", "SETTING/Map", "SETTING/PlayerName", "SETTING/HP", "SETTING/NOA",
      "SETTING/Speed", "SETTING/Rotate", "SETTING/Interval", "SETTING/Comm", "SETTING/Atack",
      "SETTING/Reload", "SETTING/ShotMode", "SETTING/Shift", "SETTING/RTurn", "SETTING/LTurn",
      "KEYBOARD/Forward", "KEYBOARD/Back", "KEYBOARD/Left", "KEYBOARD/Right", "KEYBOARD/Atack",
      "KEYBOARD/Reload", "KEYBOARD/ShotMode", "KEYBOARD/Shift", "KEYBOARD/LTurn", "KEYBOARD/RTurn",
      "SETTING/RoomName", "SETTING/MaxIn", "SETTING/Password", "SETTING/RmMngPassword", "SETTING/Comment"};
  EXPECT_EQ(store.writeOrder, expected);
  EXPECT_EQ((store.values[{"SETTING", "PlayerName"}]), "NO NAME");
  EXPECT_EQ((store.values[{"KEYBOARD", "Atack"}]), "13");
}

TEST(Settings, PasswordsAreStoredProtectedAndOldPlainValuesStillLoad) {
  MemorySettingsStore store;
  store.values[{"SETTING", "Password"}] = "open sesame";    // an older file, as typed
  store.values[{"SETTING", "RmMngPassword"}] = "P:nimda";  // protected form of "admin"
  Settings s = Load(store);
  EXPECT_STREQ(s.room.password, "open sesame");
  EXPECT_STREQ(s.room.mngPassword, "admin");

  ReversingProtector protector;
  SaveSettings(store, protector, s);
  EXPECT_EQ((store.values[{"SETTING", "Password"}]), "P:emases nepo");
  EXPECT_STREQ(Load(store).room.password, "open sesame");
}

// Another user's file or a damaged one: the value carries the protection but
// cannot be undone. The password is then empty, never the protected text.
TEST(Settings, APasswordThatCannotBeUndoneLoadsEmpty) {
  MemorySettingsStore store;
  store.values[{"SETTING", "Password"}] = "P:#not this user's";
  store.values[{"SETTING", "RmMngPassword"}] = "P:nimda";
  Settings s = Load(store);
  EXPECT_STREQ(s.room.password, "");
  EXPECT_STREQ(s.room.mngPassword, "admin");
  ReversingProtector protector;
  SaveSettings(store, protector, s);
  EXPECT_EQ((store.values[{"SETTING", "Password"}]), "P:");
}

TEST(Settings, CommentLineBreaksTravelAsBytesTwoAndThree) {
  MemorySettingsStore store;
  Settings s = Load(store);
  std::strcpy(s.room.comment, "first line\r\nsecond line");
  ReversingProtector protector;
  SaveSettings(store, protector, s);
  EXPECT_EQ((store.values[{"SETTING", "Comment"}]), "first line\x02\x03second line");
  EXPECT_STREQ(Load(store).room.comment, "first line\r\nsecond line");
}

TEST(Settings, DialogFieldsClampAndEmptyNamesBecomeNoName) {
  struct Case {
    const char* text;
    int lo, hi, expected;
  };
  const Case cases[] = {{"5", 10, 500, 10},   {"1000", 10, 500, 500}, {"", 10, 500, 10},
                        {"99", 2, 20, 20},    {"1", 2, 20, 2},        {"x", 1, 10, 1},
                        {"-7", 1, 99, 1},     {"120", 1, 90, 90},     {"99999999999999", 5, 20, 20}};
  for (const Case& c : cases) EXPECT_EQ(ClampedFieldValue(c.text, c.lo, c.hi), c.expected) << c.text;
  char name[33] = "";
  ReplaceEmptyName(name);
  EXPECT_STREQ(name, "NO NAME");
  char kept[33] = "tanker";
  ReplaceEmptyName(kept);
  EXPECT_STREQ(kept, "tanker");
}

}  // namespace
}  // namespace bkm
