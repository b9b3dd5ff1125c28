#include "game/lobby/lobby_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/lobby/testing/lobby_fakes.h"
#include "game/net/testing/recording_log.h"
#include "game/net/message_kind.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {
namespace {

using testing::FrameBytes;
using testing::KindsOf;
using testing::ParseFrames;

const Body kVersion{1, 0, 0, 4};

LobbyRoomEntry Room(uint32_t sequence, uint16_t id, const char* name, bool locked = false) {
  LobbyRoomEntry e;
  e.sequence = sequence;
  e.roomId = id;
  e.players = 1;
  e.maxPlayers = 8;
  e.state = kLobbyBeforeBattle;
  e.hasPassword = locked ? 1 : 0;
  std::strcpy(e.name, name);
  std::strcpy(e.comment, "comment of ");
  std::strcat(e.comment, name);
  return e;
}

Body EntryBody(const LobbyRoomEntry& e) {
  Body b;
  BuildLobbyRoomEntry(b, e);
  return b;
}

Body Answer(uint32_t allowed, uint32_t address) {
  Body b;
  BuildLobbyEntryAnswer(b, {allowed, address});
  return b;
}

class LobbyClientTest : public ::testing::Test {
 protected:
  LobbyClientTest() {
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.playerName, "player");
    std::strcpy(settings.lobbyHost, "lobby.test");
    settings.room.maxIn = 8;
    std::strcpy(settings.room.name, "my room");
    std::strcpy(settings.room.password, "entry");
    world.ownPlayerId = kNoPlayerId;
    shell.onReapply = [this] { lobby.ReportRoomState(); };
  }

  // The lobby's frame arrives in one read event.
  void Deliver(uint16_t kind, const Body& body) {
    sockets.Deliver(socket, FrameBytes(0, kind, body));
    lobby.OnLobbySocketEvent(socket, kSocketRead, 0);
  }
  std::vector<testing::SentFrame> Sent() { return ParseFrames(sockets[lastSocket].sent); }
  void ConnectAndIdentify() {
    ASSERT_EQ(lobby.ConnectLobby(), 1);
    lastSocket = socket;
    Deliver(CK_VERSION, kVersion);
  }
  void HostARoom() {
    MakeHostPlayer(world.players, "player", 10);
    world.ownPlayerId = 0;
    session.state = SessionState::kInRoom;
    shell.roomOpen = true;
  }

  testing::FakeSocketPort sockets;
  testing::OneHostLookup names;
  testing::SetClock clock;
  testing::NotedMessages messages;
  testing::RecordingLobbyView view;
  testing::RecordingLobbyShell shell;
  Settings settings;
  World world;
  Session session{};
  SocketHandle socket = kNoSocket;
  SocketHandle lastSocket = kNoSocket;
  int32_t registered = 0;
  testing::RecordingLog log;
  LobbyClient lobby{{sockets, names, clock, messages, log, view, shell, settings, world, session, socket, registered}};
};

TEST_F(LobbyClientTest, RegisteringWithoutAConnectionConnectsIdentifiesAndSendsTheSetting) {
  HostARoom();
  lobby.RegisterRoom();
  ASSERT_NE(socket, kNoSocket);
  lastSocket = socket;
  EXPECT_TRUE(lobby.RegistrationPending());
  EXPECT_TRUE(Sent().empty()) << "the lobby speaks first";

  Deliver(CK_VERSION, kVersion);
  auto sent = Sent();
  ASSERT_EQ(KindsOf(sent), (std::vector<uint16_t>{CK_SEND_NAME, CK_LOBBY_ROOM_LIST, CK_LOBBY_REGISTER}));
  EXPECT_EQ(sent[0].playerId, 0) << "the own player id as it stands";
  ASSERT_EQ(sent[0].body.size(), 65u);
  EXPECT_STREQ(reinterpret_cast<const char*>(sent[0].body.data()), "player");
  EXPECT_EQ(sent[0].body, [] {
    Body b(65, 0);
    std::memcpy(b.data(), "player", 6);
    return b;
  }()) << "the name and 32 zeros";
  EXPECT_TRUE(sent[1].body.empty());
  EXPECT_FALSE(lobby.RegistrationPending());

  Deliver(CK_LOBBY_REGISTER, {1, 0, 0, 0});
  sent = Sent();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3].kind, CK_LOBBY_ROOM_SETTING);
  EXPECT_EQ(std::memcmp(sent[3].body.data(), &settings.room, sizeof settings.room), 0);
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(sent[4].kind, CK_LOBBY_ROOM_STATE) << "entering the state again reports it";
  EXPECT_EQ(sent[4].body, (Body{1, 0, 1, 0, 0, 0}));
}

