#include "game/net/chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "common/bytes.h"
#include "common/shift_jis.h"
#include "game/net/connection_table.h"
#include "game/net/message_kind.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/wire.h"
#include "game/world/player_list.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr SocketHandle kHostSocket = 50;
// The host's connections: players 1, 2 and 3, and one not yet entered.
constexpr SocketHandle kSocketOf1 = 11, kSocketOf2 = 12, kSocketOf3 = 13, kUnbound = 14;

Player Named(uint16_t id, uint8_t team, const char* name) {
  Player p = testing::Tank(id, team, 0, 0);
  std::strncpy(p.name, name, sizeof p.name - 1);
  return p;
}

struct Line {
  uint16_t speaker;
  uint8_t team;
  std::string text;
  friend bool operator==(const Line&, const Line&) = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.speaker << "->" << int(l.team) << " \"" << l.text << "\"";
}

struct RecordingSink : ChatLineSink {
  void ShowChatLine(const ChatRecord& r) override { shown.push_back({r.speaker, r.team, r.text}); }
  std::vector<Line> shown;
};

// A room of the host (id 0, team 0) and three clients: 1 and 2 in team 2, 3
// in team 0; this process is the host or the client of player 1.
struct ChatRig {
  explicit ChatRig(bool hosting) : hosting(hosting), wire(port, world.ownPlayerId) {
    world.players = {Named(0, 0, "host"), Named(1, 2, "one"), Named(2, 2, "two"), Named(3, 0, "three")};
    world.ownPlayerId = hosting ? 0 : 1;
    for (auto [socket, id] : {std::pair{kSocketOf1, 1}, {kSocketOf2, 2}, {kSocketOf3, 3}, {kUnbound, 0xFFFF}}) {
      Connection c;
      c.socket = socket;
      c.playerId = static_cast<uint16_t>(id);
      clients.Append(std::move(c));
    }
    if (hosting) wire.SetHostTable(&clients);
  }
  ChatRoom Room() {
    return {wire, world, state, hosting, hosting ? kNoSocket : kHostSocket, hosting ? &clients : nullptr};
  }
  Player& P(uint16_t id) { return *FindPlayer(world.players, id); }

  // The chat lines each socket was sent, read back from the bytes.
  std::vector<Line> SentTo(SocketHandle s) {
    std::vector<Line> lines;
    const std::vector<uint8_t>& b = port[s].sent;
    for (size_t at = 0; at + kFrameOverhead <= b.size();) {
      const uint16_t kind = GetU16(&b[at + 2]), length = GetU16(&b[at + 4]);
      const uint8_t* body = &b[at + kFrameHeaderBytes];
      if (kind == CK_CHAT) {
        lines.push_back({GetU16(body), body[2], std::string(reinterpret_cast<const char*>(body + 4), body[3])});
      }
      at += kFrameOverhead + length;
    }
    return lines;
  }
  std::map<SocketHandle, std::vector<Line>> Relayed() {
    std::map<SocketHandle, std::vector<Line>> all;
    for (SocketHandle s : {kSocketOf1, kSocketOf2, kSocketOf3, kUnbound, kHostSocket}) {
      if (!SentTo(s).empty()) all[s] = SentTo(s);
    }
    return all;
  }
  int Receive(SocketHandle from, uint16_t headerId, const std::vector<uint8_t>& body) {
    return OnChatFrame(Room(), from, {headerId, CK_CHAT, body}, sink);
  }

  bool hosting;
  testing::FakeSocketPort port;
  World world;
  Wire wire;
  ConnectionTable clients;
  SessionState state = SessionState::kInRoom;
  RecordingSink sink;
};

std::vector<uint8_t> ChatBody(uint16_t speaker, uint8_t team, std::string_view text) {
  Body b;
  EXPECT_TRUE(BuildChat(b, speaker, team, text));
  return b;
}

