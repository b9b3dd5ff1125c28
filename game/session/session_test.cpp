#include "game/session/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "game/world/player_list.h"
#include "game/session/testing/recording_ports.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Map;
using testing::Object;
using testing::RecordingSessionPorts;

constexpr RoomRole kHost{true, false};

// A host in its room on a 1000 x 1000 map named "arena", with these players.
struct Room {
  explicit Room(std::vector<std::pair<uint16_t, uint8_t>> idsAndTeams = {{0, 0}}, MapData map = Map(1000, 1000)) {
    world.map = std::move(map);
    world.map.SetName("arena");
    RefreshPristineCopy(world);
    world.comm = 40;
    world.ownPlayerId = 0;
    for (auto [id, team] : idsAndTeams) {
      Player& p = id == 0 ? (MakeHostPlayer(world.players, "host", 10), world.players.back())
                          : AdmitPlayer(world.players, id, "guest", 10);
      p.team = team;
    }
    session.state = SessionState::kInRoom;
  }
  SessionParts Parts(RoomRole role = kHost) { return ports.Parts(session, world, role, 33); }

  Session session{};
  World world;
  RecordingSessionPorts ports;
};

// Two team bases, each in a team area of its own.
MapData TwoBasesAndAreas() {
  return Map(1000, 1000,
             {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 50), Object(ObjectKind::kTeamArea, 90, 90, 300, 300),
              Object(ObjectKind::kTeamBase, 800, 800, 850, 850, 50), Object(ObjectKind::kTeamArea, 700, 700, 900, 900)});
}

TEST(EnterState, SetsMenuTitleAndTellsTheLobby) {
  Room room;
  SessionParts parts = room.Parts();
  EnterState(parts, SessionState::kIdle);
  EXPECT_EQ(room.session.state, SessionState::kIdle);
  EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - IDLE");
  EXPECT_EQ(room.ports.menu, MenuStatesFor(SessionState::kIdle, kHost));
  EXPECT_THAT(room.ports.lobbyStates, ElementsAre(SessionState::kIdle));
  EXPECT_THAT(room.ports.effects, IsEmpty());
}

TEST(EnterState, GameResultPlaysTheOwnRanksSound) {
  struct Case {
    uint8_t ownRank;
    uint16_t ownId;
    std::vector<int> effects;
  };
  const Case cases[] = {{1, 0, {effect::kWon}}, {2, 0, {effect::kLost}}, {kNoRank, 0, {effect::kLost}},
                        {1, kNoPlayerId, {}}};
  for (const Case& c : cases) {
    Room room;
    room.world.players[0].rank = c.ownRank;
    room.world.ownPlayerId = c.ownId;
    SessionParts parts = room.Parts();
    EnterState(parts, SessionState::kGameResult);
    EXPECT_EQ(room.ports.effects, c.effects) << int(c.ownRank) << " " << c.ownId;
  }
}

TEST(StartBattle, AloneAsksFirstThenCountsDownRunsAndEndsByCommand) {
  Room room;
  room.world.damageLog.push_back({0, 1, 0, 1});
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  ASSERT_EQ(room.ports.questions.size(), 1u);
  EXPECT_THAT(room.ports.questions[0], HasSubstr("確認|他の参加プレイヤーがいません。"));
  EXPECT_EQ(room.ports.repaints, 2);  // before the question, after entering the count down
  EXPECT_EQ(room.session.state, SessionState::kCountDown);
  EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - Count down 3...");
  EXPECT_EQ(room.ports.timers, (std::map<MainTimer, uint32_t>{{kTimerCountDown, 1000}}));
  EXPECT_THAT(room.ports.calls, ElementsAre("player list", "reset controls", "hide result", "game reset",
                                            "forget divided", "game state", "count 3"));
  EXPECT_TRUE(room.world.damageLog.empty());
  EXPECT_TRUE(room.world.shots.allocated);
  EXPECT_EQ(room.world.shots.slots.size(), 5u);

  room.ports.calls.clear();
  CountDownStep(parts);
  EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - Count down 2...");
  CountDownStep(parts);
  EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - Count down 1...");
  EXPECT_EQ(room.session.state, SessionState::kCountDown);
  CountDownStep(parts);
  EXPECT_EQ(room.session.state, SessionState::kRunning);
  EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - Running");
  EXPECT_THAT(room.ports.calls, ElementsAre("count 2", "count 1", "count 0"));
  EXPECT_THAT(room.ports.effects, ElementsAre(effect::kCount, effect::kCount, effect::kCount, effect::kStart));
  EXPECT_EQ(room.ports.timers,
            (std::map<MainTimer, uint32_t>{{kTimerTick, 40}, {kTimerRedraw, 33}}));

  // With one team nothing ends the battle but the host's command.
  room.ports.calls.clear();
  room.ports.effects.clear();
  EndBattle(parts, true);
  EXPECT_EQ(room.session.state, SessionState::kGameResult);
  EXPECT_EQ(room.world.players[0].rank, 1);
  EXPECT_THAT(room.ports.effects, ElementsAre(effect::kWon));
  EXPECT_THAT(room.ports.calls, ElementsAre("game state", "damage log", "game end", "show result"));
  EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - Game result");

  // The redraw timer stops itself once the battle no longer runs.
  RedrawTimerStep(parts);
  EXPECT_EQ(room.ports.timers.count(kTimerRedraw), 0u);
}