TEST_F(LobbyClientTest, ARefusedRegistrationShowsThePortMessageAndKeepsTheConnection) {
  HostARoom();
  ConnectAndIdentify();
  lobby.RegisterRoom();
  EXPECT_EQ(KindsOf(Sent()).back(), CK_LOBBY_REGISTER) << "sent at once on an identified connection";
  Deliver(CK_LOBBY_REGISTER, {0, 0, 0, 0});
  ASSERT_EQ(messages.info.size(), 1u);
  EXPECT_NE(messages.info[0].find("4913"), std::string::npos);
  EXPECT_EQ(registered, 0);
  EXPECT_TRUE(lobby.Connected());
  EXPECT_EQ(Sent().size(), 3u) << "no room setting";
}

TEST_F(LobbyClientTest, ALobbyOfAnotherVersionClosesTheViewWithTheUpdateMessage) {
  lobby.OpenLobby();
  EXPECT_TRUE(view.visible);
  EXPECT_FALSE(shell.gameWindowsShown);
  lastSocket = socket;
  Deliver(CK_VERSION, {1, 0, 0, 3});
  EXPECT_FALSE(lobby.Connected());
  EXPECT_FALSE(view.visible);
  EXPECT_TRUE(shell.gameWindowsShown);
  ASSERT_EQ(messages.errors.size(), 1u);
  EXPECT_EQ(messages.errors[0], "最新バージョンのソフトに更新した後、改めて接続して下さい。");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(LobbyClientTest, OpeningTheLobbyAgainAsksForTheListAtOnce) {
  lobby.OpenLobby();
  lastSocket = socket;
  Deliver(CK_VERSION, kVersion);
  lobby.CloseLobbyView();
  EXPECT_FALSE(lobby.Connected()) << "out of any room the lobby connection ends with the view";
  HostARoom();
  lobby.OpenLobby();
  lastSocket = socket;
  Deliver(CK_VERSION, kVersion);
  lobby.CloseLobbyView();
  EXPECT_TRUE(lobby.Connected()) << "in a room it stays";
  lobby.OpenLobby();
  EXPECT_EQ(KindsOf(Sent()), (std::vector<uint16_t>{CK_SEND_NAME, CK_LOBBY_ROOM_LIST, CK_LOBBY_ROOM_LIST}));
  EXPECT_EQ(shell.dialogsCancelled, 2);
}

TEST_F(LobbyClientTest, ACountDownIsReportedAsTheBattleAndAStateOnlyWhenRegistered) {
  HostARoom();
  ConnectAndIdentify();
  lobby.ReportRoomState();
  EXPECT_EQ(Sent().size(), 2u) << "not registered: nothing";
  lobby.RegisterRoom();
  Deliver(CK_LOBBY_REGISTER, {9, 9, 9, 9});
  AdmitPlayer(world.players, 1, "second", 10);
  struct {
    SessionState state;
    uint8_t reported;
  } cases[] = {{SessionState::kCountDown, 3}, {SessionState::kRunning, 3}, {SessionState::kGameResult, 4},
               {SessionState::kInRoom, 1}};
  for (const auto& c : cases) {
    session.state = c.state;
    lobby.ReportRoomState();
    EXPECT_EQ(Sent().back().body, (Body{2, 0, c.reported, 0, 0, 0})) << static_cast<int>(c.state);
  }
}

TEST_F(LobbyClientTest, ChangedRoomSettingsGoToTheLobbyOnlyWhenRegistered) {
  HostARoom();
  ConnectAndIdentify();
  lobby.RoomSettingChanged();
  EXPECT_EQ(Sent().size(), 2u);
  lobby.RegisterRoom();
  Deliver(CK_LOBBY_REGISTER, {1, 0, 0, 0});
  std::strcpy(settings.room.comment, "changed");
  lobby.RoomSettingChanged();
  ASSERT_EQ(Sent().back().kind, CK_LOBBY_ROOM_SETTING);
  EXPECT_STREQ(reinterpret_cast<const char*>(Sent().back().body.data() + 25), "changed");
}

TEST_F(LobbyClientTest, TheCountersLine) {
  ConnectAndIdentify();
  Body body;
  BuildLobbyCounters(body, {12, 3, 20, 100, 2000, 30000});
  Deliver(CK_LOBBY_COUNTERS, body);
  EXPECT_EQ(view.counterLine, "3 部屋| 接続数 20人| ロビー内 12人| 本日 100人| 月間 2000人| 年間 30000人");
}

TEST_F(LobbyClientTest, NewLinesGoToTheTopAndAFirstEntryReplacesTheList) {
  ConnectAndIdentify();
  Deliver(CK_LOBBY_ROOM_LIST, EntryBody(Room(0, 1, "A")));
  Deliver(CK_LOBBY_ROOM_LIST, EntryBody(Room(1, 2, "B")));
  Deliver(CK_LOBBY_ROOM_LIST, EntryBody(Room(2, 3, "C")));
  EXPECT_EQ(view.lines, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(lobby.InformationFor(2), "[COMMENT]\r\ncomment of B");

  Deliver(CK_LOBBY_ROOM_LIST, EntryBody(Room(0, 9, "D")));
  EXPECT_EQ(view.lines, (std::vector<std::string>{"D"}));
  EXPECT_EQ(lobby.InformationFor(2), std::nullopt) << "a line of the old list finds no room";

  Deliver(CK_LOBBY_ROOM_LIST, EntryBody(Room(0, kNoLobbyRoom, "")));
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(lobby.Rooms().size(), 0u);
}

TEST_F(LobbyClientTest, BadFramesFromTheLobbyAreDropped) {
  HostARoom();
  ConnectAndIdentify();
  Deliver(CK_LOBBY_REGISTER, {1, 0, 0, 0});
  EXPECT_EQ(registered, 0) << "no registration was asked for";
  EXPECT_EQ(Sent().size(), 2u);
  Body unterminated = EntryBody(Room(0, 1, "A"));
  std::memset(&unterminated[53], 'x', 21);
  Deliver(CK_LOBBY_ROOM_LIST, unterminated);
  Deliver(CK_LOBBY_ROOM_LIST, Body(586, 0));
  sockets.Deliver(socket, FrameBytes(0, CK_LOBBY_ROOM_LIST | kAcknowledgementFlag, EntryBody(Room(0, 1, "A"))));
  lobby.OnLobbySocketEvent(socket, kSocketRead, 0);
  Deliver(24, {});
  EXPECT_TRUE(view.lines.empty());
  EXPECT_TRUE(lobby.Connected());

  // A frame longer than any receive buffer can hold can never be completed.
  sockets.Deliver(socket, {0, 0, CK_LOBBY_COUNTERS, 0, 0xFF, 0xFF});
  lobby.OnLobbySocketEvent(socket, kSocketRead, 0);
  EXPECT_FALSE(lobby.Connected());
}

TEST_F(LobbyClientTest, TheRefreshButtonSendsOneRequestInTenSeconds) {
  ConnectAndIdentify();
  clock.now = 9999;
  lobby.RefreshPressed();
  EXPECT_EQ(view.boxes.size(), 1u) << "the first press counts from system start";
  clock.now = 10000;
  lobby.RefreshPressed();
  clock.now = 19999;
  lobby.RefreshPressed();
  ASSERT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(view.boxes[1], "前回の更新から１０秒以内はリストの更新を行えません。");
  EXPECT_EQ(KindsOf(Sent()), (std::vector<uint16_t>{CK_SEND_NAME, CK_LOBBY_ROOM_LIST, CK_LOBBY_ROOM_LIST}));
  clock.now = 20000;
  lobby.RefreshPressed();
  EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(LobbyClientTest, EnteringSendsThePasswordOnlyForALockedRoom) {
  ConnectAndIdentify();
  lobby.EnterPressed(LobbyLine{5, false}, "typed");
  auto sent = Sent();
  ASSERT_EQ(sent.back().kind, CK_LOBBY_ENTRY);
  EXPECT_EQ(sent.back().body, [] {
    Body b(34, 0);
    b[0] = 5;
    return b;
  }());
  EXPECT_STREQ(settings.room.password, "");
  EXPECT_FALSE(view.entryEnabled);

  Deliver(CK_LOBBY_ENTRY, Answer(0, 0));
  EXPECT_EQ(view.boxes, (std::vector<std::string>{"入室できません。"}));
  EXPECT_TRUE(view.entryEnabled);

  lobby.EnterPressed(LobbyLine{6, true}, std::string(40, 'p'));
  EXPECT_EQ(std::string(settings.room.password), std::string(31, 'p')) << "at most 31 characters";
  EXPECT_STREQ(reinterpret_cast<const char*>(Sent().back().body.data() + 2), settings.room.password);

  const size_t before = Sent().size();
  lobby.EnterPressed(std::nullopt, "x");
  EXPECT_EQ(Sent().size(), before) << "no line chosen";
  EXPECT_STREQ(settings.room.password, "");
  shell.roomOpen = true;
  std::strcpy(settings.room.password, "kept");
  lobby.EnterPressed(LobbyLine{6, true}, "x");
  EXPECT_STREQ(settings.room.password, "kept") << "in a room the button does nothing";
}

TEST_F(LobbyClientTest, AReservationWaitsForTheAnswerWithTheAddress) {
  lobby.OpenLobby();
  lastSocket = socket;
  Deliver(CK_VERSION, kVersion);
  Deliver(CK_LOBBY_ENTRY, Answer(1, 0x0200007F));
  EXPECT_TRUE(shell.joined.empty()) << "no request waits for this answer";

  lobby.EnterPressed(LobbyLine{5, true}, "pw");
  Deliver(CK_LOBBY_ENTRY, Answer(1, 0));
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_NE(view.boxes[0].find("入室予約"), std::string::npos);
  EXPECT_FALSE(view.entryEnabled);
  EXPECT_TRUE(view.visible);

  Deliver(CK_LOBBY_ENTRY, Answer(1, 0x0100007F));
  ASSERT_EQ(shell.joined, (std::vector<uint32_t>{0x0100007F}));
  EXPECT_FALSE(lobby.Connected()) << "the lobby connection ends before the room is joined";
  EXPECT_FALSE(view.visible);
  EXPECT_TRUE(shell.gameWindowsShown);
  EXPECT_TRUE(view.entryEnabled);
  EXPECT_STREQ(settings.room.password, "pw") << "the password the host will be sent";
}

TEST_F(LobbyClientTest, ALostConnectionIsShownOnlyWhileTheViewIsVisible) {
  HostARoom();
  lobby.RegisterRoom();
  lastSocket = socket;
  Deliver(CK_VERSION, kVersion);
  Deliver(CK_LOBBY_REGISTER, {1, 0, 0, 0});
  const int reapplied = shell.reapplied;
  lobby.OnLobbySocketEvent(socket, kSocketClose, 0);
  EXPECT_FALSE(lobby.Connected());
  EXPECT_EQ(registered, 0);
  EXPECT_TRUE(messages.errors.empty()) << "a playing host loses its registration silently";
  EXPECT_EQ(shell.reapplied, reapplied + 1);

  lobby.OpenLobby();
  lastSocket = socket;
  Deliver(CK_VERSION, kVersion);
  lobby.EnterPressed(LobbyLine{1, false}, "");
  lobby.OnLobbySocketEvent(socket, kSocketClose, 0);
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(messages.errors, (std::vector<std::string>{"ロビーから切断されました。"}));
  EXPECT_TRUE(view.entryEnabled) << "no answer can come any more";
}

TEST_F(LobbyClientTest, FailuresToConnectLeaveNoSocket) {
  lobby.OpenLobby();
  lobby.OnLobbySocketEvent(socket, kSocketConnect, 10061);
  EXPECT_FALSE(lobby.Connected());
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(messages.errors.back(), "ロビーへの接続に失敗しました。");

  std::strcpy(settings.lobbyHost, "nowhere.test");
  HostARoom();
  lobby.RegisterRoom();
  EXPECT_FALSE(lobby.Connected());
  EXPECT_FALSE(lobby.RegistrationPending()) << "nothing is left to send a registration on";
  EXPECT_EQ(messages.errors.back(), "指定されたホストは存在しません。[%d]");
  EXPECT_EQ(messages.lastValue, 11001);
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[LOBBY]ロビーへの接続に失敗しました。 lobby.test (127.0.0.1:2236) [10061]",
                                                 "[LOBBY]指定されたホストは存在しません。 nowhere.test [11001]"}))
      << "each failure in the error log with the host tried and the code";
}

