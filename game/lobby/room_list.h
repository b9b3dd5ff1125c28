// The lobby dialog's room list as the game keeps it: the entries the lobby
// sent, in order of arrival; the six column texts of a room's line; the text
// comparison the column sort uses; the counter line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/net/catalog.h"

namespace bkm {

class LobbyRoomList {
 public:
  // A lobby cannot make the game hold more rooms than this: entries past it
  // are dropped until the next list.
  static constexpr size_t kMaxRooms = 4096;

  void Clear() { rooms_.clear(); }
  // False (and nothing kept) once the list is full.
  bool Append(const LobbyRoomEntry& entry);
  // The first room with this id, or null.
  const LobbyRoomEntry* Find(uint16_t roomId) const;
  size_t size() const { return rooms_.size(); }

 private:
  std::vector<LobbyRoomEntry> rooms_;
};

// Columns of the room list: name, creator, reservations, players, state, key.
constexpr size_t kRoomColumns = 6;
enum RoomColumn : int { kColumnName, kColumnCreator, kColumnReservations, kColumnPlayers, kColumnState, kColumnKey };
using RoomLineTexts = std::array<std::string, kRoomColumns>;
// Shift-JIS texts of the room's line.
RoomLineTexts LineTexts(const LobbyRoomEntry& entry);

// Byte by byte as unsigned values, each text taken to at most 1,024 bytes; a
// prefix comes first. Negative, 0 or positive.
int CompareLineTexts(std::string_view a, std::string_view b);

// The column the list was last sorted by and the direction.
struct RoomListSort {
  int column = kColumnName;
  bool ascending = true;
  // A click on a column's header: the same column turns the direction, another
  // one sorts ascending by it.
  void Click(int clicked);
  // The comparison of two lines' texts in the sort column, in its direction.
  int Compare(std::string_view a, std::string_view b) const;
};

// The counter line of CK_LOBBY_COUNTERS.
std::string CounterLine(const LobbyCounters& counters);

// The room information box for a room: its comment under a heading.
std::string RoomInformation(const LobbyRoomEntry& entry);

}  // namespace bkm
