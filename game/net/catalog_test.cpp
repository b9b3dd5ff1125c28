#include "game/net/catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace bkm {
namespace {

Player MakePlayer(uint16_t id, const char* name) {
  Player p{};
  p.id = id;
  p.team = static_cast<uint8_t>(id % 20);
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.picture = 3;
  p.connected = 1;
  p.x = 100.5 + id;
  p.y = -7.25;
  p.scopeDistance = 600;
  p.bodyAngle = 359;
  p.barrelAngle = 12;
  p.controls = 0x211;
  p.hitPoints = 10;
  p.rank = kNoRank;
  return p;
}

Shot MakeShot(uint16_t owner) {
  Shot s{};
  s.owner = owner;
  s.picture = kShellPicture;
  s.x = 3.5;
  s.y = 4.5;
  s.direction = 90;
  s.rangeLeft = 480;
  s.damage = 1;
  s.constant = 1;
  s.speed = 20;
  s.width = s.height = 5;
  return s;
}

TEST(CatalogTest, GameSettingCarriesTheSettingsAndTheMapHeader) {
  MapData map;
  map.SetName("ABCDEFGHIJ");  // ten characters fill the field with the terminator
  map.width = 2000;
  map.height = -1;
  map.objects.resize(3);
  GameSetting setting{kViewWidth, kViewHeight, kTankHalfSize, 9, 5, 30, 7};
  Body body;
  BuildGameSetting(body, setting, 40, map);
  ASSERT_EQ(body.size(), kGameSettingBodyBytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&body[11]), 11), std::string("ABCDEFGHIJ\0", 11));
  GameSettingBody read;
  ASSERT_TRUE(ReadGameSetting(body, read));
  EXPECT_EQ(read.setting.viewWidth, 480);
  EXPECT_EQ(read.setting.tankHalfSize, 15);
  EXPECT_EQ(read.setting.speed, 9);
  EXPECT_EQ(read.setting.hp, 30);
  EXPECT_EQ(read.setting.rotate, 7);
  EXPECT_EQ(read.comm, 40);
  EXPECT_STREQ(read.mapName, "ABCDEFGHIJ");
  EXPECT_EQ(read.mapWidth, 2000);
  EXPECT_EQ(read.mapHeight, -1);
  EXPECT_EQ(read.objectCount, 3u);

  map.SetName("ab");
  BuildGameSetting(body, setting, 40, map);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&body[11]), 11), std::string("ab\0\0\0\0\0\0\0\0\0", 11));

  body[21] = 'X';  // the map name loses its terminator
  EXPECT_TRUE(ReadGameSetting(body, read));
  std::memset(&body[11], 'X', 11);
  EXPECT_FALSE(ReadGameSetting(body, read));
}

TEST(CatalogTest, PlayerListRoundTripsAndAnEmptyListIsFourZeroBytes) {
  Body body;
  BuildPlayerList(body, {});
  EXPECT_EQ(body, (Body{0, 0, 0, 0}));

  std::vector<Player> players = {MakePlayer(0, "ホスト"), MakePlayer(7, std::string(32, 'n').c_str())};
  players[1].connected = 0;
  BuildPlayerList(body, players);
  ASSERT_EQ(body.size(), 4u + 2 * 41);
  PlayerListBody read;
  ASSERT_TRUE(ReadPlayerList(body, read));
  ASSERT_EQ(read.count, 2);
  EXPECT_EQ(read.entries[1].id, 7);
  EXPECT_EQ(read.entries[1].team, 7);
  EXPECT_EQ(read.entries[1].connected, 0u);
  EXPECT_EQ(std::string(read.entries[1].name), std::string(32, 'n'));
  EXPECT_EQ(read.entries[1].picture, 3);
  EXPECT_STREQ(read.entries[0].name, "ホスト");
}

