// The lobby dialog under the real dialog manager and list view: the lobby's
// frames arrive as WM_USER+2 notices, lines go to the top, a header click
// sorts by the column's text, a selected line shows its room's comment, and
// the entry button sends the typed password for a locked room.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/win32/wide_text.h"
#include "game/base/window_messages.h"
#include "game/lobby/lobby_dialog_ids.h"
#include "game/lobby/testing/lobby_fakes.h"
#include "game/net/testing/recording_log.h"
#include "game/lobby/win32/lobby_dialog.h"
#include "game/net/message_kind.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/frame_bytes.h"
#include "game/world/world.h"

namespace bkm {
namespace {

LobbyRoomEntry Room(uint32_t sequence, uint16_t id, const char* name, uint16_t players, uint16_t max, bool locked) {
  LobbyRoomEntry e;
  e.sequence = sequence;
  e.roomId = id;
  e.players = players;
  e.maxPlayers = max;
  e.state = kLobbyBeforeBattle;
  e.hasPassword = locked ? 1 : 0;
  std::strcpy(e.name, name);
  std::strcpy(e.creator, "作成者");
  std::strcpy(e.comment, "部屋の説明 ");
  std::strcat(e.comment, name);
  return e;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::wstring Cell(HWND list, int item, int column) {
  wchar_t text[256] = L"";
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = text;
  it.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&it));
  return text;
}

std::vector<std::wstring> Names(HWND list) {
  std::vector<std::wstring> names;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) names.push_back(Cell(list, i, 0));
  return names;
}

std::wstring Text(HWND dialog, int id) {
  wchar_t text[1024] = L"";
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

class LobbyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.playerName, "player");
    std::strcpy(settings.lobbyHost, "lobby.test");
    world.ownPlayerId = kNoPlayerId;
    clock.now = 60000;
    dialog = view.Create(GetModuleHandleW(nullptr), lobby);
    ASSERT_NE(dialog, nullptr);
    list = GetDlgItem(dialog, IDC_LOBBY_ROOMS);
    lobby.OpenLobby();
    ASSERT_NE(socket, kNoSocket);
    Deliver(CK_VERSION, {1, 0, 0, 4});
  }
  void TearDown() override { view.Destroy(); }

  // The frame arrives as the socket layer reports it: a read notice posted
  // to the lobby dialog.
  void Deliver(uint16_t kind, const std::vector<uint8_t>& body) {
    sockets.Deliver(socket, testing::FrameBytes(0, kind, body));
    PostMessageW(dialog, kMsgLobbySocket, static_cast<WPARAM>(socket), MAKELPARAM(kSocketRead, 0));
    Pump();
  }
  void DeliverRoom(const LobbyRoomEntry& e) {
    Body body;
    BuildLobbyRoomEntry(body, e);
    Deliver(CK_LOBBY_ROOM_LIST, body);
  }
  void ClickHeader(int column) {
    NMLISTVIEW click{};
    click.hdr = {list, IDC_LOBBY_ROOMS, LVN_COLUMNCLICK};
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(dialog, WM_NOTIFY, IDC_LOBBY_ROOMS, reinterpret_cast<LPARAM>(&click));
  }
  void Select(int item) {
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&it));
    Pump();
  }

  testing::FakeSocketPort sockets;
  testing::OneHostLookup names;
  testing::SetClock clock;
  testing::NotedMessages messages;
  testing::RecordingLobbyShell shell;
  LobbyDialog view;
  Settings settings;
  World world;
  Session session{};
  SocketHandle socket = kNoSocket;
  int32_t registered = 0;
  testing::RecordingLog log;
  LobbyClient lobby{{sockets, names, clock, messages, log, view, shell, settings, world, session, socket, registered}};
  HWND dialog = nullptr;
  HWND list = nullptr;
};

TEST_F(LobbyDialogTest, TheDialogShowsItsColumnsCountersAndAMaskedPassword) {
  EXPECT_TRUE(IsWindowVisible(dialog)) << "the lobby command shows it";
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
  const int widths[] = {100, 80, 40, 60, 60, 32};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0), widths[i]) << i;
  HWND password = GetDlgItem(dialog, IDC_LOBBY_PASSWORD);
  EXPECT_TRUE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(SendMessageW(password, EM_GETLIMITTEXT, 0, 0), 31);
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_SHOWSELALWAYS);

  Body counters;
  BuildLobbyCounters(counters, {12, 3, 20, 100, 2000, 30000});
  Deliver(CK_LOBBY_COUNTERS, counters);
  EXPECT_EQ(Text(dialog, IDC_LOBBY_COUNTERS), L"3 部屋| 接続数 20人| ロビー内 12人| 本日 100人| 月間 2000人| 年間 30000人");
}