TEST(StartBattle, EachConfirmationAnsweredNoRefusesTheStart) {
  // Two teams' worth of bases and areas on the third case's map.
  const MapData twoOfEach = TwoBasesAndAreas();
  struct Case {
    const char* what;
    Room room;
    const char* question;
  };
  Case cases[] = {
      {"alone", Room({{0, 0}}), "他の参加プレイヤーがいません。"},
      {"three players on team 0", Room({{0, 0}, {1, 0}, {2, 0}}), "他の参加チームがありません。"},
      {"three teams, two bases", Room({{0, 0}, {1, 1}, {2, 2}}, twoOfEach), "続行確認|このマップはチーム戦"},
  };
  for (Case& c : cases) {
    c.room.ports.answers = {false};
    c.room.world.players.back().x = 55;
    SessionParts parts = c.room.Parts();
    EXPECT_FALSE(StartBattle(parts)) << c.what;
    ASSERT_EQ(c.room.ports.questions.size(), 1u) << c.what;
    EXPECT_THAT(c.room.ports.questions[0], HasSubstr(c.question)) << c.what;
    EXPECT_EQ(c.room.session.state, SessionState::kInRoom) << c.what;
    EXPECT_TRUE(c.room.ports.timers.empty()) << c.what;
    EXPECT_EQ(+c.room.world.players.back().x, 55) << c.what << ": a refused start leaves the tanks";
  }
}

TEST(StartBattle, ThreeTeamsOnTwoBasesLeaveEveryBaseAndAreaWithoutATeam) {
  Room room({{0, 0}, {1, 1}, {2, 2}},
            Map(1000, 1000,
                {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 50, 0),
                 Object(ObjectKind::kTeamArea, 90, 90, 300, 300, 0, 0),
                 Object(ObjectKind::kTeamBase, 800, 800, 850, 850, 50, 0),
                 Object(ObjectKind::kTeamArea, 700, 700, 900, 900, 0, 0)}));
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  EXPECT_EQ(room.ports.questions.size(), 1u);
  for (const MapObject& o : room.world.map.objects) EXPECT_EQ(o.team, kNoTeam);
  for (const Player& p : room.world.players) {
    EXPECT_GE(+p.x, 15);
    EXPECT_LT(+p.x, 985);
    EXPECT_GE(+p.y, 15);
    EXPECT_LT(+p.y, 985);
  }
}

TEST(StartBattle, BasesWithoutAreasAskNothingAndStayWithoutATeam) {
  Room room({{0, 0}, {1, 1}}, Map(1000, 1000,
                                  {Object(ObjectKind::kTeamBase, 100, 100, 150, 150, 50, 0),
                                   Object(ObjectKind::kTeamBase, 800, 800, 850, 850, 50, 0)}));
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  EXPECT_THAT(room.ports.questions, IsEmpty());
  for (const MapObject& o : room.world.map.objects) EXPECT_EQ(o.team, kNoTeam);
}

