// A client's side of a room with a scripted host: joining, the entry
// exchange, the settings and map, the player list, the mirrored world, the
// battle's course, and what a host may not make it do.
#include "game/net/client_handlers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/net/message_kind.h"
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

constexpr uint32_t kHostAddress = 0x0500A8C0;  // 192.168.0.5

Body Setting(uint16_t viewWidth = kViewWidth, uint16_t viewHeight = kViewHeight, uint16_t comm = 40) {
  MapData map = testing::Map(900, 700);
  map.SetName("desert");
  Body b;
  BuildGameSetting(b, {viewWidth, viewHeight, kTankHalfSize, 8, 4, 3, 6}, comm, map);
  return b;
}

Body ObjectBody(uint32_t index, const MapObject& o) {
  Body b;
  BuildGameObject(b, index, o);
  return b;
}

Body List(std::vector<Player> players) {
  Body b;
  BuildPlayerList(b, players);
  return b;
}

Body Count(int32_t v) {
  Body b;
  BuildCountdown(b, v);
  return b;
}

class ClientRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(rig.settings.playerName, sizeof rig.settings.playerName, "guest");
    std::snprintf(rig.settings.room.password, sizeof rig.settings.room.password, "sesame");
    rig.settings.interval = 33;
    rig.world.ownPlayerId = kNoPlayerId;
    room.OnUpkeepTimer();  // the first run after start-up notes the time
  }

  // Joins and goes through the entry up to the host's list: the own id 3.
  void Enter() {
    ASSERT_EQ(room.JoinRoom(kHostAddress), 1);
    host = room.RoomSocket();
    FromHost(0xFFFF, CK_VERSION, {1, 0, 0, 4});
    FromHost(3, CK_GAMESETTING, Setting());
    for (uint32_t i = 0; i < 3; ++i) FromHost(3, CK_GAME_OBJECT, ObjectBody(kAppendObject | i, objects[i]));
    FromHost(3, CK_GAMESETTING_END);
    FromHost(3, CK_PLAYER_LIST, List({testing::Tank(0, 0, 50, 50), testing::Tank(3, 3, 80, 80)}));
  }
  void FromHost(uint16_t id, uint16_t kind, const std::vector<uint8_t>& body = {}) {
    port.Deliver(host, FrameBytes(id, kind, body));
    ReadAll();
  }
  // Read events while bytes wait, as the socket reports them.
  void ReadAll() {
    while (!port[host].incoming.empty() && room.RoomSocket() == host) room.OnRoomSocketEvent(host, kSocketRead, 0);
  }
  void GameState(const std::vector<Player>& players, const std::vector<Shot>& shots) {
    Body state;
    BuildGameState(state, players, shots);
    Wire(port, wireId).SendDivided(wireSocket, CK_GAME_STATE, static_cast<uint32_t>(state.size()), state.data());
    port.Deliver(host, std::exchange(port[wireSocket].sent, {}));
    ReadAll();
  }
  std::vector<SentFrame> Take() { return ParseFrames(std::exchange(port[host].sent, {})); }

  testing::FakeSocketPort port;
  testing::RoomRig rig{port};
  RoomSession& room = rig.room;
  World& world = rig.world;
  SocketHandle host = kNoSocket;
  const std::vector<MapObject> objects = {Object(ObjectKind::kObstacle, 0, 0, 10, 10),
                                          Object(ObjectKind::kDestructible, 100, 100, 140, 140, 5),
                                          Object(ObjectKind::kTeamBase, 300, 300, 360, 360, 9)};
  // A second framing layer stands in for the host's when pieces are needed.
  uint16_t wireId = 0;
  SocketHandle wireSocket = 7;
};

