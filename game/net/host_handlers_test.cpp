// The host's side of a room with scripted clients: entry and its refusals,
// controls and team changes that name their own player only, settings
// requests, and the senders' order, retries and silences.
#include "game/net/host_handlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/net/message_kind.h"
#include "game/net/sound_events.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/testing/room_rig.h"
#include "game/world/player_list.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using testing::FrameBytes;
using testing::KindsOf;
using testing::Object;
using testing::ParseFrames;
using testing::SentFrame;

std::vector<uint8_t> NameBody(const char* name, const char* password = "") {
  Body b;
  BuildSendName(b, name, password);
  return b;
}

std::vector<uint8_t> U32Body(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

class HostRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(rig.settings.playerName, sizeof rig.settings.playerName, "host");
    rig.settings.game = {kViewWidth, kViewHeight, kTankHalfSize, 9, 5, 12, 4};
    rig.settings.room.comm = 40;
    rig.world.map = testing::Map(800, 600, {Object(ObjectKind::kObstacle, 0, 0, 10, 10),
                                            Object(ObjectKind::kDestructible, 100, 100, 140, 140, 5),
                                            Object(ObjectKind::kTeamBase, 300, 300, 360, 360, 9)});
    rig.world.map.SetName("arena");
    RefreshPristineCopy(rig.world);
    ASSERT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kOpened);
  }

  SocketHandle Connect() {
    SocketHandle s = port.Arrive();
    room.OnRoomSocketEvent(room.RoomSocket(), kSocketAccept, 0);
    return s;
  }
  void Send(SocketHandle s, uint16_t id, uint16_t kind, const std::vector<uint8_t>& body = {}) {
    port.Deliver(s, FrameBytes(id, kind, body));
    room.OnRoomSocketEvent(s, kSocketRead, 0);
  }
  // What went out to `s` since the last look.
  std::vector<SentFrame> Take(SocketHandle s) {
    std::vector<SentFrame> frames = ParseFrames(port[s].sent);
    port[s].sent.clear();
    return frames;
  }
  SocketHandle Enter(const char* name, const char* password = "") {
    SocketHandle s = Connect();
    Send(s, 0, CK_SEND_NAME, NameBody(name, password));
    return s;
  }
  void StartCountDown() {
    rig.session.state = SessionState::kCountDown;
    rig.session.count = 3;
  }

  testing::FakeSocketPort port;
  testing::RoomRig rig{port};
  RoomSession& room = rig.room;
  World& world = rig.world;
};

TEST_F(HostRoom, TwoClientsEnterEachWithItsSettingsTransferThenBothSeeTheList) {
  SocketHandle a = Connect();
  EXPECT_THAT(KindsOf(Take(a)), ElementsAre(CK_VERSION));
  Send(a, 0, CK_SEND_NAME, NameBody("alice"));
  SocketHandle b = Enter("bob");

  std::vector<SentFrame> toA = Take(a), toB = Take(b);
  EXPECT_THAT(KindsOf(toA), ElementsAre(CK_GAMESETTING, CK_GAME_OBJECT, CK_GAME_OBJECT, CK_GAME_OBJECT,
                                        CK_GAMESETTING_END, CK_PLAYER_LIST, CK_PLAYER_LIST));
  EXPECT_THAT(KindsOf(toB), ElementsAre(CK_VERSION, CK_GAMESETTING, CK_GAME_OBJECT, CK_GAME_OBJECT, CK_GAME_OBJECT,
                                        CK_GAMESETTING_END, CK_PLAYER_LIST));
  // The settings' header tells each client its id; objects go appended.
  EXPECT_EQ(toA[0].playerId, 1);
  EXPECT_EQ(toB[1].playerId, 2);
  GameSettingBody setting;
  ASSERT_TRUE(ReadGameSetting(toA[0].body, setting));
  EXPECT_EQ(setting.setting.speed, 9);
  EXPECT_EQ(setting.comm, 40);
  EXPECT_STREQ(setting.mapName, "arena");
  GameObjectBody object;
  ASSERT_TRUE(ReadGameObject(toA[3].body, object));
  EXPECT_TRUE(object.Append());
  EXPECT_EQ(object.Position(), 2u);
  EXPECT_EQ(object.object.hp, 9);

  PlayerListBody list;
  ASSERT_TRUE(ReadPlayerList(toB.back().body, list));
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.entries[0].id, 0);
  EXPECT_STREQ(list.entries[1].name, "alice");
  EXPECT_EQ(list.entries[2].id, 2);
  EXPECT_EQ(list.entries[2].team, 2);
  EXPECT_EQ(toA.back().body, toB.back().body);
  ASSERT_EQ(world.players.size(), 3u);
  EXPECT_EQ(world.players[2].hitPoints, 12);
  EXPECT_EQ(world.players[2].rank, kNoRank);
  EXPECT_THAT(rig.battle.effects, ElementsAre(effect::kPlayerEntered, effect::kPlayerEntered));
  EXPECT_EQ(rig.shell.lobbyReports, 2);
  EXPECT_EQ(rig.shell.playerLists, 2);  // the host's own sprites
}

