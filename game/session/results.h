// What the game result window shows after a battle: the ranking of the
// players and every hit of the damage log as rows of texts, and the order in
// which a list of such rows sorts by one of its columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/player_list.h"
#include "game/world/records.h"

namespace bkm {

// The rows of one list, each a Shift-JIS text per column. A row's stored
// number is its position here; the list view keeps it with the row, so the
// rows keep their numbers however the view sorts them.
struct ResultTable {
  std::vector<std::vector<std::string>> rows;
};

namespace ranking_column {
constexpr int kRank = 0;  // "%d"; 255 is no rank
constexpr int kName = 1;
constexpr int kCount = 2;
}  // namespace ranking_column

namespace damage_column {
constexpr int kSerial = 0;    // "%04d" from 1
constexpr int kAttacker = 1;  // empty when the attacker left
constexpr int kVictim = 2;    // "Object", a player's name or "拠点(%d)"
constexpr int kDamage = 3;
constexpr int kFinish = 4;    // "○" when the hit destroyed its target
constexpr int kCount = 5;
}  // namespace damage_column

// One row per player, in player-list order.
ResultTable RankingRows(const PlayerList& players);
// One row per damage record, in log order; names are looked up by id.
ResultTable DamageRows(const std::vector<DamageRecord>& damageLog, const PlayerList& players);

// The column a list sorts by and its direction; the user's choice outlives
// each refill of the window.
struct ListSortState {
  int column = 0;
  bool descending = false;
};

// A click on a column's header: the sort column again flips the direction,
// another column becomes the sort column, ascending.
void OnColumnClick(ListSortState& state, int column);

// Byte by byte as unsigned bytes: the first differing byte decides, a prefix
// comes first. So numbers compare as text: "10" before "2", "255" between
// "2" and "3". -1, 0 or 1.
int CompareTexts(std::string_view a, std::string_view b);

// The sort callback of both lists over the rows they were filled from: rows
// by their stored numbers, compared by the state's column, inverted when
// descending. A number or column outside the table compares as an empty text.
int CompareListItems(const ResultTable& table, size_t row1, size_t row2, const ListSortState& state);

}  // namespace bkm
