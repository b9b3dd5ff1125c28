#include "lobby-server/sqlite_visitor_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace bkm::lobby {
namespace {

TEST(VisitorStoreTest, VisitsCountPerDayMonthAndYearAndPersist) {
  const std::string path = ::testing::TempDir() + "/visitors-" + std::to_string(getpid()) + ".sqlite";
  std::remove(path.c_str());
  {
    SqliteVisitorStore store(path);
    ASSERT_TRUE(store.Ok()) << store.Error();
    store.RecordVisit({2024, 12, 31}, 1);
    store.RecordVisit({2025, 1, 1}, 1);
    store.RecordVisit({2025, 1, 2}, 1);
    store.RecordVisit({2025, 1, 2}, 2);
    const VisitorCounts counts = store.RecordVisit({2025, 1, 2}, 1);
    EXPECT_EQ(counts.today, 2u) << "a visitor counts once a day, however often it comes";
    EXPECT_EQ(counts.thisMonth, 3u);
    EXPECT_EQ(counts.thisYear, 3u);
    EXPECT_TRUE(store.Health().writable);
    EXPECT_EQ(store.Health().errors, 0u);
  }
  SqliteVisitorStore reopened(path);
  const VisitorCounts last = reopened.Counts({2024, 12, 31});
  EXPECT_EQ(last.today, 1u);
  EXPECT_EQ(last.thisYear, 1u);
  EXPECT_EQ(reopened.Counts({2025, 2, 1}).thisMonth, 0u);
  EXPECT_EQ(reopened.Counts({2025, 2, 1}).thisYear, 3u);
  EXPECT_EQ(reopened.RecordVisit({2025, 2, 1}, 1).today, 1u) << "a new day counts everyone again";
  EXPECT_EQ(reopened.RecordVisit({2025, 2, 1}, 1).thisYear, 4u);
}

TEST(VisitorStoreTest, AnUnopenableDatabaseSaysWhy) {
  SqliteVisitorStore store("/nonexistent-folder/x/lobby.sqlite");
  EXPECT_FALSE(store.Ok());
  EXPECT_NE(store.Error(), "");
  EXPECT_EQ(store.RecordVisit({2025, 1, 1}, 1).today, 0u);
}

}  // namespace
}  // namespace bkm::lobby