TEST_F(HostRoom, AWrongPasswordClosesOnlyThatClient) {
  std::snprintf(rig.settings.room.password, sizeof rig.settings.room.password, "sesame");
  SocketHandle good = Enter("alice", "sesame");
  Take(good);
  for (const char* wrong : {"", "sesam", "sesame!", "SESAME"}) {
    SocketHandle bad = Enter("mallory", wrong);
    EXPECT_TRUE(port.Closed(bad)) << wrong;
    EXPECT_THAT(KindsOf(Take(bad)), ElementsAre(CK_VERSION)) << wrong;
  }
  EXPECT_EQ(world.players.size(), 2u);
  EXPECT_TRUE(Take(good).empty());
  EXPECT_FALSE(port.Closed(good));
  EXPECT_EQ(room.Host().Connections().Size(), 1u);
}

TEST_F(HostRoom, AMalformedNameClosesItsConnectionAtOnce) {
  SocketHandle s = Connect();
  Send(s, 0, CK_SEND_NAME, std::vector<uint8_t>(64, 'a'));
  EXPECT_TRUE(port.Closed(s));
  EXPECT_EQ(room.Host().Connections().Size(), 0u);
  EXPECT_EQ(world.players.size(), 1u);
}

TEST_F(HostRoom, AConnectionNamesOnePlayerAndARoomHoldsTwentyAtMost) {
  SocketHandle a = Enter("alice");
  Send(a, 1, CK_SEND_NAME, NameBody("alice again"));
  EXPECT_EQ(world.players.size(), 2u);
  // Players who dropped out of a battle are kept until the next one starts.
  while (world.players.size() < kMaxPlayers) AdmitPlayer(world.players, 100 + world.players.size(), "gone", 1).connected = 0;
  SocketHandle late = Enter("late");
  EXPECT_TRUE(port.Closed(late));
  EXPECT_EQ(world.players.size(), kMaxPlayers);
}