TEST_F(ClientRoom, TheEntryGivesTheIdTheSettingsTheMapAndTheList) {
  Enter();
  EXPECT_FALSE(room.Hosting());
  EXPECT_EQ(port[host].connectedTo.address, kHostAddress);
  EXPECT_EQ(port[host].connectedTo.port, kRoomPort);
  std::vector<SentFrame> sent = Take();
  ASSERT_THAT(KindsOf(sent), ElementsAre(CK_SEND_NAME));
  SendNameBody name;
  ASSERT_TRUE(ReadSendName(sent[0].body, name));
  EXPECT_STREQ(name.name, "guest");
  EXPECT_STREQ(name.password, "sesame");
  EXPECT_EQ(sent[0].playerId, 0);  // no id of its own yet

  EXPECT_EQ(rig.session.state, SessionState::kInRoom);
  EXPECT_EQ(world.ownPlayerId, 3);
  EXPECT_EQ(world.watchedPlayerId, 3);
  EXPECT_EQ(world.setting.speed, 8);
  EXPECT_EQ(world.setting.hp, 3);
  EXPECT_EQ(world.map.Name(), "desert");
  EXPECT_EQ(world.map.width, 900);
  EXPECT_EQ(rig.shell.layouts, 1);
  EXPECT_EQ(rig.shell.mapChanges, 1);
  ASSERT_EQ(world.pristineObjects.size(), 3u);
  EXPECT_EQ(world.pristineObjects[2].hp, 9);
  ASSERT_EQ(world.players.size(), 2u);
  EXPECT_EQ(world.players[1].id, 3);
  EXPECT_EQ(world.players[1].rank, kNoRank);
  EXPECT_EQ(rig.shell.playerLists, 1);

  // Objects change in place; a later reset brings back exactly these three.
  MapObject broken = objects[1];
  broken.hp = 0;
  FromHost(3, CK_GAME_OBJECT, ObjectBody(1, broken));
  FromHost(3, CK_GAME_OBJECT, ObjectBody(7, broken));  // beyond the list
  EXPECT_EQ(world.map.objects[1].hp, 0);
  ASSERT_EQ(world.map.objects.size(), 3u);
  FromHost(3, CK_GAME_RESET);
  EXPECT_EQ(world.map.objects[1].hp, 5);
  EXPECT_EQ(world.map.objects.size(), 3u);
}

TEST_F(ClientRoom, AHostOfAnotherVersionGetsTheVersionMessageAndNoName) {
  ASSERT_EQ(room.JoinRoom(kHostAddress), 1);
  host = room.RoomSocket();
  // The settings behind the version in the same read are never looked at.
  port.Deliver(host,
               testing::Concat({FrameBytes(0xFFFF, CK_VERSION, {1, 0, 0, 5}), FrameBytes(3, CK_GAMESETTING, Setting())}));
  ReadAll();
  EXPECT_TRUE(port.Closed(host));
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_TRUE(Take().empty());
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].find("接続先のソフトとバージョンが異なります。"), 0u);
  EXPECT_EQ(world.ownPlayerId, 0);
  EXPECT_EQ(rig.session.state, SessionState::kInRoom);  // until the player leaves
}

TEST_F(ClientRoom, AHostThatSendsNoSettingsIsAskedAgainEveryFiveToSixSeconds) {
  ASSERT_EQ(room.JoinRoom(kHostAddress), 1);
  host = room.RoomSocket();
  std::vector<uint32_t> requestsAt;
  for (uint32_t second = 1; second <= 16; ++second) {
    rig.clock.Advance(1000);
    room.OnUpkeepTimer();
    for (const SentFrame& f : Take()) {
      EXPECT_EQ(f.kind, CK_REQ_GAMESETTING);
      requestsAt.push_back(second);
    }
  }
  EXPECT_THAT(requestsAt, ElementsAre(6, 12));
  // With its id, or out of the room, the client asks no more.
  FromHost(3, CK_GAMESETTING, Setting());
  rig.clock.Advance(10000);
  room.OnUpkeepTimer();
  EXPECT_TRUE(Take().empty());
}

// A host whose machine stopped, or whose link was cut, sends nothing more,
// and no timer of the operating system notices while nothing waits to go.
TEST_F(ClientRoom, AHostSilentForTenSecondsIsLeftAsWhenItCloses) {
  Enter();
  room.OnRoomSocketEvent(host, kSocketConnect, 0);
  for (uint32_t second = 1; second < RoomClient::kHostSilenceMs / 1000; ++second) {
    rig.clock.Advance(1000);
    room.OnUpkeepTimer();
    if (second == 5) FromHost(3, CK_KEEPALIVE);  // heard: the ten seconds start again
  }
  EXPECT_TRUE(room.RoomOpen());
  rig.clock.Advance(5000);
  room.OnUpkeepTimer();
  EXPECT_TRUE(room.RoomOpen()) << "nine seconds since the keep-alive";
  rig.clock.Advance(1000);
  room.OnUpkeepTimer();
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_TRUE(port.Closed(host));
  EXPECT_EQ(rig.session.state, SessionState::kIdle);
  EXPECT_EQ(rig.shell.connectionLostBoxes, 1);
}

TEST_F(ClientRoom, AFrameThatCannotBeSentToTheHostLosesTheConnection) {
  Enter();
  Take();
  port[host].sendError = 10054;
  room.OwnTankChanged();
  room.OnUpkeepTimer();
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_EQ(rig.session.state, SessionState::kIdle);
  EXPECT_EQ(rig.shell.connectionLostBoxes, 1);
}