TEST(StartBattle, RemovesDisconnectedPlayersButNeverTheHost) {
  Room room({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  for (Player& p : room.world.players) p.connected = p.id == 2 ? 1 : 0;
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  ASSERT_EQ(room.world.players.size(), 2u);
  EXPECT_EQ(room.world.players[0].id, 0);
  EXPECT_EQ(room.world.players[1].id, 2);
  EXPECT_THAT(room.ports.questions, IsEmpty());
  EXPECT_EQ(room.world.teamsAtStart, 2);
  EXPECT_EQ(room.world.shots.slots.size(), 10u);
}

TEST(StartBattle, ResetsTheBattleFieldsAndRestoresTheMap) {
  Room room({{0, 0}, {1, 1}}, Map(1000, 1000, {Object(ObjectKind::kDestructible, 400, 400, 450, 450, 30)}));
  room.world.map.objects[0].hp = 0;
  for (Player& p : room.world.players) {
    p.life = kDead;
    p.rank = 2;
    p.shellsUsed = 4;
    p.barrelAngle = 90;
    p.sniperMode = 1;
  }
  room.world.watchedPlayerId = 1;
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  EXPECT_EQ(room.world.map.objects[0].hp, 30);
  EXPECT_EQ(room.world.watchedPlayerId, 0);
  for (const Player& p : room.world.players) {
    EXPECT_EQ(p.life, kAlive);
    EXPECT_EQ(p.rank, kNoRank);
    EXPECT_EQ(p.shellsUsed, 0);
    EXPECT_EQ(p.barrelAngle, 0);
    EXPECT_EQ(p.sniperMode, 0);
    EXPECT_EQ(+p.scopeDistance, 300);
    EXPECT_EQ(p.hitPoints, room.world.setting.hp);
  }
}

// The questions are modal boxes: players enter, leave and change team while
// one is open, and the battle is set up for the room as it is after the last.
TEST(StartBattle, TeamsAreCountedAfterTheQuestionsDuringWhichPlayersMayEnter) {
  const MapData twoOfEach = TwoBasesAndAreas();
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint8_t>> before;
    std::function<void(PlayerList&)> meanwhile;
    int teams;
    bool basesOwned;
  };
  const Case cases[] = {
      {"a second team enters during the one-team question", {{0, 0}, {1, 0}},
       [](PlayerList& p) { AdmitPlayer(p, 2, "late", 10).team = 2; }, 2, true},
      {"a player changes team during the one-team question", {{0, 0}, {1, 0}},
       [](PlayerList& p) { p[1].team = 1; }, 2, true},
      {"two teams enter during the question of the map's teams", {{0, 0}, {1, 1}, {2, 2}},
       [](PlayerList& p) {
         AdmitPlayer(p, 3, "late", 10).team = 3;
         AdmitPlayer(p, 4, "late", 10).team = 4;
       },
       5, false},
  };
  for (const Case& c : cases) {
    Room room(c.before, twoOfEach);
    bool once = true;
    room.ports.whileAsking = [&] {
      if (std::exchange(once, false)) c.meanwhile(room.world.players);
    };
    SessionParts parts = room.Parts();
    ASSERT_TRUE(StartBattle(parts)) << c.what;
    EXPECT_EQ(room.world.teamsAtStart, c.teams) << c.what;
    std::set<uint8_t> owners;
    for (size_t b : room.world.teamBases) owners.insert(room.world.map.objects[b].team);
    EXPECT_EQ(owners.count(kNoTeam) == 0, c.basesOwned) << c.what;
    EXPECT_EQ(room.world.shots.slots.size(), 5u * room.world.players.size()) << c.what;
  }
}

TEST(StartBattle, OnlyAHostInTheRoomOrOnTheResultScreenStarts) {
  struct Case {
    SessionState state;
    RoomRole role;
    bool starts;
  };
  const Case cases[] = {{SessionState::kIdle, kHost, false},       {SessionState::kCountDown, kHost, false},
                        {SessionState::kRunning, kHost, false},    {SessionState::kInRoom, {false, false}, false},
                        {SessionState::kGameResult, kHost, true},  {SessionState::kInRoom, kHost, true}};
  for (const Case& c : cases) {
    Room room;
    room.session.state = c.state;
    SessionParts parts = room.Parts(c.role);
    EXPECT_EQ(StartBattle(parts), c.starts) << int(c.state);
    EXPECT_EQ(room.ports.questions.size(), c.starts ? 1u : 0u);
  }
}

TEST(EndBattle, BySimulationRanksTheLastTeamFirst) {
  Room room({{0, 0}, {1, 1}, {2, 1}});
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  for (int i = 0; i < 3; ++i) CountDownStep(parts);
  room.world.players[0].life = kDead;
  room.world.players[0].rank = 2;  // as the tick ranks a fallen team
  room.ports.effects.clear();
  EndBattle(parts, false);
  EXPECT_EQ(room.world.players[0].rank, 2);
  EXPECT_EQ(room.world.players[1].rank, 1);
  EXPECT_EQ(room.world.players[2].rank, 1);
  EXPECT_THAT(room.ports.effects, ElementsAre(effect::kLost));
}

TEST(CountDownStep, AfterLeavingTheRoomOnlyStopsItsTimer) {
  Room room;
  SessionParts parts = room.Parts();
  ASSERT_TRUE(StartBattle(parts));
  EnterState(parts, SessionState::kIdle);
  CountDownStep(parts);
  EXPECT_EQ(room.session.state, SessionState::kIdle);
  EXPECT_TRUE(room.ports.timers.empty());
}

TEST(ClientMessages, CountDownRunsAndTheEndShowsTheResult) {
  Room room({{0, 0}, {1, 1}});
  room.world.ownPlayerId = 1;
  room.world.players[1].rank = 2;
  SessionParts parts = room.Parts({false, false});
  for (int count : {3, 2, 1}) {
    OnCountDownMessage(parts, count);
    EXPECT_EQ(room.session.state, SessionState::kCountDown);
    EXPECT_EQ(room.ports.titles.back(), "Brakmor - arena - Count down " + std::to_string(count) + "...");
  }
  OnCountDownMessage(parts, 0);
  EXPECT_EQ(room.session.state, SessionState::kRunning);
  EXPECT_EQ(room.ports.timers, (std::map<MainTimer, uint32_t>{{kTimerRedraw, 33}}));
  EXPECT_THAT(room.ports.calls, ElementsAre("close dialogs"));
  OnGameEndMessage(parts);
  EXPECT_EQ(room.session.state, SessionState::kGameResult);
  // The start sounds before and after the state becomes running.
  EXPECT_THAT(room.ports.effects, ElementsAre(effect::kCount, effect::kCount, effect::kCount, effect::kStart,
                                              effect::kStart, effect::kLost));
  EXPECT_THAT(room.ports.calls, ElementsAre("close dialogs", "show result"));
}

TEST(ClientMessages, ARejoinedBattleRunsSilentlyAndOtherValuesAreNoCount) {
  Room room({{0, 0}, {1, 1}});
  SessionParts parts = room.Parts({false, false});
  for (int notACount : {4, 7, -2, 1 << 30}) OnCountDownMessage(parts, notACount);
  EXPECT_EQ(room.session.state, SessionState::kInRoom);
  EXPECT_EQ(room.session.count, 0);
  EXPECT_TRUE(room.ports.effects.empty());

  OnCountDownMessage(parts, -1);
  EXPECT_EQ(room.session.state, SessionState::kRunning);
  EXPECT_TRUE(room.ports.effects.empty());
  EXPECT_THAT(room.ports.calls, ElementsAre("reset controls"));
  EXPECT_EQ(room.ports.timers, (std::map<MainTimer, uint32_t>{{kTimerRedraw, 33}}));
}

TEST(ClientMessages, TheResetPreparesANewBattleAsTheHostDoes) {
  Room room({{0, 0}, {1, 1}}, Map(500, 500, {Object(ObjectKind::kDestructible, 0, 0, 50, 50, 9)}));
  room.world.ownPlayerId = 1;
  room.world.watchedPlayerId = 0;
  room.world.map.objects[0].hp = 1;
  room.world.damageLog.push_back({0, 1, 1, 1});
  SessionParts parts = room.Parts({false, false});
  OnGameResetMessage(parts);
  EXPECT_EQ(room.world.map.objects[0].hp, 9);
  EXPECT_EQ(room.world.watchedPlayerId, 1);
  EXPECT_TRUE(room.world.damageLog.empty());
  EXPECT_THAT(room.ports.calls, ElementsAre("reset controls", "hide result"));
}

}  // namespace
}  // namespace bkm