TEST_F(HostRoom, ControlsAndTeamChangesActOnlyForTheConnectionsOwnPlayer) {
  SocketHandle a = Enter("alice");
  SocketHandle b = Enter("bob");
  Take(a);
  Take(b);
  Send(a, 1, CK_CONTROL, U32Body(control::kForward | control::kFire));
  Send(a, 2, CK_CONTROL, U32Body(control::kBack));   // bob's id
  Send(b, 2, CK_CONTROL, {1, 2, 3});                  // short
  EXPECT_EQ(uint32_t{world.players[1].controls}, control::kForward | control::kFire);
  EXPECT_EQ(uint32_t{world.players[2].controls}, 0u);

  Send(a, 2, CK_TEAMCHANGE, {7, 1});
  Send(b, 2, CK_TEAMCHANGE, {20, 1});  // no such team
  EXPECT_TRUE(Take(a).empty());
  EXPECT_EQ(world.players[2].team, 2);
  rig.clock.Advance(kCoalescePeriodMs);  // the entries' lists are a period old
  Send(b, 2, CK_TEAMCHANGE, {7, 3});
  EXPECT_EQ(world.players[2].team, 7);
  EXPECT_EQ(world.players[2].picture, 3);
  EXPECT_THAT(KindsOf(Take(a)), ElementsAre(CK_PLAYER_LIST));

  StartCountDown();
  Send(b, 2, CK_TEAMCHANGE, {9, 0});
  EXPECT_EQ(world.players[2].team, 7);
  EXPECT_TRUE(Take(a).empty());
}

// Each team change would rebuild the player's sprites and send the whole list
// to everybody: a flood of them costs one of each a period, and the last
// change shows at the period's end.
TEST_F(HostRoom, AFloodOfTeamChangesCostsOneListAPeriodAndTheLastOneShows) {
  SocketHandle a = Enter("alice"), b = Enter("bob");
  rig.clock.Advance(kCoalescePeriodMs);
  Take(a);
  Take(b);
  const int rebuilds = rig.shell.playerLists;
  for (int i = 0; i < 5000; ++i) {
    Send(b, 2, CK_TEAMCHANGE, {static_cast<uint8_t>(i % kTeamCount), static_cast<uint8_t>(i % 3)});
    if (i % 50 == 0) room.OnShortTimer();  // the short timer runs meanwhile
  }
  EXPECT_EQ(rig.shell.playerLists, rebuilds + 1) << "the first change goes at once";
  EXPECT_EQ(KindsOf(Take(a)).size(), 1u);
  room.OnUpkeepTimer();
  EXPECT_THAT(KindsOf(Take(a)), ElementsAre(CK_KEEPALIVE)) << "other traffic stays on time";
  Take(b);

  rig.clock.Advance(kCoalescePeriodMs - 1);
  room.OnShortTimer();
  EXPECT_TRUE(Take(b).empty());
  rig.clock.Advance(1);
  room.OnShortTimer();
  EXPECT_EQ(rig.shell.playerLists, rebuilds + 2);
  std::vector<SentFrame> toB = Take(b);
  ASSERT_THAT(KindsOf(toB), ElementsAre(CK_PLAYER_LIST));
  PlayerListBody list;
  ASSERT_TRUE(ReadPlayerList(toB[0].body, list));
  EXPECT_EQ(list.entries[2].team, 4999 % kTeamCount);
  EXPECT_EQ(list.entries[2].picture, 4999 % 3);
  Take(a);
  rig.clock.Advance(kCoalescePeriodMs);
  room.OnShortTimer();
  EXPECT_TRUE(Take(a).empty()) << "nothing more is due";
}

TEST_F(HostRoom, SettingsRequestsAreAnsweredInEveryStateWithTheObjectsAsTheyStand) {
  SocketHandle early = Connect();
  Take(early);
  Send(early, 0, CK_REQ_GAMESETTING);
  std::vector<SentFrame> answer = Take(early);
  ASSERT_EQ(answer.size(), 5u);
  EXPECT_EQ(answer[0].playerId, kNoPlayerId);

  rig.session.state = SessionState::kRunning;
  world.map.objects[1].hp = 2;
  Send(early, 0, CK_REQ_GAMESETTING);
  GameObjectBody object;
  answer = Take(early);
  ASSERT_EQ(answer.size(), 5u);
  ASSERT_TRUE(ReadGameObject(answer[2].body, object));
  EXPECT_EQ(object.object.hp, 2);
}

