#include "game/session/results.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Row = std::vector<std::string>;

Player Named(uint16_t id, const char* name, uint8_t rank) {
  Player p = testing::Tank(id, static_cast<uint8_t>(id), 0, 0);
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.rank = rank;
  return p;
}

// The stored numbers of the table's rows in the order the list view's sort
// leaves them.
std::vector<size_t> Sorted(const ResultTable& table, const ListSortState& state) {
  std::vector<size_t> order(table.rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareListItems(table, a, b, state) < 0; });
  return order;
}

TEST(ResultRows, RanksAndNamesInPlayerListOrder) {
  const PlayerList players = {Named(0, "host", 2), Named(1, "ゲスト", 1), Named(2, "%s%n%d", kNoRank)};
  const ResultTable ranking = RankingRows(players);
  EXPECT_THAT(ranking.rows, ElementsAre(Row{"2", "host"}, Row{"1", "ゲスト"}, Row{"255", "%s%n%d"}));
}

TEST(ResultRows, EveryHitWithItsSerialVictimAndFinish) {
  namespace dt = damage_target;
  const PlayerList players = {Named(0, "host", 1), Named(3, "guest", 2)};
  const std::vector<DamageRecord> log = {
      {0, dt::kTank, 3, 2},                         // host hits guest
      {3, dt::kDestructible | dt::kDestroyed, 17, 5}, // guest breaks an obstacle
      {0, dt::kTeamBase | dt::kDestroyed, 4, 30}, // host destroys team 4's base
      {9, dt::kTank | dt::kDestroyed, 3, 1}, // a shell of a player who left
      {3, dt::kTank, 7, 1}, // a victim who left
      {3, dt::kTank, 0x10000, 1}, // an id no player can have
      {0, 77, 1, 1},                            // a kind this game does not know
      {0, dt::kTeamBase, 4294967295u, 1},       // the largest number a host can send
  };
  const ResultTable damage = DamageRows(log, players);
  EXPECT_THAT(damage.rows, ElementsAre(Row{"0001", "host", "guest", "2", ""},
                                       Row{"0002", "guest", "Object", "5", "○"},
                                       Row{"0003", "host", "拠点(4)", "30", "○"},
                                       Row{"0004", "", "guest", "1", "○"},
                                       Row{"0005", "guest", "", "1", ""},
                                       Row{"0006", "guest", "", "1", ""},
                                       Row{"0007", "host", "", "1", ""},
                                       Row{"0008", "host", "拠点(4294967295)", "1", ""}));
  EXPECT_THAT(DamageRows({}, players).rows, IsEmpty());
}

TEST(ResultSort, BytesDecideSoNumbersSortAsText) {
  struct Case {
    std::string a, b;
    int order;
  } cases[] = {
      {"10", "2", -1}, {"2", "255", -1}, {"255", "3", -1}, {"1", "1", 0}, {"", "0", -1},
      {"ab", "abc", -1}, {"abc", "ab", 1},
      {"\x7F", "\x80", -1},            // unsigned: a lead byte sorts after ASCII
      {"\x82\xA0", "\x82\x9F", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareTexts(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(ResultSort, ColumnClicksFlipTheDirectionOrChooseTheColumn) {
  // Team A (two players) fell first: rank 2; ranks 3 and 10 come from a
  // larger battle, so the text order shows.
  const PlayerList players = {Named(0, "carol", 2), Named(1, "alice", 1), Named(2, "bob", 10),
                              Named(3, "dave", 3), Named(4, "erin", 2)};
  const ResultTable ranking = RankingRows(players);
  ListSortState state;  // as the window starts: rank ascending
  EXPECT_THAT(Sorted(ranking, state), ElementsAre(1, 2, 0, 4, 3));  // "1" "10" "2" "2" "3"

  OnColumnClick(state, ranking_column::kRank);
  EXPECT_TRUE(state.descending);
  EXPECT_THAT(Sorted(ranking, state), ElementsAre(3, 0, 4, 2, 1));  // 3 before 2 before 10
  OnColumnClick(state, ranking_column::kRank);
  EXPECT_FALSE(state.descending);

  OnColumnClick(state, ranking_column::kName);
  EXPECT_EQ(state.column, ranking_column::kName);
  EXPECT_FALSE(state.descending);
  EXPECT_THAT(Sorted(ranking, state), ElementsAre(1, 2, 0, 3, 4));
  OnColumnClick(state, ranking_column::kName);
  EXPECT_THAT(Sorted(ranking, state), ElementsAre(4, 3, 0, 2, 1));
  // A new column always starts ascending.
  OnColumnClick(state, ranking_column::kRank);
  EXPECT_FALSE(state.descending);
}

TEST(ResultSort, FourDigitSerialsSortInNumberOrderAndStrayNumbersAreEmpty) {
  std::vector<DamageRecord> log(12, DamageRecord{0, damage_target::kTank, 0, 1});
  const ResultTable damage = DamageRows(log, {Named(0, "host", 1)});
  ListSortState state{damage_column::kSerial, true};
  const std::vector<size_t> order = Sorted(damage, state);
  EXPECT_EQ(order.front(), 11u);
  EXPECT_EQ(order.back(), 0u);
  // A stored number or column the table lacks reads as empty, first ascending.
  EXPECT_EQ(CompareListItems(damage, 99, 0, {damage_column::kSerial, false}), -1);
  EXPECT_EQ(CompareListItems(damage, 0, 1, {9, false}), 0);
  EXPECT_EQ(CompareListItems(damage, 0, 1, {-1, false}), 0);
}

}  // namespace
}  // namespace bkm
