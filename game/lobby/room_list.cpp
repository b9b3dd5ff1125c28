#include "game/lobby/room_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bkm {

namespace {

std::string FieldString(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

const char* StateText(uint32_t state) {
  switch (state) {
    case kLobbyBeforeBattle: return "開始前";
    case kLobbyInBattle: return "ゲーム中";
    case kLobbyResultScreen: return "結果画面";
    default: return "";
  }
}

constexpr size_t kMaxComparedBytes = 1024;

}  // namespace

bool LobbyRoomList::Append(const LobbyRoomEntry& entry) {
  if (rooms_.size() >= kMaxRooms) return false;
  rooms_.push_back(entry);
  return true;
}

const LobbyRoomEntry* LobbyRoomList::Find(uint16_t roomId) const {
  auto it = std::find_if(rooms_.begin(), rooms_.end(), [roomId](const LobbyRoomEntry& e) { return e.roomId == roomId; });
  return it == rooms_.end() ? nullptr : &*it;
}

RoomLineTexts LineTexts(const LobbyRoomEntry& e) {
  char reservations[16], players[32];
  std::snprintf(reservations, sizeof reservations, "%d", e.reservations);
  std::snprintf(players, sizeof players, "%d/%d", e.players, e.maxPlayers);
  return {FieldString(e.name, sizeof e.name), FieldString(e.creator, sizeof e.creator), reservations, players,
          StateText(e.state), e.hasPassword != 0 ? "○" : ""};
}

int CompareLineTexts(std::string_view a, std::string_view b) {
  a = a.substr(0, kMaxComparedBytes);
  b = b.substr(0, kMaxComparedBytes);
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void RoomListSort::Click(int clicked) {
  if (clicked == column) {
    ascending = !ascending;
  } else {
    column = clicked;
    ascending = true;
  }
}

int RoomListSort::Compare(std::string_view a, std::string_view b) const {
  const int order = CompareLineTexts(a, b);
  return ascending ? order : -order;
}

std::string CounterLine(const LobbyCounters& c) {
  char line[160];
  std::snprintf(line, sizeof line, "%u 部屋| 接続数 %u人| ロビー内 %u人| 本日 %u人| 月間 %u人| 年間 %u人", unsigned{c.rooms},
                unsigned{c.connections}, unsigned{c.lobbyPlayers}, unsigned{c.today}, unsigned{c.thisMonth},
                unsigned{c.thisYear});
  return line;
}

std::string RoomInformation(const LobbyRoomEntry& entry) {
  return "[COMMENT]\r\n" + FieldString(entry.comment, sizeof entry.comment);
}

}  // namespace bkm