TEST_F(HostRoom, OnlyADroppedPlayerMayTakeItsTankBackDuringABattle) {
  SocketHandle a = Enter("alice");
  Enter("bob");
  rig.session.state = SessionState::kRunning;
  port[a].closed = true;
  room.OnRoomSocketEvent(a, kSocketClose, 0);
  ASSERT_EQ(uint32_t{world.players[1].connected}, 0u);

  // A client of this game presents id 0 until it has its own: the host is
  // always connected, so it is closed.
  SocketHandle fresh = Enter("alice");
  EXPECT_TRUE(port.Closed(fresh));
  SocketHandle claimsConnected = Connect();
  Send(claimsConnected, 2, CK_SEND_NAME, NameBody("bob"));
  EXPECT_TRUE(port.Closed(claimsConnected));

  SocketHandle back = Connect();
  Take(back);
  Send(back, 1, CK_SEND_NAME, NameBody("alice"));
  EXPECT_FALSE(port.Closed(back));
  EXPECT_EQ(uint32_t{world.players[1].connected}, 1u);
  std::vector<SentFrame> frames = Take(back);
  // The destructible obstacle and the team base in place, the running count,
  // the list; no settings transfer.
  EXPECT_THAT(KindsOf(frames), ElementsAre(CK_GAME_OBJECT, CK_GAME_OBJECT, CK_COUNTDOWN, CK_PLAYER_LIST));
  GameObjectBody object;
  ASSERT_TRUE(ReadGameObject(frames[1].body, object));
  EXPECT_FALSE(object.Append());
  EXPECT_EQ(object.Position(), 2u);
  int32_t count = 0;
  ASSERT_TRUE(ReadCountdown(frames[2].body, count));
  EXPECT_EQ(count, -1);
}

// A client whose send fails leaves as a close event says: no ghost that
// counts towards the twenty, gets a tank and keeps its team alive.
TEST_F(HostRoom, AClientThatCannotBeSentToLeavesThePlayerListAndTheOthersGetTheNewList) {
  SocketHandle a = Enter("a"), b = Enter("b"), c = Enter("c");
  for (SocketHandle s : {a, b, c}) Take(s);
  const int lobbyReports = rig.shell.lobbyReports;
  port[b].sendError = 10054;
  room.BroadcastPlayerList();
  EXPECT_TRUE(port.Closed(b));
  EXPECT_EQ(room.Host().Connections().Size(), 2u);
  EXPECT_EQ(world.players.size(), 3u);
  EXPECT_EQ(FindPlayer(world.players, 2), nullptr);
  EXPECT_EQ(rig.shell.lobbyReports, lobbyReports + 1);
  for (SocketHandle s : {a, c}) {
    std::vector<SentFrame> frames = Take(s);
    ASSERT_THAT(KindsOf(frames), ElementsAre(CK_PLAYER_LIST, CK_PLAYER_LIST));
    PlayerListBody list;
    ASSERT_TRUE(ReadPlayerList(frames[1].body, list));
    EXPECT_EQ(list.count, 3);
  }
}

// The same at every other end of a connection: a frame of the host's own
// (the keep-alive of the one-second timer) that fails, and a client whose
// frames wait with nothing taken.
TEST_F(HostRoom, EveryEndOfAConnectionTakesThePlayerOutOfTheRoom) {
  SocketHandle a = Enter("a"), b = Enter("b"), c = Enter("c");
  for (SocketHandle s : {a, b, c}) Take(s);
  port[b].sendError = 10054;
  room.OnUpkeepTimer();
  EXPECT_TRUE(port.Closed(b));
  EXPECT_EQ(FindPlayer(world.players, 2), nullptr);

  port[c].sendRoom = 0;  // its link is cut: nothing more is taken
  for (int second = 0; second * 1000 < static_cast<int>(RoomHost::kStallMs); ++second) {
    EXPECT_FALSE(port.Closed(c)) << second;
    rig.clock.Advance(1000);
    room.OnUpkeepTimer();
  }
  EXPECT_TRUE(port.Closed(c));
  EXPECT_EQ(FindPlayer(world.players, 3), nullptr);
  EXPECT_FALSE(port.Closed(a));
  EXPECT_EQ(world.players.size(), 2u);
  EXPECT_EQ(KindsOf(Take(a)).back(), CK_PLAYER_LIST);

  // During a battle the tank of a player who is cut off stays, still.
  SocketHandle d = Enter("d");
  const uint16_t dId = room.Host().Connections().FindConnectionBySocket(d)->playerId;
  rig.session.state = SessionState::kRunning;
  port[d].sendError = 10054;
  {
    RoomSession::TickSends tick(room);
    room.BroadcastGameState();
  }
  EXPECT_TRUE(port.Closed(d));
  ASSERT_NE(FindPlayer(world.players, dId), nullptr);
  EXPECT_EQ(uint32_t{FindPlayer(world.players, dId)->connected}, 0u);
}