// The host goes away during a count down, or after its first game state:
// whatever this program hosts next starts from nothing of that room.
TEST_F(ClientRoom, AFormerClientHostsARoomThatPlayersCanEnter) {
  for (bool countingDown : {true, false}) {
    SCOPED_TRACE(countingDown ? "count down" : "first game state");
    Enter();
    if (countingDown) {
      FromHost(3, CK_COUNTDOWN, {3, 0, 0, 0});
    } else {
      GameState({testing::Tank(0, 0, 50, 50), testing::Tank(3, 3, 80, 80)}, {});
    }
    ASSERT_NE(rig.session.count, 0);
    room.OnRoomSocketEvent(host, kSocketClose, 0);
    ASSERT_EQ(rig.session.state, SessionState::kIdle);
    EXPECT_EQ(rig.session.count, 0);

    ASSERT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kOpened);
    const SocketHandle guest = port.Arrive();
    room.OnRoomSocketEvent(room.RoomSocket(), kSocketAccept, 0);
    Body name;
    BuildSendName(name, "guest", "sesame");
    port.Deliver(guest, FrameBytes(0, CK_SEND_NAME, name));
    room.OnRoomSocketEvent(guest, kSocketRead, 0);
    EXPECT_FALSE(port.Closed(guest));
    EXPECT_EQ(world.players.size(), 2u);
    EXPECT_EQ(KindsOf(ParseFrames(port[guest].sent))[1], CK_GAMESETTING);
    room.LeaveRoom();
  }
}

// Each CK_GAMESETTING_END would copy the whole object list and rebuild the
// mini map's picture: a flood of them costs one of each a period, and a
// battle that starts meanwhile starts from the map as the host last sent it.
TEST_F(ClientRoom, AFloodOfMapEndsCostsOneMiniMapAPeriod) {
  Enter();
  rig.clock.Advance(kCoalescePeriodMs);
  const int rebuilds = rig.shell.mapChanges;
  for (int i = 0; i < 5000; ++i) {
    FromHost(3, CK_GAMESETTING_END);
    if (i % 50 == 0) room.OnShortTimer();
  }
  EXPECT_EQ(rig.shell.mapChanges, rebuilds + 1);
  FromHost(3, CK_GAME_OBJECT, ObjectBody(kAppendObject | 3, objects[1]));
  FromHost(3, CK_GAMESETTING_END);
  rig.clock.Advance(kCoalescePeriodMs);
  room.OnShortTimer();
  EXPECT_EQ(rig.shell.mapChanges, rebuilds + 2);
  EXPECT_EQ(world.pristineObjects.size(), 4u);

  FromHost(3, CK_GAME_OBJECT, ObjectBody(kAppendObject | 4, objects[2]));
  FromHost(3, CK_GAMESETTING_END);  // put off: within the period
  EXPECT_EQ(world.pristineObjects.size(), 4u);
  FromHost(3, CK_GAME_RESET);
  EXPECT_EQ(world.pristineObjects.size(), 5u);
  EXPECT_EQ(world.map.objects.size(), 5u);
  EXPECT_EQ(rig.shell.mapChanges, rebuilds + 3);
}

TEST_F(ClientRoom, WhatTheHostSendsIsBoundedBeforeItIsUsed) {
  Enter();
  FromHost(3, CK_GAMESETTING, Setting(65535, 65535, 0));
  EXPECT_EQ(world.setting.viewWidth, kMaxViewWidth);
  EXPECT_EQ(world.setting.viewHeight, kMaxViewHeight);
  EXPECT_EQ(world.comm, kMinComm);
  FromHost(3, CK_GAMESETTING, Setting(0, 1, 40));
  EXPECT_EQ(world.setting.viewWidth, kMinViewWidth);
  EXPECT_EQ(world.setting.viewHeight, kMinViewHeight);

  // Bodies that do not have their kind's layout change nothing.
  const size_t before = world.players.size();
  Body list = List({testing::Tank(0, 0, 1, 1)});
  list[0] = 2;  // the count says two, one follows
  FromHost(3, CK_PLAYER_LIST, list);
  std::vector<Player> many(kMaxPlayers + 1, testing::Tank(9, 9, 1, 1));
  FromHost(3, CK_PLAYER_LIST, List(many));
  FromHost(3, CK_GAMESETTING, {1, 2, 3});
  FromHost(3, CK_COUNTDOWN, {3, 0});
  EXPECT_EQ(world.players.size(), before);
  EXPECT_EQ(world.setting.viewHeight, kMinViewHeight);
  EXPECT_EQ(rig.session.state, SessionState::kInRoom);

  for (size_t i = 0; i <= kMaxClientObjects; ++i)
    FromHost(3, CK_GAME_OBJECT, ObjectBody(kAppendObject, objects[0]));
  EXPECT_EQ(world.map.objects.size(), kMaxClientObjects);
}

