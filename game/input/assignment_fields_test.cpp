#include "game/input/assignment_fields.h"

#include <gtest/gtest.h>

namespace bkm {
namespace {

TEST(AssignmentFields, GamepadFieldsShowTheHighestButtonOfTheirMask) {
  const PadButtons defaults{1, 2, 4, 8, 16, 32};
  int shown[6];
  for (size_t i = 0; i < kPadFields.size(); ++i) shown[i] = HighestBitNumber(defaults.*kPadFields[i].mask);
  // Fields 1032-1035 are fire, reload, shot mode, shift; 1036 right, 1037 left.
  EXPECT_EQ(shown[0], 0);
  EXPECT_EQ(shown[1], 1);
  EXPECT_EQ(shown[3], 3);
  EXPECT_EQ(shown[4], 5) << "1036 is the right barrel turn";
  EXPECT_EQ(shown[5], 4);
  EXPECT_EQ(HighestBitNumber(0), 0);
  EXPECT_EQ(HighestBitNumber(0x80000000u), 31);
  EXPECT_EQ(HighestBitNumber(8 | 1), 3);
}

TEST(AssignmentFields, FieldTextBecomesMasksAndKeyCodes) {
  struct Case {
    const char* text;
    uint32_t mask, key;
  };
  const Case cases[] = {
      {"3", 8, 3},          {"0", 1, 0},           {"31", 0x80000000u, 31},
      {"32", 1, 32},        {"33", 2, 33},         {" 87 ", 1u << (87 % 32), 87},
      {"", 1, 0},           {"abc", 1, 0},         {"12abc", 1, 0},
      {"-1", 1, 0},         {"99999999999", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadMaskFromField(c.text), c.mask) << '"' << c.text << '"';
    EXPECT_EQ(KeyCodeFromField(c.text), c.key) << '"' << c.text << '"';
  }
}

TEST(AssignmentFields, CaptureStepsTheFocusThroughTheGamepadFieldsAndWraps) {
  EXPECT_EQ(NextPadField(1032), 1033);
  EXPECT_EQ(NextPadField(1033), 1034);
  EXPECT_EQ(NextPadField(1036), 1037);
  EXPECT_EQ(NextPadField(1037), 1032);
  EXPECT_EQ(NextPadField(1038), 0) << "not a gamepad field";
  EXPECT_EQ(NextPadField(1), 0);
}

TEST(AssignmentFields, KeyboardFieldsCoverEveryAssignmentOnce) {
  KeyAssignments marked{};
  for (const KeyField& f : kKeyFields) ++(marked.*f.key);
  const uint32_t* all = &marked.forward;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(all[i], 1u) << "assignment " << i;
}

}  // namespace
}  // namespace bkm