// LobbyHost names three lobbies: one that does not answer gives way to the
// next, whatever the way it fails, and the one that answers is the lobby.
TEST_F(LobbyClientTest, AnAddressThatDoesNotAnswerGivesWayToTheNext) {
  names.addresses = {0x0100007F, 0x0200007F, 0x0300007F};
  struct Case {
    const char* how;
    std::function<void(LobbyClient&, SocketHandle, testing::SetClock&)> fail;
    int code;
  } cases[] = {
      {"connect refused", [](LobbyClient& l, SocketHandle s, auto&) { l.OnLobbySocketEvent(s, kSocketConnect, 10061); },
       10061},
      {"closed before the version", [](LobbyClient& l, SocketHandle s, auto&) { l.OnLobbySocketEvent(s, kSocketClose, 10054); },
       10054},
      {"deadline", [](LobbyClient& l, SocketHandle, testing::SetClock& c) {
         c.now += 5000;
         l.OnConnectDeadline();
       }, 10060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    log.lines.clear();
    messages.errors.clear();
    lobby.OpenLobby();
    ASSERT_EQ(sockets[socket].connectedTo.address, 0x0100007Fu);
    EXPECT_EQ(view.deadlineMs, 5000u) << "another address is left";
    const SocketHandle first = socket;
    clock.now += 4990;
    view.deadlineMs = 0;
    lobby.OnConnectDeadline();
    EXPECT_EQ(socket, first) << "a deadline notice before its time changes nothing";
    EXPECT_EQ(view.deadlineMs, 10u) << "but the rest is waited";
    clock.now -= 4990;

    c.fail(lobby, socket, clock);
    EXPECT_TRUE(sockets.Closed(first));
    ASSERT_NE(socket, first);
    EXPECT_EQ(sockets[socket].connectedTo.address, 0x0200007Fu);
    EXPECT_TRUE(view.visible) << "the player sees nothing of it";
    EXPECT_TRUE(messages.errors.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "[LOBBY]ロビーへの接続に失敗しました。 lobby.test (127.0.0.1:2236) [" + std::to_string(c.code) + "]");

    lastSocket = socket;
    Deliver(CK_VERSION, kVersion);
    EXPECT_EQ(KindsOf(Sent()), (std::vector<uint16_t>{CK_SEND_NAME, CK_LOBBY_ROOM_LIST}));
    EXPECT_EQ(view.deadlineMs, 0u) << "this lobby answered";
    EXPECT_EQ(lobby.State(), LobbyState::kIdentified);
    lobby.OnLobbySocketEvent(socket, kSocketClose, 0);
    EXPECT_EQ(messages.errors, (std::vector<std::string>{"ロビーから切断されました。"}))
        << "a lobby that answered and then ends is not replaced by another";
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(LobbyClientTest, WhenNoAddressAnswersTheFailureIsShownOnceAndEachIsLogged) {
  names.addresses = {0x0100007F, 0x0200007F, 0x0300007F};
  HostARoom();
  sockets.connectError = 10065;  // the first connect call fails at once
  lobby.RegisterRoom();
  ASSERT_EQ(sockets[socket].connectedTo.address, 0x0200007Fu);
  EXPECT_TRUE(lobby.RegistrationPending());
  lobby.OnLobbySocketEvent(socket, kSocketConnect, 10061);
  ASSERT_EQ(sockets[socket].connectedTo.address, 0x0300007Fu);
  EXPECT_EQ(view.deadlineMs, 0u) << "the last address waits for the system's verdict";
  EXPECT_TRUE(lobby.RegistrationPending()) << "the registration waits for the lobby that answers";
  lobby.OnLobbySocketEvent(socket, kSocketConnect, 10060);
  EXPECT_FALSE(lobby.Connected());
  EXPECT_EQ(lobby.State(), LobbyState::kNone);
  EXPECT_EQ(messages.errors, (std::vector<std::string>{"ロビーへの接続に失敗しました。"}));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[LOBBY]ロビーへの接続に失敗しました。 lobby.test (127.0.0.1:2236) [10065]",
                                                 "[LOBBY]ロビーへの接続に失敗しました。 lobby.test (127.0.0.2:2236) [10061]",
                                                 "[LOBBY]ロビーへの接続に失敗しました。 lobby.test (127.0.0.3:2236) [10060]"}));
}