TEST_F(ClientRoom, GameStatesMirrorTheKnownPlayersAndReplaceTheShells) {
  Enter();
  Player moved = testing::Tank(3, 3, 400.5, 300.25, 90);
  moved.controls = control::kForward;
  Shot shot = FreshShotSlot();
  shot.owner = 0;
  shot.state = kShotFlying;
  shot.x = 10;
  GameState({testing::Tank(0, 0, 60, 70), testing::Tank(42, 1, 5, 5), moved}, {shot, FreshShotSlot()});
  ASSERT_EQ(world.players.size(), 2u);
  EXPECT_EQ(double{world.players[0].x}, 60);
  EXPECT_EQ(double{world.players[1].x}, 400.5);
  EXPECT_EQ(world.players[1].bodyAngle, 90);
  EXPECT_EQ(uint32_t{world.players[1].controls}, control::kForward);
  ASSERT_EQ(world.shots.slots.size(), 2u);
  EXPECT_EQ(double{world.shots.slots[0].x}, 10);
  EXPECT_EQ(rig.session.count, 3);  // in the room, the count-down screen shows 3
  EXPECT_EQ(rig.shell.gameStates, 1);

  // A game state that comes as a plain frame is not one.
  Body plain;
  const std::vector<Player> one = {testing::Tank(3, 3, 1, 1)};
  BuildGameState(plain, one, {});
  FromHost(3, CK_GAME_STATE, plain);
  EXPECT_EQ(double{world.players[1].x}, 400.5);
}

TEST_F(ClientRoom, TheBattleCountsDownRunsAndEndsWithTheHostsRecords) {
  Enter();
  rig.battle.effects.clear();
  FromHost(3, CK_GAME_RESET);
  for (int32_t v : {3, 2, 1}) FromHost(3, CK_COUNTDOWN, Count(v));
  EXPECT_EQ(rig.session.state, SessionState::kCountDown);
  FromHost(3, CK_COUNTDOWN, Count(9));  // not a count
  EXPECT_EQ(rig.session.count, 1);
  FromHost(3, CK_COUNTDOWN, Count(0));
  EXPECT_EQ(rig.session.state, SessionState::kRunning);
  EXPECT_THAT(rig.battle.effects, ElementsAre(0, 0, 0, 1, 1));
  EXPECT_EQ(rig.battle.timers.count(kTimerRedraw), 1u);

  Body record;
  BuildDamageRecord(record, {0, damage_target::kTank | damage_target::kDestroyed, 3, 1});
  FromHost(3, CK_DAMAGE_RECORD, record);
  FromHost(3, CK_GAME_END);
  EXPECT_EQ(rig.session.state, SessionState::kGameResult);
  EXPECT_THAT(world.damageLog, ElementsAre(DamageRecord{0, 129, 3, 1}));
  EXPECT_THAT(rig.battle.calls, ElementsAre("reset controls", "hide result", "close dialogs", "show result"));
}

TEST_F(ClientRoom, SoundEventsAreHeardOnlyNearTheListenerAndNeverInTheCountDown) {
  Enter();
  world.players[1].x = 1000;
  world.players[1].y = 1000;
  rig.battle.effects.clear();
  // Three quarters of a view width to the right: inside the sniper shot's
  // rectangle of twice the view, outside a normal shot's of one view.
  Body sniper, normal;
  BuildSoundEvent(sniper, {sound_event::kFire, 1, 0, 0, 1000 + kViewWidth * 3 / 4, 1000});
  BuildSoundEvent(normal, {sound_event::kFire, 0, 0, 0, 1000 + kViewWidth * 3 / 4, 1000});
  FromHost(3, CK_COUNTDOWN, Count(3));
  rig.battle.effects.clear();
  FromHost(3, CK_SOUND_EVENT, sniper);
  EXPECT_TRUE(rig.battle.effects.empty());
  rig.session.state = SessionState::kRunning;
  FromHost(3, CK_SOUND_EVENT, sniper);
  FromHost(3, CK_SOUND_EVENT, normal);
  EXPECT_THAT(rig.battle.effects, ElementsAre(6));
}

