// The room's error log against a peer that sends one bad piece after another.
#include "game/net/throttled_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/net/testing/manual_clock.h"
#include "game/net/testing/recording_log.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;

TEST(ThrottledLog, AFewLinesASecondGoInAndTheRestIsCounted) {
  testing::RecordingLog file;
  testing::ManualClock clock;
  ThrottledLog log(file, clock);
  for (int i = 0; i < 10000; ++i) log.LogError("[CK_DIV]受信サイズエラー");
  EXPECT_EQ(file.lines.size(), ThrottledLog::kLinesPerSecond);
  clock.Advance(999);
  log.Flush();
  EXPECT_EQ(file.lines.size(), ThrottledLog::kLinesPerSecond) << "the second is not over";
  clock.Advance(1);
  log.Flush();
  ASSERT_EQ(file.lines.size(), ThrottledLog::kLinesPerSecond + 1);
  EXPECT_EQ(file.lines.back(), "[LOG]9995件の記録を省略しました");

  // The count took a line of the new second; the rest of it is the log's.
  file.lines.clear();
  for (int i = 0; i < 10; ++i) log.LogError("x");
  EXPECT_EQ(file.lines.size(), ThrottledLog::kLinesPerSecond - 1);
  clock.Advance(1000);
  log.LogError("y");
  EXPECT_THAT(std::vector<std::string>(file.lines.end() - 2, file.lines.end()),
              ElementsAre("[LOG]6件の記録を省略しました", "y"));
  clock.Advance(5000);
  log.Flush();
  EXPECT_EQ(file.lines.back(), "y") << "nothing was left out";
}

}  // namespace
}  // namespace bkm
