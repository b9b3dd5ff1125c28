#include "game/world/player_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Tank;

PlayerList Players(std::initializer_list<uint16_t> ids) {
  PlayerList list;
  for (uint16_t id : ids) list.push_back(Tank(id, static_cast<uint8_t>(id), 0, 0));
  return list;
}

TEST(NewPlayerId, SmallestIdFreeOfPlayersAndPendingConnections) {
  struct Case {
    std::vector<uint16_t> players, connections;
    uint16_t expected;
  } cases[] = {
      {{0, 1, 3}, {}, 2},
      {{0, 1, 2}, {}, 3},
      {{0}, {1}, 2},            // a connection carrying id 1 before its record exists
      {{0, 2}, {kNoPlayerId, 1}, 3},
      {{}, {}, 1},              // never the host's 0
  };
  for (const Case& c : cases) {
    PlayerList list;
    for (uint16_t id : c.players) list.push_back(Tank(id, 0, 0, 0));
    EXPECT_EQ(NewPlayerId(list, c.connections), c.expected);
  }
}

TEST(PlayerList, LookupsAndRemovalKeepEntryOrder) {
  PlayerList list = Players({0, 4, 2, 7});
  EXPECT_EQ(PlayerIndex(list, 2), 2);
  EXPECT_EQ(PlayerIndex(list, 5), -1);
  EXPECT_EQ(FindPlayer(list, 5), nullptr);
  EXPECT_EQ(PlayerAt(list, -1), nullptr);
  EXPECT_EQ(PlayerAt(list, 4), nullptr);
  ASSERT_NE(PlayerAt(list, 3), nullptr);
  EXPECT_EQ(+PlayerAt(list, 3)->id, 7);

  RemovePlayer(list, 4);
  RemovePlayer(list, 99);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(+list[0].id, 0);
  EXPECT_EQ(+list[1].id, 2);
  EXPECT_EQ(+list[2].id, 7);
}

TEST(PlayerList, NextAndPreviousWrapAround) {
  PlayerList list = Players({0, 4, 2});
  list[1].life = kDead;  // not skipped
  EXPECT_EQ(NextPlayerId(list, 0), 4);
  EXPECT_EQ(NextPlayerId(list, 2), 0);
  EXPECT_EQ(PreviousPlayerId(list, 0), 2);
  EXPECT_EQ(PreviousPlayerId(list, 2), 4);
  EXPECT_EQ(NextPlayerId(list, 9), kNoPlayerId);
  EXPECT_EQ(PreviousPlayerId(list, 9), kNoPlayerId);
  PlayerList alone = Players({3});
  EXPECT_EQ(NextPlayerId(alone, 3), 3);
  EXPECT_EQ(PreviousPlayerId(alone, 3), 3);
}

TEST(Teams, CountWipedOutAndRank) {
  PlayerList list = {Tank(0, 0, 0, 0), Tank(1, 0, 0, 0), Tank(2, 5, 0, 0), Tank(3, 30, 0, 0)};
  EXPECT_EQ(TeamCount(list), 2);  // team 30 is not a team number

  list[0].life = kDead;
  list[1].life = kDestroyed;  // still to explode
  EXPECT_FALSE(TeamWipedOut(list, 0));
  list[1].life = kDead;
  EXPECT_TRUE(TeamWipedOut(list, 0));
  EXPECT_TRUE(TeamWipedOut(list, 11));  // no players

  SetTeamRank(list, 0, 3);
  EXPECT_EQ(+list[0].rank, 3);
  EXPECT_EQ(+list[1].rank, 3);
  EXPECT_EQ(+list[2].rank, kNoRank);

  SetTeamRank(list, kFirstAliveTeam, 1);  // the team of player 2, first alive
  EXPECT_EQ(+list[2].rank, 1);
  EXPECT_EQ(+list[3].rank, kNoRank);
  EXPECT_EQ(+list[0].rank, 3);
}

TEST(Teams, RankForTheFirstLivingTeamWhenNobodyLivesChangesNothing) {
  PlayerList list = {Tank(0, 0, 0, 0), Tank(1, 1, 0, 0)};
  list[0].life = kDead;
  list[1].life = kDestroyed;
  SetTeamRank(list, kFirstAliveTeam, 1);
  EXPECT_EQ(+list[0].rank, kNoRank);
  EXPECT_EQ(+list[1].rank, kNoRank);
}

TEST(NewRecords, HostAndAdmittedClient) {
  PlayerList list = Players({0, 1, 2});
  MakeHostPlayer(list, "ホスト", 10);
  ASSERT_EQ(list.size(), 1u);
  Player expectedHost{};
  expectedHost.connected = 1;
  expectedHost.hitPoints = 10;
  std::strcpy(expectedHost.name, "ホスト");
  EXPECT_EQ(std::memcmp(&list[0], &expectedHost, sizeof(Player)), 0);

  std::array<char, kPlayerNameBytes> sent;
  sent.fill('x');  // no terminator within the field
  Player& p = AdmitPlayer(list, 3, sent.data(), 12);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(+p.id, 3);
  EXPECT_EQ(+p.team, 3);
  EXPECT_EQ(std::string(p.name), std::string(32, 'x'));
  EXPECT_EQ(+p.connected, 1u);
  EXPECT_EQ(+p.hitPoints, 12);
  EXPECT_EQ(+p.rank, kNoRank);
  EXPECT_EQ(+p.x, 0.0);
  EXPECT_EQ(+p.life, kAlive);
}

}  // namespace
}  // namespace bkm