TEST_F(ClientRoom, ALostHostLeavesTheClientIdleWithTheBox) {
  Enter();
  room.OnRoomSocketEvent(host, kSocketClose, 0);
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_TRUE(port.Closed(host));
  EXPECT_EQ(rig.session.state, SessionState::kIdle);
  EXPECT_EQ(rig.shell.connectionLostBoxes, 1);
  // A late event of the old socket finds nothing to do.
  room.OnRoomSocketEvent(host, kSocketClose, 0);
  EXPECT_EQ(rig.shell.connectionLostBoxes, 1);

  // A host that announces a frame no receive buffer can hold is as good as lost.
  Enter();
  port.Deliver(host, {0, 0, 5, 0, 0xFF, 0xFF});
  ReadAll();
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_EQ(rig.shell.connectionLostBoxes, 2);
}

TEST_F(ClientRoom, DirectEntryResolvesTheTypedHostOrSaysItCannot) {
  rig.lookup.names["localhost"] = 0x0100007F;
  EXPECT_EQ(room.DirectEntry("no.such.host"), 0);
  EXPECT_THAT(rig.messages.shown, ElementsAre("指定されたホストには接続できません。"));
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_EQ(rig.session.state, SessionState::kIdle);

  EXPECT_EQ(room.DirectEntry("localhost"), 1);
  EXPECT_EQ(room.HostAddress(), 0x0100007Fu);
  room.LeaveRoom();
  EXPECT_EQ(world.ownPlayerId, kNoPlayerId);
  EXPECT_EQ(rig.session.state, SessionState::kIdle);
  EXPECT_EQ(room.DirectEntry("192.168.0.5"), 1);
  EXPECT_EQ(room.HostAddress(), kHostAddress);
  EXPECT_THAT(rig.lookup.asked, ElementsAre("no.such.host", "localhost"));
}

TEST_F(ClientRoom, ConnectionFailuresAreShownAndLeaveNoRoomSocket) {
  port.connectError = kConnectionRefused;
  EXPECT_EQ(room.JoinRoom(kHostAddress), 0);
  port.connectError = 10060;
  EXPECT_EQ(room.JoinRoom(kHostAddress), 0);
  EXPECT_THAT(rig.messages.shown, ElementsAre("サーバーはリッスンしていません。", "接続に失敗しました。[%08x]"));
  EXPECT_FALSE(room.RoomOpen());

  // A refusal reported later by the connect event.
  ASSERT_EQ(room.JoinRoom(kHostAddress), 1);
  host = room.RoomSocket();
  room.OnRoomSocketEvent(host, kSocketConnect, kConnectionRefused);
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_EQ(rig.session.state, SessionState::kIdle);
  EXPECT_EQ(rig.messages.shown.back(), "接続に失敗しました。");
}

TEST_F(ClientRoom, TheOwnTankDialogsChoiceGoesToTheHost) {
  Enter();
  Take();
  world.players[1].team = 5;
  world.players[1].picture = 2;
  room.OwnTankChanged();
  std::vector<SentFrame> sent = Take();
  ASSERT_THAT(KindsOf(sent), ElementsAre(CK_TEAMCHANGE));
  EXPECT_EQ(sent[0].playerId, 3);
  EXPECT_EQ(sent[0].body, (std::vector<uint8_t>{5, 2}));
}

}  // namespace
}  // namespace bkm

namespace bkm {
namespace {

// Chat through the one dispatcher: a line from the host is shown when it is
// meant for the own player; the own line goes to the host alone.
TEST_F(ClientRoom, ChatLinesMeantForTheOwnPlayerAreShownAndOwnLinesGoToTheHost) {
  Enter();  // own id 3 in team 3; the host, id 0, in team 0
  Take();
  Body line;
  BuildChat(line, 0, kChatEverybody, "welcome");
  FromHost(0, CK_CHAT, line);
  BuildChat(line, 0, 0, "team zero only");
  FromHost(0, CK_CHAT, line);
  BuildChat(line, 9, kChatEverybody, "nobody");
  FromHost(0, CK_CHAT, line);
  ASSERT_EQ(rig.shell.chatLines.size(), 1u);
  EXPECT_STREQ(rig.shell.chatLines[0].text, "welcome");

  SubmitChatInput(room.Chat(), "thanks", ChatMode::kTeam, rig.shell);
  std::vector<SentFrame> sent = Take();
  ASSERT_THAT(KindsOf(sent), ElementsAre(CK_CHAT));
  ChatBody chat;
  ASSERT_TRUE(ReadChat(sent[0].body, chat));
  EXPECT_EQ(chat.speaker, 3);
  EXPECT_EQ(chat.team, 3);
  EXPECT_EQ(chat.text, "thanks");
  EXPECT_EQ(rig.shell.chatLines.size(), 2u);  // its own line, shown once, here
}

}  // namespace
}  // namespace bkm
