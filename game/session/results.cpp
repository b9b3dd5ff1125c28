#include "game/session/results.h"

#include <algorithm>
#include <cstdio>

namespace bkm {

namespace {

constexpr const char* kObjectVictim = "Object";
constexpr const char* kFinished = "○";

// Sized to what it holds: a team base's number from a peer may have ten digits.
std::string Number(const char* format, unsigned value) {
  const int length = std::snprintf(nullptr, 0, format, value);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value);
  return text;
}

// The name of the player with this id; empty for one who is not (or no
// longer) in the room.
std::string NameOf(const PlayerList& players, uint32_t id) {
  const Player* p = id <= 0xFFFF ? FindPlayer(players, static_cast<uint16_t>(id)) : nullptr;
  return p != nullptr ? std::string(PlayerName(*p)) : "";
}

std::string Victim(const DamageRecord& r, const PlayerList& players) {
  switch (r.targetKind & ~damage_target::kDestroyed) {
    case damage_target::kDestructible: return kObjectVictim;
    case damage_target::kTank: return NameOf(players, r.target);
    case damage_target::kTeamBase: return Number("拠点(%u)", r.target);
    default: return "";
  }
}

}  // namespace

ResultTable RankingRows(const PlayerList& players) {
  ResultTable t;
  for (const Player& p : players) t.rows.push_back({Number("%u", p.rank), std::string(PlayerName(p))});
  return t;
}

ResultTable DamageRows(const std::vector<DamageRecord>& damageLog, const PlayerList& players) {
  ResultTable t;
  for (size_t k = 0; k < damageLog.size(); ++k) {
    const DamageRecord& r = damageLog[k];
    t.rows.push_back({Number("%04u", static_cast<unsigned>(k + 1)), NameOf(players, r.attacker), Victim(r, players),
                      Number("%u", r.damage), (r.targetKind & damage_target::kDestroyed) ? kFinished : ""});
  }
  return t;
}

void OnColumnClick(ListSortState& state, int column) {
  if (column == state.column) {
    state.descending = !state.descending;
  } else {
    state.column = column;
    state.descending = false;
  }
}

int CompareTexts(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CompareListItems(const ResultTable& table, size_t row1, size_t row2, const ListSortState& state) {
  const auto text = [&](size_t row) -> std::string_view {
    if (row >= table.rows.size() || state.column < 0) return {};
    const std::vector<std::string>& cells = table.rows[row];
    const auto column = static_cast<size_t>(state.column);
    return column < cells.size() ? std::string_view(cells[column]) : std::string_view();
  };
  const int order = CompareTexts(text(row1), text(row2));
  return state.descending ? -order : order;
}

}  // namespace bkm