TEST_F(HostRoom, GameStatesGoDividedToEveryClientOnlyWhenTheHostIsNotAlone) {
  room.BroadcastGameState();
  SocketHandle silent = Connect();
  Take(silent);
  room.BroadcastGameState();
  EXPECT_TRUE(Take(silent).empty());

  SocketHandle a = Enter("a"), b = Enter("b");
  Take(a);
  Take(b);
  AllocateShotTable(world.shots, 10);
  room.Host().Connections().FindConnectionBySocket(b)->pendingAcknowledgement = CK_GAME_STATE;
  room.BroadcastGameState();
  std::vector<SentFrame> toA = Take(a);
  EXPECT_THAT(KindsOf(toA), ElementsAre(CK_DIV));
  EXPECT_EQ(toA[0].body[1], kFirstPiece | kLastPiece);
  EXPECT_EQ(toA[0].body.size(), 10u + 8 + 36 * 3 + 32 * 10);
  EXPECT_TRUE(Take(b).empty());
  room.ForgetDividedInTransit();
  room.BroadcastGameState();
  EXPECT_THAT(KindsOf(Take(b)), ElementsAre(CK_DIV));
}

TEST_F(HostRoom, KeepAliveOnlyOutsideARunningBattleAndSilentConnectionsCloseAfterThirtySeconds) {
  SocketHandle named = Enter("a");
  SocketHandle silent = Connect();
  Take(named);
  Take(silent);
  room.OnUpkeepTimer();
  EXPECT_THAT(KindsOf(Take(named)), ElementsAre(CK_KEEPALIVE));
  rig.session.state = SessionState::kRunning;
  room.OnUpkeepTimer();
  EXPECT_TRUE(Take(named).empty());
  rig.session.state = SessionState::kGameResult;

  rig.clock.Advance(RoomHost::kNameTimeoutMs - 1);
  room.OnUpkeepTimer();
  EXPECT_FALSE(port.Closed(silent));
  rig.clock.Advance(1);
  room.OnUpkeepTimer();
  EXPECT_TRUE(port.Closed(silent));
  EXPECT_FALSE(port.Closed(named));
  EXPECT_EQ(room.Host().Connections().Size(), 1u);
}

TEST_F(HostRoom, TheEndOfABattleSendsEachDamageRecordToEveryClientInLogOrder) {
  SocketHandle a = Enter("a"), b = Enter("b");
  Take(a);
  Take(b);
  for (uint8_t i = 1; i <= 4; ++i) world.damageLog.push_back({0, damage_target::kTank, i, 1});
  room.BroadcastDamageLog();
  for (SocketHandle s : {a, b}) {
    std::vector<SentFrame> frames = Take(s);
    ASSERT_EQ(frames.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      DamageRecord r;
      ASSERT_TRUE(ReadDamageRecord(frames[i].body, r));
      EXPECT_EQ(uint32_t{r.target}, i + 1);
    }
  }
}