TEST(CatalogTest, GameStateOfTwentyTanksAndTenShellsIs1048BytesAndRoundTrips) {
  std::vector<Player> players;
  for (uint16_t i = 0; i < 20; ++i) players.push_back(MakePlayer(i, "p"));
  std::vector<Shot> shots(10, MakeShot(kFreeShotOwner));
  shots[4] = MakeShot(9);
  Body body;
  BuildGameState(body, players, shots);
  ASSERT_EQ(body.size(), 1048u);
  GameStateView view;
  ASSERT_TRUE(ReadGameState(body, view));
  ASSERT_EQ(view.TankCount(), 20u);
  ASSERT_EQ(view.ShotCount(), 10);
  EXPECT_EQ(view.TankId(19), 19);
  Player mirrored{};
  view.ApplyTank(19, mirrored);
  EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&mirrored) + kPlayerWireOffset,
                        reinterpret_cast<uint8_t*>(&players[19]) + kPlayerWireOffset, kPlayerWireBytes),
            0);
  EXPECT_EQ(mirrored.id, 0) << "only the moving part is copied";
  Shot s = view.ShotAt(4);
  EXPECT_EQ(std::memcmp(&s, &shots[4], sizeof s), 0);
}

TEST(CatalogTest, ChatTextsOfOneTo255BytesOnly) {
  Body body;
  ASSERT_TRUE(BuildChat(body, 3, kChatEverybody, std::string(255, 'x')));
  EXPECT_EQ(body.size(), 259u);
  ChatBody chat;
  ASSERT_TRUE(ReadChat(body, chat));
  EXPECT_EQ(chat.speaker, 3);
  EXPECT_EQ(chat.team, 255);
  EXPECT_EQ(chat.text, std::string(255, 'x'));
  EXPECT_FALSE(BuildChat(body, 3, 1, ""));
  EXPECT_FALSE(BuildChat(body, 3, 1, std::string(256, 'x')));
}

TEST(CatalogTest, SmallBodiesRoundTrip) {
  Body body;
  MapObject object{6, 50, 0x8003, 1, 2, -10, 20, 30, 40};
  BuildGameObject(body, kAppendObject | 12, object);
  GameObjectBody go;
  ASSERT_TRUE(ReadGameObject(body, go));
  EXPECT_TRUE(go.Append());
  EXPECT_EQ(go.Position(), 12u);
  EXPECT_EQ(std::memcmp(&go.object, &object, sizeof object), 0);

  int32_t count = 0;
  BuildCountdown(body, -1);
  ASSERT_TRUE(ReadCountdown(body, count));
  EXPECT_EQ(count, -1);

  DamageRecord damage{4, damage_target::kTank | damage_target::kDestroyed, 9, 2}, dr{};
  BuildDamageRecord(body, damage);
  EXPECT_EQ(body, (Body{4, 0, 129, 9, 0, 0, 0, 2}));
  ASSERT_TRUE(ReadDamageRecord(body, dr));
  EXPECT_EQ(uint32_t{dr.target}, 9u);

  SoundEvent sound{sound_event::kHit, 1, 1, 0, 300, -2}, se{};
  BuildSoundEvent(body, sound);
  ASSERT_TRUE(ReadSoundEvent(body, se));
  EXPECT_EQ(int32_t{se.y}, -2);

  BuildSendName(body, "なまえ", "secret");
  ASSERT_EQ(body.size(), 65u);
  SendNameBody name;
  ASSERT_TRUE(ReadSendName(body, name));
  EXPECT_STREQ(name.name, "なまえ");
  EXPECT_STREQ(name.password, "secret");

  ControlState controls = 0;
  BuildControl(body, 0x2A1);
  ASSERT_TRUE(ReadControl(body, controls));
  EXPECT_EQ(controls, 0x2A1u);

  TeamChangeBody team;
  BuildTeamChange(body, 5, 2);
  ASSERT_TRUE(ReadTeamChange(body, team));
  EXPECT_EQ(team.team, 5);
  EXPECT_EQ(team.picture, 2);

  BuildVersion(body);
  EXPECT_EQ(body, (Body{1, 0, 0, 4}));
  EXPECT_TRUE(IsSameVersion(body));
}

TEST(CatalogTest, OtherVersionsDiffer) {
  for (Body other : {Body{1, 0, 0, 5}, Body{0, 0, 0, 4}, Body{4, 0, 0, 1}, Body{1, 0, 0},
                     Body{1, 0, 0, 4, 0}, Body{}})
    EXPECT_FALSE(IsSameVersion(other)) << other.size();
}