TEST(ChatDelivery, HostShowsAndRelaysByTeamAndBattleStanding) {
  using Relay = std::map<SocketHandle, std::vector<Line>>;
  const Line team2{1, 2, "hi"}, all{1, 255, "hi"}, team0{1, 0, "hi"};
  struct Case {
    const char* what;
    SessionState state;
    uint8_t team;
    std::vector<uint16_t> outOfBattle;  // life dead, hit points 0
    bool hostShows;
    Relay relayed;
  } cases[] = {
      {"team line of team 2", SessionState::kInRoom, 2, {}, false, {{kSocketOf2, {team2}}}},
      {"line to everybody", SessionState::kInRoom, 255, {}, true, {{kSocketOf2, {all}}, {kSocketOf3, {all}}}},
      {"a line to another team reaches that team", SessionState::kRunning, 0, {}, true, {{kSocketOf3, {team0}}}},
      {"everybody in the battle", SessionState::kRunning, 255, {}, true, {{kSocketOf2, {all}}, {kSocketOf3, {all}}}},
      {"a dead speaker reaches only the dead", SessionState::kRunning, 255, {1, 3}, false, {{kSocketOf3, {all}}}},
      {"a dead speaker to a dead host", SessionState::kRunning, 255, {0, 1}, true, {}},
      {"after the battle everybody again", SessionState::kGameResult, 255, {1}, true,
       {{kSocketOf2, {all}}, {kSocketOf3, {all}}}},
      {"a living speaker reaches the dead too", SessionState::kRunning, 255, {2, 3, 0}, true,
       {{kSocketOf2, {all}}, {kSocketOf3, {all}}}},
  };
  for (const Case& c : cases) {
    ChatRig rig(true);
    rig.state = c.state;
    for (uint16_t id : c.outOfBattle) rig.P(id).life = kDead, rig.P(id).hitPoints = 0;
    EXPECT_EQ(rig.Receive(kSocketOf1, 1, ChatBody(1, c.team, "hi")), 0) << c.what;
    EXPECT_EQ(rig.sink.shown.size(), c.hostShows ? 1u : 0u) << c.what;
    // Never back to the speaker, never to a connection without a player.
    EXPECT_EQ(rig.Relayed(), c.relayed) << c.what;
  }
}

TEST(ChatDelivery, ClientShowsWhatIsMeantForItsPlayer) {
  struct Case {
    const char* what;
    SessionState state;
    uint16_t speaker;
    uint8_t team;
    std::vector<uint16_t> outOfBattle;
    bool shown;
  } cases[] = {
      {"own team", SessionState::kInRoom, 2, 2, {}, true},
      {"everybody", SessionState::kCountDown, 0, 255, {}, true},
      {"another team", SessionState::kInRoom, 0, 0, {}, false},
      {"a dead speaker while the own tank fights", SessionState::kRunning, 2, 255, {2}, false},
      {"a dead speaker to the dead", SessionState::kRunning, 2, 255, {2, 1}, true},
      {"a dead speaker after the battle", SessionState::kGameResult, 2, 255, {2}, true},
      {"a speaker not in the room", SessionState::kInRoom, 9, 255, {}, false},
  };
  for (const Case& c : cases) {
    ChatRig rig(false);
    rig.state = c.state;
    for (uint16_t id : c.outOfBattle) rig.P(id).life = kDead;
    rig.Receive(kHostSocket, c.speaker, ChatBody(c.speaker, c.team, "yo"));
    EXPECT_EQ(rig.sink.shown.size(), c.shown ? 1u : 0u) << c.what;
    EXPECT_THAT(rig.Relayed(), IsEmpty()) << c.what;  // a client relays nothing
  }
}

TEST(ChatDelivery, TheSenderSeesItsOwnLineOnceFromItsLocalEcho) {
  // A client of team 2 in team mode: the line goes to the host only, and is
  // shown once, by the input itself.
  ChatRig client(false);
  SubmitChatInput(client.Room(), "hi", ChatMode::kTeam, client.sink);
  EXPECT_THAT(client.SentTo(kHostSocket), ElementsAre(Line{1, 2, "hi"}));
  EXPECT_THAT(client.sink.shown, ElementsAre(Line{1, 2, "hi"}));

  // The host relays that line to the other team-2 player only, not back.
  ChatRig host(true);
  host.Receive(kSocketOf1, 1, ChatBody(1, 2, "hi"));
  EXPECT_THAT(host.SentTo(kSocketOf1), IsEmpty());
  EXPECT_THAT(host.SentTo(kSocketOf2), ElementsAre(Line{1, 2, "hi"}));

  // The host's own line reaches its clients by the same rules.
  SubmitChatInput(host.Room(), "go", ChatMode::kEverybody, host.sink);
  EXPECT_THAT(host.SentTo(kSocketOf3), ElementsAre(Line{0, 255, "go"}));
  EXPECT_THAT(host.sink.shown.back(), (Line{0, 255, "go"}));

  // An empty line is shown and not sent; team mode without an own player
  // addresses everybody.
  ChatRig empty(false);
  SubmitChatInput(empty.Room(), "", ChatMode::kTeam, empty.sink);
  EXPECT_THAT(empty.SentTo(kHostSocket), IsEmpty());
  EXPECT_THAT(empty.sink.shown, ElementsAre(Line{1, 2, ""}));
  empty.world.players.clear();
  SubmitChatInput(empty.Room(), "x", ChatMode::kTeam, empty.sink);
  EXPECT_THAT(empty.SentTo(kHostSocket), ElementsAre(Line{1, 255, "x"}));
}

