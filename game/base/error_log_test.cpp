#include "game/base/error_log.h"

#include <gtest/gtest.h>

namespace bkm {
namespace {

TEST(ErrorLogLine, StampIsLocalTimeZeroPaddedAndCodesAreEightHexDigits) {
  EXPECT_EQ(FormatLogLine({2008, 5, 9, 7, 5, 3}, "[CK_DIV]x", 0, 10061),
            "[2008/05/09 07:05:03][CK_DIV]x[WINAPIERR:00000000, WINSOCKERR:0000274d]\r\n");
}

TEST(ErrorLogLine, LongTextIsCutTo1023Characters) {
  std::string text(2000, 'e');
  std::string line = FormatLogLine({2026, 12, 18, 23, 59, 59}, text.c_str(), 1, 2);
  EXPECT_EQ(line.size(), 1023u);
  EXPECT_EQ(line.substr(0, 22), "[2026/12/18 23:59:59]e");
}

TEST(ErrorLogBound, TheNewerHalfKeepsOnlyWholeLines) {
  EXPECT_EQ(WholeLinesOf("ine]\r\n[2]b\r\n[3]c\r\n"), "[2]b\r\n[3]c\r\n");
  EXPECT_EQ(WholeLinesOf("\n[2]b\r\n"), "[2]b\r\n") << "cut right after a line end";
  EXPECT_EQ(WholeLinesOf("no line end at all"), "");
  EXPECT_EQ(WholeLinesOf(""), "");
}

}  // namespace
}  // namespace bkm