// Every reader against bodies that are short, long or lie about their counts.
TEST(CatalogTest, ReadersRefuseBodiesThatDoNotMatchTheirLayout) {
  Body players;
  std::vector<Player> list = {MakePlayer(0, "a"), MakePlayer(1, "b")};
  BuildPlayerList(players, list);
  Body state;
  std::vector<Shot> shots(3, MakeShot(1));
  BuildGameState(state, list, shots);
  auto with = [](Body b, size_t at, uint8_t v) { b[at] = v; return b; };
  auto cut = [](Body b, size_t n) { b.resize(b.size() - n); return b; };
  auto grow = [](Body b) { b.push_back(0); return b; };

  GameSettingBody gs;
  PlayerListBody pl;
  GameStateView view;
  GameObjectBody go;
  int32_t i32;
  DamageRecord dr;
  ChatBody chat;
  SoundEvent se;
  SendNameBody sn;
  ControlState cs;
  TeamChangeBody tc;
  Body name;
  BuildSendName(name, "n", "p");
  struct Case {
    const char* what;
    bool accepted;
  } cases[] = {
      {"game setting short", ReadGameSetting(Body(33), gs)},
      {"game setting long", ReadGameSetting(Body(35), gs)},
      {"player list without count", ReadPlayerList(Body(3), pl)},
      {"player list count above the bytes", ReadPlayerList(with(players, 0, 3), pl)},
      {"player list count below the bytes", ReadPlayerList(with(players, 0, 1), pl)},
      {"player list negative count", ReadPlayerList(Body{0xFF, 0xFF, 0xFF, 0xFF}, pl)},
      {"player list of 21", ReadPlayerList(with(Body(4 + 21 * 41, 0), 0, 21), pl)},
      {"player list name without terminator", [&] {
         Body b = players;
         std::memset(&b[4 + 7], 'x', 33);
         return ReadPlayerList(b, pl);
       }()},
      {"game state short", ReadGameState(cut(state, 1), view)},
      {"game state long", ReadGameState(grow(state), view)},
      {"game state tank count lies", ReadGameState(with(state, 0, 3), view)},
      {"game state shell count lies", ReadGameState(with(state, 4, 4), view)},
      {"game state of 21 tanks", ReadGameState(with(Body(8 + 21 * 36, 0), 0, 21), view)},
      {"game state header only", ReadGameState(Body(7), view)},
      {"game object short", ReadGameObject(Body(25), go)},
      {"countdown short", ReadCountdown(Body(3), i32)},
      {"damage record long", ReadDamageRecord(Body(9), dr)},
      {"chat shorter than its length", ReadChat(Body{0, 0, 255, 5, 'a'}, chat)},
      {"chat longer than its length", ReadChat(Body{0, 0, 255, 1, 'a', 'b'}, chat)},
      {"chat of length 0", ReadChat(Body{0, 0, 255, 0}, chat)},
      {"sound event short", ReadSoundEvent(Body(11), se)},
      {"send name short", ReadSendName(cut(name, 1), sn)},
      {"send name without terminators", ReadSendName(Body(65, 'x'), sn)},
      {"control long", ReadControl(Body(5), cs)},
      {"team change short", ReadTeamChange(Body(1), tc)},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.accepted) << c.what;
  // The high 16 bits of the shell count carry nothing.
  EXPECT_TRUE(ReadGameState(with(state, 6, 1), view));
  EXPECT_EQ(view.ShotCount(), 3);
}

TEST(CatalogTest, LobbyRoomEntryHasTheFieldsAtTheirOffsets) {
  LobbyRoomEntry e;
  e.sequence = 0;
  e.roomId = 0x1234;
  e.reservations = 2;
  e.players = 3;
  e.maxPlayers = 20;
  e.state = kLobbyInBattle;
  e.hasPassword = 1;
  std::strcpy(e.creator, "maker");
  std::strcpy(e.name, "room");
  std::strcpy(e.comment, "line 1\r\nline 2");
  Body body;
  BuildLobbyRoomEntry(body, e);
  ASSERT_EQ(body.size(), kLobbyRoomEntryBytes);
  EXPECT_EQ(body[4], 0x34);
  EXPECT_EQ(body[5], 0x12);
  EXPECT_EQ(body[10], 20);
  EXPECT_EQ(body[12], 2);
  EXPECT_EQ(body[16], 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&body[20])), "maker");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&body[53])), "room");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&body[74])), "line 1\r\nline 2");
  LobbyRoomEntry read;
  ASSERT_TRUE(ReadLobbyRoomEntry(body, read));
  EXPECT_EQ(read.roomId, 0x1234);
  EXPECT_EQ(read.reservations, 2);
  EXPECT_EQ(read.players, 3);
  EXPECT_EQ(read.state, 2u);
  EXPECT_STREQ(read.comment, "line 1\r\nline 2");
}