TEST(ChatDelivery, BadFramesAreDropped) {
  const auto withLength = [](uint8_t length, std::string_view text) {
    std::vector<uint8_t> b = {1, 0, 255, length};
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  struct Case {
    const char* what;
    bool hosting;
    SocketHandle from;
    std::vector<uint8_t> body;
  } cases[] = {
      {"length above the body", true, kSocketOf1, withLength(5, "abc")},
      {"length below the body", true, kSocketOf1, withLength(2, "abc")},
      {"no text", true, kSocketOf1, withLength(0, "")},
      {"shorter than its head", true, kSocketOf1, {1, 0, 255}},
      {"a zero byte inside the text", true, kSocketOf1, withLength(3, std::string_view("a\0b", 3))},
      {"a speaker other than the connection's player", true, kSocketOf2, ChatBody(1, 255, "hi")},
      {"a connection without a player", true, kUnbound, ChatBody(0xFFFF, 255, "hi")},
      {"a socket without a connection", true, 99, ChatBody(1, 255, "hi")},
      {"a speaker not in the room", false, kHostSocket, ChatBody(7, 255, "hi")},
  };
  for (const Case& c : cases) {
    ChatRig rig(c.hosting);
    EXPECT_EQ(rig.Receive(c.from, 1, c.body), -1) << c.what;
    EXPECT_THAT(rig.sink.shown, IsEmpty()) << c.what;
    EXPECT_THAT(rig.Relayed(), IsEmpty()) << c.what;
  }
  // Before the player list has come, a client has no own player to show to.
  ChatRig early(false);
  early.world.ownPlayerId = kNoPlayerId;
  EXPECT_EQ(early.Receive(kHostSocket, 0, ChatBody(0, 255, "hi")), -1);
  // The host refuses to send a line of a speaker who left.
  ChatRig host(true);
  EXPECT_EQ(SendChat(host.Room(), "hi", 9, 255), -1);
  EXPECT_EQ(SendChat(host.Room(), std::string(256, 'x'), 0, 255), -1);
  EXPECT_THAT(host.Relayed(), IsEmpty());
}

// ---------------------------------------------------------------------------
// The chat list

struct FakeList : ChatListView {
  int AddLine(const std::string& text, uint32_t colour) override {
    lines.push_back({text, colour});
    return static_cast<int>(lines.size()) - 1;
  }
  void DeleteFirstLine() override { lines.erase(lines.begin()); }
  void Repaint() override { ++repaints; }
  std::vector<std::pair<std::string, uint32_t>> lines;
  int repaints = 0;
};

TEST(ChatList, NameAndTextInTheLinesColourAndNeverAsAFormat) {
  ChatRig rig(false);
  std::strcpy(rig.P(2).name, "%s%n");
  FakeList list;
  ShowChatLine(MakeChatRecord(2, 2, "team %d %s"), rig.world, SessionState::kInRoom, list);
  ShowChatLine(MakeChatRecord(0, 255, "all"), rig.world, SessionState::kInRoom, list);
  ShowChatLine(MakeChatRecord(1, 2, ""), rig.world, SessionState::kInRoom, list);
  EXPECT_THAT(list.lines, ElementsAre(std::pair<std::string, uint32_t>{"%s%n : team %d %s", kChatTeamColour},
                                      std::pair<std::string, uint32_t>{"host : all", kChatEverybodyColour},
                                      std::pair<std::string, uint32_t>{"one : ", kChatTeamColour}));
  EXPECT_EQ(list.repaints, 3);

  // Nothing of a speaker who is not in the room, nor before the own player is.
  ShowChatLine(MakeChatRecord(9, 255, "who"), rig.world, SessionState::kInRoom, list);
  rig.world.ownPlayerId = kNoPlayerId;
  ShowChatLine(MakeChatRecord(0, 255, "early"), rig.world, SessionState::kInRoom, list);
  EXPECT_EQ(list.lines.size(), 3u);
}

TEST(ChatList, WhileRunningASpeakerWithoutHitPointsReachesOnlyTheFallen) {
  ChatRig rig(false);
  rig.P(2).hitPoints = 0;
  FakeList list;
  ShowChatLine(MakeChatRecord(2, 255, "a"), rig.world, SessionState::kRunning, list);
  EXPECT_THAT(list.lines, IsEmpty());
  ShowChatLine(MakeChatRecord(2, 255, "b"), rig.world, SessionState::kGameResult, list);
  rig.P(1).hitPoints = 0;
  ShowChatLine(MakeChatRecord(2, 255, "c"), rig.world, SessionState::kRunning, list);
  ASSERT_EQ(list.lines.size(), 2u);
  EXPECT_EQ(list.lines[1].first, "two : c");
}

TEST(ChatList, TheThousandAndFirstLineDropsTheFirst) {
  ChatRig rig(false);
  FakeList list;
  for (int i = 0; i < 1001; ++i) {
    ShowChatLine(MakeChatRecord(0, 255, std::to_string(i)), rig.world, SessionState::kInRoom, list);
    ASSERT_LE(list.lines.size(), kChatListLines);
  }
  EXPECT_EQ(list.lines.front().first, "host : 1");
  EXPECT_EQ(list.lines.back().first, "host : 1000");
  ShowChatLine(MakeChatRecord(0, 255, "more"), rig.world, SessionState::kInRoom, list);
  EXPECT_EQ(list.lines.size(), kChatListLines);
  EXPECT_EQ(list.lines.front().first, "host : 2");
}

// ---------------------------------------------------------------------------
// Texts and modes

TEST(ChatText, LinesAreCutOnACharacterBoundary) {
  const std::string kana = "\x82\xA0";   // one double-byte character
  const std::string halfWidth = "\xB1";  // half-width katakana: one byte
  struct Case {
    std::string text;
    size_t max;
    std::string cut;
  } cases[] = {
      {"abc", 2, "ab"},
      {kana + kana, 3, kana},
      {kana + kana, 4, kana + kana},
      {"a" + kana, 2, "a"},
      {halfWidth + kana, 3, halfWidth + kana},
      {"a\x82", 10, "a"},  // a lead byte without its second byte is no character
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutShiftJis(c.text, c.max), c.cut) << c.text.size() << " into " << c.max;

  // 150 double-byte characters typed: 127 of them fit the 255 bytes.
  std::string typed;
  for (int i = 0; i < 150; ++i) typed += "\x93\xFA";
  ChatRig rig(false);
  SubmitChatInput(rig.Room(), typed, ChatMode::kEverybody, rig.sink);
  ASSERT_EQ(rig.SentTo(kHostSocket).size(), 1u);
  EXPECT_EQ(rig.SentTo(kHostSocket)[0].text, typed.substr(0, 254));
  SubmitChatInput(rig.Room(), "a" + typed, ChatMode::kEverybody, rig.sink);
  EXPECT_EQ(rig.SentTo(kHostSocket)[1].text, ("a" + typed).substr(0, 255));
}

TEST(ChatText, ModesAndTheirButtonTexts) {
  EXPECT_EQ(ChatModeFrom(0), ChatMode::kEverybody);
  EXPECT_EQ(ChatModeFrom(1), ChatMode::kTeam);
  EXPECT_EQ(ChatModeFrom(2), ChatMode::kEverybody);
  EXPECT_EQ(ChatModeFrom(~uintptr_t{0}), ChatMode::kEverybody);
  EXPECT_EQ(NextChatMode(NextChatMode(ChatMode::kEverybody)), ChatMode::kEverybody);
  EXPECT_STREQ(ChatModeButtonText(ChatMode::kEverybody), "全体(&C)");
  EXPECT_STREQ(ChatModeButtonText(NextChatMode(ChatMode::kEverybody)), "チーム(&C)");
}

}  // namespace
}  // namespace bkm
