#include "game/lobby/room_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/shift_jis.h"

namespace bkm {
namespace {

TEST(RoomListTest, LineTextsShowEachColumn) {
  LobbyRoomEntry e;
  e.reservations = 2;
  e.players = 10;
  e.maxPlayers = 20;
  e.hasPassword = 1;
  std::strcpy(e.name, "room");
  std::strcpy(e.creator, "maker");
  const struct {
    uint32_t state;
    const char* text;
  } states[] = {{1, "開始前"}, {2, "ゲーム中"}, {3, "結果画面"}, {0, ""}, {4, ""}};
  for (const auto& s : states) {
    e.state = s.state;
    EXPECT_EQ(LineTexts(e), (RoomLineTexts{"room", "maker", "2", "10/20", s.text, "○"})) << s.state;
  }
  e.hasPassword = 0;
  EXPECT_EQ(LineTexts(e)[kColumnKey], "");
}

TEST(RoomListTest, TheSortComparesTextsAsUnsignedBytes) {
  EXPECT_LT(CompareLineTexts("10/20", "9/20"), 0) << "numbers sort as text";
  EXPECT_LT(CompareLineTexts("ab", "abc"), 0) << "a prefix comes first";
  EXPECT_EQ(CompareLineTexts("same", "same"), 0);
  EXPECT_GT(CompareLineTexts("\x82\xa0", "z"), 0) << "bytes above 0x7F are not negative";
  EXPECT_EQ(CompareLineTexts(std::string(1024, 'a') + "x", std::string(1024, 'a') + "y"), 0)
      << "only 1,024 bytes of each count";

  RoomListSort sort;
  EXPECT_EQ(sort.column, kColumnName);
  sort.Click(kColumnPlayers);
  EXPECT_TRUE(sort.ascending);
  EXPECT_LT(sort.Compare("10/20", "9/20"), 0);
  sort.Click(kColumnPlayers);
  EXPECT_FALSE(sort.ascending);
  EXPECT_GT(sort.Compare("10/20", "9/20"), 0);
  sort.Click(kColumnState);
  EXPECT_EQ(sort.column, kColumnState);
  EXPECT_TRUE(sort.ascending);
}

TEST(RoomListTest, AListHoldsABoundedNumberOfRooms) {
  LobbyRoomList list;
  LobbyRoomEntry e;
  for (size_t i = 0; i < LobbyRoomList::kMaxRooms; ++i) {
    e.roomId = static_cast<uint16_t>(i);
    ASSERT_TRUE(list.Append(e));
  }
  EXPECT_FALSE(list.Append(e));
  EXPECT_EQ(list.size(), LobbyRoomList::kMaxRooms);
  ASSERT_NE(list.Find(7), nullptr);
  EXPECT_EQ(list.Find(7)->roomId, 7);
  list.Clear();
  EXPECT_EQ(list.Find(7), nullptr);
}

TEST(RoomListTest, APasswordIsCutWithoutSplittingACharacter) {
  EXPECT_EQ(CutShiftJis("abc", 31), "abc");
  EXPECT_EQ(CutShiftJis(std::string(40, 'a'), 31), std::string(31, 'a'));
  // 30 single bytes, then a two-byte character that would end at byte 32.
  const std::string text = std::string(30, 'a') + "\x82\xa0";
  EXPECT_EQ(CutShiftJis(text, 31), std::string(30, 'a'));
}

}  // namespace
}  // namespace bkm