TEST_F(HostRoom, SoundEventsGoToEveryClientAndAreHeardOnTheHost) {
  SocketHandle a = Enter("a");
  Take(a);
  rig.battle.effects.clear();
  world.players[0].x = 100;
  world.players[0].y = 100;
  rig.session.state = SessionState::kRunning;
  room.BroadcastSoundEvent({sound_event::kFire, 0, 0, 0, 120, 110});
  room.BroadcastSoundEvent({sound_event::kFire, 0, 0, 0, 100 + kViewWidth, 100});
  EXPECT_THAT(KindsOf(Take(a)), ElementsAre(CK_SOUND_EVENT, CK_SOUND_EVENT));
  EXPECT_THAT(rig.battle.effects, ElementsAre(5));
}

TEST_F(HostRoom, ChangedGameSettingsGoToEveryClientWithTheMapRestored) {
  SocketHandle a = Enter("a");
  Take(a);
  world.map.objects[1].hp = 0;
  rig.settings.game.speed = 15;
  room.GameSettingsChanged();
  std::vector<SentFrame> frames = Take(a);
  ASSERT_EQ(frames.size(), 5u);
  GameSettingBody setting;
  ASSERT_TRUE(ReadGameSetting(frames[0].body, setting));
  EXPECT_EQ(setting.setting.speed, 15);
  EXPECT_EQ(world.map.objects[1].hp, 5);
  rig.session.state = SessionState::kRunning;
  room.GameSettingsChanged();
  EXPECT_TRUE(Take(a).empty());
}

}  // namespace
}  // namespace bkm

namespace bkm {
namespace {

Body ChatLine(uint16_t speaker, uint8_t team, std::string_view text) {
  Body b;
  BuildChat(b, speaker, team, text);
  return b;
}

// Chat through the one dispatcher: the host shows what is meant for it and
// relays to the others; the rules themselves are chat_test.cpp's.
TEST_F(HostRoom, ChatLinesAreShownHereAndRelayedToTheOthers) {
  const SocketHandle alice = Enter("alice"), bob = Enter("bob");  // ids 1 and 2, teams 1 and 2
  Take(alice);
  Take(bob);
  Send(alice, 1, CK_CHAT, ChatLine(1, kChatEverybody, "hi all"));
  ASSERT_EQ(rig.shell.chatLines.size(), 1u);
  EXPECT_EQ(rig.shell.chatLines[0].speaker, 1);
  EXPECT_STREQ(rig.shell.chatLines[0].text, "hi all");
  std::vector<SentFrame> toBob = Take(bob);
  ASSERT_THAT(KindsOf(toBob), ElementsAre(CK_CHAT));
  EXPECT_EQ(toBob[0].body, ChatLine(1, kChatEverybody, "hi all"));
  EXPECT_EQ(toBob[0].playerId, 2);  // frames to a client carry its own id
  EXPECT_TRUE(Take(alice).empty());

  // A line to team 1 is alice's own team: nobody else is in it.
  Send(alice, 1, CK_CHAT, ChatLine(1, 1, "team"));
  EXPECT_EQ(rig.shell.chatLines.size(), 1u);
  EXPECT_TRUE(Take(bob).empty());

  // A line that names another speaker than the connection's player is dropped.
  Send(alice, 1, CK_CHAT, ChatLine(2, kChatEverybody, "forged"));
  EXPECT_EQ(rig.shell.chatLines.size(), 1u);
  EXPECT_TRUE(Take(bob).empty());
  EXPECT_EQ(world.players.size(), 3u);

  // The host's own line goes out through the same rules.
  SubmitChatInput(room.Chat(), "host here", ChatMode::kEverybody, rig.shell);
  EXPECT_THAT(KindsOf(Take(alice)), ElementsAre(CK_CHAT));
  EXPECT_THAT(KindsOf(Take(bob)), ElementsAre(CK_CHAT));
  EXPECT_STREQ(rig.shell.chatLines.back().text, "host here");
}

}  // namespace
}  // namespace bkm