TEST_F(LobbyClientTest, TheConnectionStatesFollowTheLobbysAnswers) {
  lobby.OpenLobby();
  lastSocket = socket;
  EXPECT_EQ(lobby.State(), LobbyState::kConnecting);
  lobby.EnterPressed(LobbyLine{5, false}, "");
  EXPECT_TRUE(Sent().empty()) << "no entry before the lobby has the name";
  EXPECT_TRUE(view.entryEnabled);
  Deliver(CK_VERSION, kVersion);
  Deliver(CK_VERSION, kVersion);
  EXPECT_EQ(Sent().size(), 2u) << "a second version changes nothing";
  lobby.EnterPressed(LobbyLine{5, false}, "");
  EXPECT_EQ(lobby.State(), LobbyState::kEntering);
  Deliver(CK_LOBBY_ENTRY, Answer(1, 0));
  EXPECT_EQ(lobby.State(), LobbyState::kEntering) << "a reservation still waits";
  Deliver(CK_LOBBY_ENTRY, Answer(0, 0));
  EXPECT_EQ(lobby.State(), LobbyState::kIdentified);

  HostARoom();
  lobby.RegisterRoom();
  EXPECT_EQ(lobby.State(), LobbyState::kRegistering);
  lobby.RegisterRoom();
  EXPECT_EQ(KindsOf(Sent()).back(), CK_LOBBY_REGISTER);
  EXPECT_EQ(Sent().size(), 4u) << "one request while one waits";
  Deliver(CK_LOBBY_REGISTER, {1, 0, 0, 0});
  EXPECT_EQ(lobby.State(), LobbyState::kRegistered);
  EXPECT_EQ(registered, 1);
  lobby.UnregisterRoom();
  EXPECT_EQ(lobby.State(), LobbyState::kNone);
  EXPECT_EQ(registered, 0);
}

}  // namespace
}  // namespace bkm