TEST(CatalogTest, LobbyRoomSettingIsTheRecordByteForByte) {
  RoomSetting setting{};
  setting.maxIn = 8;
  setting.comm = 40;
  std::strcpy(setting.name, "name");
  std::strcpy(setting.comment, "comment");
  std::strcpy(setting.password, "pass");
  std::strcpy(setting.mngPassword, "mng");
  Body body;
  BuildLobbyRoomSetting(body, setting);
  ASSERT_EQ(body.size(), 602u);
  EXPECT_EQ(std::memcmp(body.data(), &setting, sizeof setting), 0);
  RoomSetting read{};
  ASSERT_TRUE(ReadLobbyRoomSetting(body, read));
  EXPECT_EQ(std::memcmp(&read, &setting, sizeof setting), 0);
}

TEST(CatalogTest, LobbyAnswersAndRequests) {
  Body body;
  BuildLobbyEntryRequest(body, 7, "secret");
  ASSERT_EQ(body.size(), 34u);
  LobbyEntryRequest request;
  ASSERT_TRUE(ReadLobbyEntryRequest(body, request));
  EXPECT_EQ(request.roomId, 7);
  EXPECT_STREQ(request.password, "secret");

  // The address travels as its bytes stand: 127.0.0.1 is 7F 00 00 01.
  LobbyEntryAnswer answer;
  ASSERT_TRUE(ReadLobbyEntryAnswer(Body{1, 0, 0, 0, 0x7F, 0, 0, 1}, answer));
  EXPECT_EQ(answer.allowed, 1u);
  const uint8_t loopback[4] = {0x7F, 0, 0, 1};
  EXPECT_EQ(std::memcmp(&answer.hostAddress, loopback, 4), 0);
  BuildLobbyEntryAnswer(body, answer);
  EXPECT_EQ(body, (Body{1, 0, 0, 0, 0x7F, 0, 0, 1}));

  LobbyCounters counters{12, 3, 20, 100, 2000, 30000};
  BuildLobbyCounters(body, counters);
  ASSERT_EQ(body.size(), 18u);
  LobbyCounters read;
  ASSERT_TRUE(ReadLobbyCounters(body, read));
  EXPECT_EQ(read.lobbyPlayers, 12);
  EXPECT_EQ(read.connections, 20);
  EXPECT_EQ(read.thisYear, 30000u);

  BuildLobbyRoomState(body, 5, 3);
  EXPECT_EQ(body, (Body{5, 0, 3, 0, 0, 0}));
}

TEST(CatalogTest, LobbyReadersRefuseWhatDoesNotFit) {
  LobbyRoomEntry entry;
  Body entryBody;
  BuildLobbyRoomEntry(entryBody, entry);
  Body unterminated = entryBody;
  std::memset(&unterminated[74], 'x', kRoomCommentBytes);
  RoomSetting setting{};
  Body settingBody(602, 0);
  std::memset(&settingBody[538], 'x', 32);
  LobbyEntryRequest request;
  Body requestBody(34, 'x');
  uint32_t verdict = 0;
  LobbyEntryAnswer answer;
  LobbyCounters counters;
  LobbyRoomStateBody state;
  const struct {
    const char* what;
    bool accepted;
  } cases[] = {
      {"entry short", ReadLobbyRoomEntry(Body(586), entry)},
      {"entry comment without terminator", ReadLobbyRoomEntry(unterminated, entry)},
      {"setting long", ReadLobbyRoomSetting(Body(603), setting)},
      {"setting password without terminator", ReadLobbyRoomSetting(settingBody, setting)},
      {"entry request password without terminator", ReadLobbyEntryRequest(requestBody, request)},
      {"verdict short", ReadLobbyVerdict(Body(3), verdict)},
      {"entry answer long", ReadLobbyEntryAnswer(Body(9), answer)},
      {"counters short", ReadLobbyCounters(Body(17), counters)},
      {"room state long", ReadLobbyRoomState(Body(7), state)},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.accepted) << c.what;
}

}  // namespace
}  // namespace bkm
