#include "game/graphics/panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(PanelRowTest, RowsOfSixteenPixelsFromFiveRightOfTheView) {
  struct Case {
    int x, y, viewWidth;
    size_t players;
    int row;
  } cases[] = {
      {480, 5, 480, 3, 0},    {639, 20, 480, 3, 0},    {500, 21, 480, 3, 1},  {500, 52, 480, 3, 2},
      {500, 53, 480, 3, -1},  {500, 4, 480, 3, -1},    {479, 10, 480, 3, -1}, {500, 324, 480, 20, 19},
      {500, 325, 480, 20, -1}, {500, 5, 480, 0, -1},   {600, 5, 640, 3, -1},  {640, 5, 640, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PanelRowAt(c.x, c.y, c.viewWidth, c.players), c.row) << c.x << "," << c.y << " view " << c.viewWidth;
  // The drawn rows are the rows a click finds.
  for (size_t i : {0u, 1u, 19u}) EXPECT_EQ(PanelRowAt(480, PanelRowTop(i), 480, 20), static_cast<int>(i));
}

Player Named(uint16_t id, uint8_t team, const char* name, uint8_t hitPoints) {
  Player p = testing::Tank(id, team, 0, 0, 0, hitPoints);
  std::strncpy(p.name, name, sizeof p.name - 1);
  return p;
}

// A room of three: the host (team 0), a teammate and an opponent; the host
// watches itself unless a case says otherwise.
World Room() {
  World w;
  w.players = {Named(0, 0, "host", 5), Named(1, 0, "mate", 12), Named(2, 1, "rival", 9)};
  w.ownPlayerId = w.watchedPlayerId = 0;
  w.setting.noa = 10;
  w.setting.hp = 12;
  w.comm = 40;
  return w;
}

std::vector<std::string> Texts(const PanelContent& c) {
  std::vector<std::string> texts;
  for (const PanelRow& r : c.rows) texts.push_back(r.text);
  return texts;
}

TEST(Panel, RowTextsPerState) {
  struct Case {
    SessionState state;
    uint16_t watched;
    std::vector<std::string> rows;
  } cases[] = {
      {SessionState::kIdle, 0, {"00 : host", "01 : mate", "02 : rival"}},
      {SessionState::kInRoom, 0, {"00 : host", "01 : mate", "02 : rival"}},
      {SessionState::kCountDown, 0, {"[HP:05]00 : host", "[HP:12]01 : mate", "02 : rival"}},
      {SessionState::kRunning, 0, {"[HP:05]00 : host", "[HP:12]01 : mate", "02 : rival"}},
      {SessionState::kGameResult, 0, {"[HP:05]00 : host", "[HP:12]01 : mate", "02 : rival"}},
      // The own tank is out and the camera watches the opponent: its team's
      // hit points show, the own team's do not.
      {SessionState::kRunning, 2, {"00 : host", "01 : mate", "[HP:09]02 : rival"}},
  };
  for (const Case& c : cases) {
    World w = Room();
    w.watchedPlayerId = c.watched;
    const PanelContent content = MakePanelContent(w, c.state);
    EXPECT_EQ(Texts(content), c.rows) << int(c.state) << " watching " << c.watched;
    ASSERT_EQ(content.rows.size(), 3u);
    EXPECT_EQ(content.rows[2].position, 2u);
    EXPECT_EQ(content.rows[2].team, 1);
  }
}

TEST(Panel, ColoursOfDeadAndLostPlayers) {
  World w = Room();
  w.players[1].life = kDead;
  w.players[2].life = kDestroyed;  // exploding this tick: still white
  w.players.push_back(Named(3, 2, "gone", 0));
  w.players[3].connected = 0;
  w.players[3].life = kDead;  // lost wins over dead
  const PanelContent c = MakePanelContent(w, SessionState::kRunning);
  ASSERT_EQ(c.rows.size(), 4u);
  EXPECT_EQ(c.rows[0].colour, kPanelWhite);
  EXPECT_EQ(c.rows[1].colour, kPanelDead);
  EXPECT_EQ(c.rows[2].colour, kPanelWhite);
  EXPECT_EQ(c.rows[3].colour, kPanelLost);
}

TEST(Panel, StatusLinesFollowTheWatchedTank) {
  World w = Room();
  w.players[0].shellsUsed = 3;
  const auto lines = [](const PanelContent& c) {
    std::vector<std::pair<int32_t, std::string>> l;
    for (const PanelStatusLine& s : c.status) l.emplace_back(s.fromBottom, s.text);
    return l;
  };
  using Line = std::pair<int32_t, std::string>;
  EXPECT_THAT(lines(MakePanelContent(w, SessionState::kRunning)),
              ElementsAre(Line{21, "Number of ammo : 7"}, Line{37, "HP: 5/12"}));
  w.players[0].reload = 75;
  EXPECT_THAT(lines(MakePanelContent(w, SessionState::kRunning)),
              ElementsAre(Line{21, "Number of ammo : 7"}, Line{37, "HP: 5/12"},
                          Line{53, "Reload rest time: 3000[ms]"}));
  // A dead own tank: the camera's player's lines.
  w.watchedPlayerId = 2;
  w.players[2].shellsUsed = 10;
  EXPECT_THAT(lines(MakePanelContent(w, SessionState::kRunning)),
              ElementsAre(Line{21, "Number of ammo : 0"}, Line{37, "HP: 9/12"}));
}

TEST(Panel, NothingWithoutAWatchedPlayerAndNamesAreNeverFormats) {
  World w = Room();
  w.watchedPlayerId = 7;
  const PanelContent none = MakePanelContent(w, SessionState::kInRoom);
  EXPECT_THAT(none.rows, IsEmpty());
  EXPECT_THAT(none.status, IsEmpty());

  World odd = Room();
  std::memset(odd.players[2].name, '%', sizeof odd.players[2].name);  // no terminator either
  std::strcpy(odd.players[1].name, "%s%n%x");
  odd.players[2].id = 65535;
  odd.players[2].hitPoints = 255;
  odd.players[2].team = 0;
  const PanelContent c = MakePanelContent(odd, SessionState::kRunning);
  EXPECT_EQ(c.rows[1].text, "[HP:12]01 : %s%n%x");
  EXPECT_EQ(c.rows[2].text, "[HP:255]65535 : " + std::string(sizeof odd.players[2].name, '%'));
}

}  // namespace
}  // namespace bkm
