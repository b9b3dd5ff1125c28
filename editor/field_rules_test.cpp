// How the dialogs read numbers from their fields, and the map path on the
// command line.
#include "editor/field_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/command_line.h"

namespace bkm::editor {
namespace {

TEST(FieldRulesTest, ReadsWholeDecimalNumbersOnly) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"500", 500},          {"  10000 ", 10000},    {"-5", -5},     {"+7", 7},   {"\t0\t", 0},
      {"", std::nullopt},    {"   ", std::nullopt},  {"-", std::nullopt}, {"12abc", std::nullopt},
      {"1 2", std::nullopt}, {"0x10", std::nullopt}, {"５００", std::nullopt},
      {"99999999999999999999999", INT64_MAX},        {"-99999999999999999999999", -INT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFieldInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(FieldRulesTest, RangesHoldTheirEnds) {
  EXPECT_TRUE(kMapSizeRange.Holds(500));
  EXPECT_TRUE(kMapSizeRange.Holds(10000));
  EXPECT_FALSE(kMapSizeRange.Holds(499));
  EXPECT_FALSE(kMapSizeRange.Holds(10001));
  EXPECT_FALSE(kHitPointRange.Holds(0));
  EXPECT_FALSE(kHitPointRange.Holds(256));
  EXPECT_TRUE(kPictureNumberRange.Holds(32767));
  EXPECT_FALSE(kPictureNumberRange.Holds(32768));
  EXPECT_FALSE(kMapSizeRange.Holds(int64_t{1} << 32 | 500)) << "no 32-bit truncation";
}

TEST(CommandLineTest, TheMapPathIsWhatFollowsTheProgramWithoutQuotes) {
  struct Case {
    const wchar_t* line;
    const wchar_t* path;
  } cases[] = {
      {LR"("C:\Program Files\BKMME.exe" "my maps\test map.mpd")", LR"(my maps\test map.mpd)"},
      {LR"(BKMME.exe   beta.mpd  )", L"beta.mpd"},
      {LR"(BKMME.exe)", L""},
      {LR"("BKMME.exe")", L""},
      {LR"(BKMME.exe "" )", L""},
      {LR"(BKMME.exe C:\maps\a"b".mpd)", LR"(C:\maps\a b .mpd)"},
      {LR"("unclosed name)", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapPathFromArguments(ArgumentsAfterProgram(c.line)), c.path) << c.line;
  }
}

}  // namespace
}  // namespace bkm::editor