TEST_F(LobbyDialogTest, LinesGoToTheTopAndAHeaderClickSortsByText) {
  DeliverRoom(Room(0, 1, "A", 1, 8, false));
  DeliverRoom(Room(1, 2, "B", 10, 20, true));
  DeliverRoom(Room(2, 3, "C", 9, 20, false));
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"C", L"B", L"A"}));
  EXPECT_EQ(Cell(list, 1, 1), L"作成者");
  EXPECT_EQ(Cell(list, 1, 2), L"0");
  EXPECT_EQ(Cell(list, 1, 3), L"10/20");
  EXPECT_EQ(Cell(list, 1, 4), L"開始前");
  EXPECT_EQ(Cell(list, 1, 5), L"○");
  EXPECT_EQ(Cell(list, 0, 5), L"");

  ClickHeader(3);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"A", L"B", L"C"})) << "1/8, 10/20, 9/20 as text";
  ClickHeader(3);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"C", L"B", L"A"}));
  ClickHeader(0);
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"A", L"B", L"C"}));

  Deliver(CK_LOBBY_ROOM_LIST, [] {
    Body b;
    BuildLobbyRoomEntry(b, Room(0, kNoLobbyRoom, "", 0, 0, false));
    return b;
  }());
  EXPECT_TRUE(Names(list).empty()) << "an empty list";
}

TEST_F(LobbyDialogTest, ASelectedLineShowsItsCommentAndTheButtonAsksToEnter) {
  DeliverRoom(Room(0, 7, "A", 1, 8, false));
  DeliverRoom(Room(1, 8, "B", 2, 8, true));
  Select(0);
  EXPECT_EQ(Text(dialog, IDC_LOBBY_INFO), L"[COMMENT]\r\n部屋の説明 B");

  SetDlgItemTextW(dialog, IDC_LOBBY_PASSWORD, L"secret");
  const size_t before = sockets[socket].sent.size();
  SendDlgItemMessageW(dialog, IDC_LOBBY_ENTER, BM_CLICK, 0, 0);
  Pump();
  const auto frames = testing::ParseFrames(
      std::vector<uint8_t>(sockets[socket].sent.begin() + static_cast<long>(before), sockets[socket].sent.end()));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].kind, CK_LOBBY_ENTRY);
  EXPECT_EQ(frames[0].body[0], 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(frames[0].body.data() + 2), "secret");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LOBBY_ENTER))) << "until the answer comes";

  Deliver(CK_LOBBY_ENTRY, {1, 0, 0, 0, 0x7F, 0, 0, 1});
  EXPECT_EQ(shell.joined, (std::vector<uint32_t>{0x0100007F}));
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LOBBY_ENTER)));
}

TEST_F(LobbyDialogTest, TheCloseBoxHidesTheDialogAndEndsTheLobbyConnectionOutsideARoom) {
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(socket, kNoSocket);
  EXPECT_TRUE(shell.gameWindowsShown);
}

// The connect deadline is the dialog's own timer: an address that does not
// answer in time gives way to the next when the timer's message comes.
TEST_F(LobbyDialogTest, TheDialogsTimerEndsTheWaitForAnAddressThatDoesNotAnswer) {
  lobby.CloseLobbyView();
  names.addresses = {0x0100007F, 0x0200007F};
  lobby.OpenLobby();
  const SocketHandle first = socket;
  ASSERT_EQ(sockets[first].connectedTo.address, 0x0100007Fu);
  clock.now += 5000;
  const DWORD start = GetTickCount();
  while (socket == first && GetTickCount() - start < 15000) {
    Pump();
    Sleep(20);
  }
  ASSERT_NE(socket, first) << "the timer's message came";
  EXPECT_EQ(sockets[socket].connectedTo.address, 0x0200007Fu);
  EXPECT_TRUE(sockets.Closed(first));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("[10060]"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace bkm
