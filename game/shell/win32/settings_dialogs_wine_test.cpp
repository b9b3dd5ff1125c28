// The settings dialogs under the real dialog manager: masked and limited
// fields, what OK stores, the fields a battle or a client's room disables,
// the own tank lists, and the handles the dialogs record while open.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/win32/app.h"
#include "game/resources/resource.h"
#include "game/shell/win32/settings_dialogs.h"
#include "common/win32/testing/dialog_script.h"
#include "common/win32/wide_text.h"
#include "game/world/player_list.h"

namespace bkm {
namespace {

bool Masked(HWND d, int id) { return (GetWindowLongW(GetDlgItem(d, id), GWL_STYLE) & ES_PASSWORD) != 0; }
LRESULT Limit(HWND d, int id) { return SendDlgItemMessageW(d, id, EM_GETLIMITTEXT, 0, 0); }
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
std::wstring WindowTitle(HWND w) {
  wchar_t title[128] = L"";
  GetWindowTextW(w, title, 128);
  return title;
}
constexpr int kFileNameBox = 1148;  // the open-file dialog's file name box

class SettingsDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&app.ctx.plain, 0, sizeof app.ctx.plain);
    app.ctx.plain.instance = GetModuleHandleW(nullptr);
    Settings& s = app.ctx.plain.settings;
    std::strcpy(s.playerName, "tanker");
    std::strcpy(s.map, "missing.mpd");
    s.interval = 33;
    s.game = {kViewWidth, kViewHeight, kTankHalfSize, 7, 5, 10, 7};
    s.room.maxIn = 10;
    s.room.comm = 40;
    std::strcpy(s.room.password, "secret");
    app.ctx.world.map = EmptyMap();
    app.ctx.world.map.SetName("arena");
  }
  App app;
};

TEST_F(SettingsDialogs, RoomDialogMasksItsPasswordsLimitsItsFieldsAndStoresOnOk) {
  struct Seen {
    bool maskedEntry, maskedManagement, plainName;
    LRESULT name, password, management, comment, maxIn, comm;
    bool recorded;
  } seen{};
  DialogScript script;
  script.steps = {
      [&](HWND d) {
        seen = {Masked(d, IDC_ROOM_PASSWORD), Masked(d, IDC_ROOM_MNG_PASSWORD), !Masked(d, IDC_ROOM_NAME), Limit(d, IDC_ROOM_NAME), Limit(d, IDC_ROOM_PASSWORD),
                Limit(d, IDC_ROOM_MNG_PASSWORD), Limit(d, IDC_ROOM_COMMENT), Limit(d, IDC_ROOM_MAX_IN), Limit(d, IDC_ROOM_COMM),
                app.ctx.plain.roomSettingsDialog == d};
        return true;
      },
      SetText(IDC_ROOM_NAME, L""), SetText(IDC_ROOM_COMMENT, L"一行目\r\n二行目"), SetText(IDC_ROOM_MAX_IN, L"abc"), SetText(IDC_ROOM_COMM, L"-5"),
      SetText(IDC_ROOM_MNG_PASSWORD, L"管理"), Press(IDOK)};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowRoomSettingsDialog(app); }));
  EXPECT_TRUE(seen.maskedEntry && seen.maskedManagement && seen.plainName);
  EXPECT_EQ(seen.name, 20);
  EXPECT_EQ(seen.password, 31);
  EXPECT_EQ(seen.management, 31);
  EXPECT_EQ(seen.comment, 512);
  EXPECT_EQ(seen.maxIn, 2);
  EXPECT_EQ(seen.comm, 3);
  EXPECT_TRUE(seen.recorded);
  EXPECT_EQ(app.ctx.plain.roomSettingsDialog, nullptr);
  const RoomSetting& room = app.ctx.plain.settings.room;
  EXPECT_STREQ(room.name, "NO NAME");
  EXPECT_STREQ(room.comment, "一行目\r\n二行目");
  EXPECT_STREQ(room.mngPassword, "管理");
  EXPECT_STREQ(room.password, "secret");
  EXPECT_EQ(room.maxIn, 2) << "not a number reads as 0";
  EXPECT_EQ(room.comm, 10);
}

TEST_F(SettingsDialogs, DirectEntryMasksThePasswordAndStoresTheTextsAsTyped) {
  bool masked = false;
  DialogScript script;
  script.steps = {[&](HWND d) {
                    masked = Masked(d, IDC_ENTRY_PASSWORD) && Text(d, IDC_ENTRY_PASSWORD) == L"secret" && Text(d, IDC_ENTRY_NAME) == L"tanker";
                    return true;
                  },
                  SetText(IDC_ENTRY_NAME, L""), SetText(IDC_ENTRY_HOST, L"127.0.0.1"), Press(IDOK)};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowDirectEntryDialog(app); }));
  EXPECT_TRUE(masked);
  EXPECT_STREQ(app.ctx.plain.settings.playerName, "") << "no NO NAME rule here";
  EXPECT_STREQ(app.ctx.plain.directEntryHost, "127.0.0.1");
}

TEST_F(SettingsDialogs, DuringABattleTheNameIsFixedButTheIntervalChanges) {
  for (SessionState state : {SessionState::kCountDown, SessionState::kRunning, SessionState::kInRoom}) {
    app.ctx.plain.session.state = state;
    bool nameEnabled = true;
    DialogScript script;
    script.steps = {[&](HWND d) { return nameEnabled = Enabled(d, IDC_USER_NAME) && Enabled(d, IDC_USER_NAME_LABEL), true; },
                    SetText(IDC_USER_NAME, L"other"), SetText(IDC_USER_INTERVAL, L"60"), Press(IDOK)};
    EXPECT_TRUE(RunScripted(script, [&] { return ShowUserSettingsDialog(app); }));
    const bool battle = state != SessionState::kInRoom;
    EXPECT_EQ(nameEnabled, !battle);
    EXPECT_STREQ(app.ctx.plain.settings.playerName, battle ? "tanker" : "other");
    EXPECT_EQ(app.ctx.plain.settings.interval, 60);
    std::strcpy(app.ctx.plain.settings.playerName, "tanker");
  }
}

TEST_F(SettingsDialogs, ANameTypedWhileAClientsCountDownBeganIsNotTaken) {
  app.ctx.plain.session.state = SessionState::kInRoom;
  DialogScript script;
  script.steps = {SetText(IDC_USER_NAME, L"other"), SetText(IDC_USER_INTERVAL, L"60"), [&](HWND d) {
                    app.ctx.plain.session.state = SessionState::kCountDown;  // the host's CK_COUNTDOWN
                    return Press(IDOK)(d);
                  }};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowUserSettingsDialog(app); }));
  EXPECT_STREQ(app.ctx.plain.settings.playerName, "tanker");
  EXPECT_EQ(app.ctx.plain.settings.interval, 60);
}

TEST_F(SettingsDialogs, AClientInARoomSeesTheGameSettingsDisabledAndOkKeepsTheHostsMap) {
  app.ctx.plain.session.state = SessionState::kInRoom;
  bool anyEnabled = true;
  std::wstring mapName;
  DialogScript script;
  script.steps = {[&](HWND d) {
                    anyEnabled = false;
                    for (int id : {IDC_GAME_MAP_BUTTON, IDC_GAME_HP, IDC_GAME_MAP_NAME, IDC_GAME_NOA, IDC_GAME_SPEED, IDC_GAME_ROTATE}) anyEnabled |= Enabled(d, id);
                    mapName = Text(d, IDC_GAME_MAP_NAME);
                    return true;
                  },
                  SetText(IDC_GAME_HP, L"50"), Press(IDOK)};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowGameSettingsDialog(app); }));
  EXPECT_FALSE(anyEnabled);
  EXPECT_EQ(mapName, L"arena");
  EXPECT_EQ(app.ctx.world.map.Name(), "arena");
  EXPECT_EQ(app.ctx.plain.settings.game.hp, 10);
}

TEST_F(SettingsDialogs, AClientInARoomSeesTheRoomsGameSettingsNotItsOwn) {
  app.ctx.plain.session.state = SessionState::kInRoom;
  // As the host's CK_GAMESETTING leaves a client's world.
  app.ctx.world.setting = {kViewWidth, kViewHeight, kTankHalfSize, 12, 3, 42, 30};
  app.ctx.world.map.SetName("hostmap");
  std::vector<std::wstring> shown;
  DialogScript script;
  script.steps = {[&](HWND d) {
                    for (int id : {IDC_GAME_MAP_NAME, IDC_GAME_HP, IDC_GAME_NOA, IDC_GAME_SPEED, IDC_GAME_ROTATE})
                      shown.push_back(Text(d, id));
                    return true;
                  },
                  Press(IDOK)};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowGameSettingsDialog(app); }));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"hostmap", L"42", L"3", L"12", L"30"}));
  EXPECT_EQ(app.ctx.plain.settings.game.hp, 10) << "the own values are kept for hosting";
}

// The dialog is modal, but socket events and the modeless lobby window keep
// working while it is open: what it may change is decided again on OK.
TEST_F(SettingsDialogs, GameSettingsOpenedIdleApplyNothingOnceTheProgramIsAClientInARoom) {
  DialogScript script;
  script.steps = {SetText(IDC_GAME_HP, L"50"), [&](HWND d) {
                    app.ctx.plain.session.state = SessionState::kInRoom;  // joined from the lobby window
                    return Press(IDOK)(d);
                  }};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowGameSettingsDialog(app); }));
  EXPECT_EQ(app.ctx.plain.settings.game.hp, 10);
}

// The real open-file dialog, then what Windows does beside it whatever the
// flags say: the current directory becomes the folder the file was chosen in.
BOOL WINAPI OpenFileAsWindowsDoes(OPENFILENAMEW* ofn) {
  const BOOL chosen = GetOpenFileNameW(ofn);
  if (chosen) {
    std::wstring folder = ofn->lpstrFile;
    SetCurrentDirectoryW(folder.substr(0, folder.find_last_of(L'\\')).c_str());
  }
  return chosen;
}

// The settings file, the error log and relative map paths must not follow the
// user's browsing for a map.
TEST_F(SettingsDialogs, ChoosingAMapElsewhereKeepsTheCurrentDirectory) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring home = std::wstring(temp) + L"bkm_dialog_home", elsewhere = std::wstring(temp) + L"bkm_dialog_maps";
  CreateDirectoryW(home.c_str(), nullptr);
  CreateDirectoryW(elsewhere.c_str(), nullptr);
  MapData other = EmptyMap();
  other.SetName("other");
  const std::wstring mapPath = elsewhere + L"\\other.mpd";
  ASSERT_EQ(SaveMapFile(std::filesystem::path(mapPath), other), 1);
  wchar_t original[MAX_PATH], before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, original);
  ASSERT_TRUE(SetCurrentDirectoryW(home.c_str()));
  GetCurrentDirectoryW(MAX_PATH, before);

  std::wstring shown;
  DialogScript script;
  script.steps = {Press(IDC_GAME_MAP_BUTTON),
                  [&](HWND d) {
                    if (WindowTitle(d) != L"マップファイルの選択") return false;
                    return SetDlgItemTextW(d, kFileNameBox, mapPath.c_str()) && Press(IDOK)(d);
                  },
                  [&](HWND d) {
                    if (WindowTitle(d) == L"マップファイルの選択") return false;
                    shown = Text(d, IDC_GAME_MAP_NAME);
                    return Press(IDOK)(d);
                  }};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowGameSettingsDialog(app, OpenFileAsWindowsDoes); }));
  wchar_t after[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(after, before);
  EXPECT_EQ(shown, L"other");
  EXPECT_EQ(app.ctx.world.map.Name(), "other");
  SetCurrentDirectoryW(original);
  DeleteFileW(mapPath.c_str());
  RemoveDirectoryW(elsewhere.c_str());
  RemoveDirectoryW(home.c_str());
}

TEST_F(SettingsDialogs, GameSettingsOkLoadsThePendingMapAndClampsTheNumbers) {
  // Idle: the map file is read again on OK; a missing file leaves the map.
  DialogScript script;
  script.steps = {SetText(IDC_GAME_NOA, L"0"), SetText(IDC_GAME_HP, L"150"), SetText(IDC_GAME_SPEED, L"3"), SetText(IDC_GAME_ROTATE, L"120"),
                  [&](HWND d) { return app.ctx.plain.gameSettingsDialog == d && Press(IDOK)(d); }};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowGameSettingsDialog(app); }));
  const GameSetting& g = app.ctx.plain.settings.game;
  EXPECT_EQ(g.noa, 1);
  EXPECT_EQ(g.hp, 99);
  EXPECT_EQ(g.speed, 5);
  EXPECT_EQ(g.rotate, 90);
  EXPECT_EQ(app.ctx.world.map.Name(), "arena");
  EXPECT_EQ(app.ctx.plain.gameSettingsDialog, nullptr);
}

TEST_F(SettingsDialogs, OwnTankListsTeamsAndTypesAndOkSetsTheOwnRecord) {
  MakeHostPlayer(app.ctx.world.players, "tanker", 10);
  app.ctx.world.players[0].team = 3;
  app.ctx.world.ownPlayerId = 0;
  LRESULT teams = 0, types = 0, team = -1;
  std::wstring first;
  DialogScript script;
  script.steps = {[&](HWND d) {
                    teams = SendDlgItemMessageW(d, IDC_TANK_TEAM, CB_GETCOUNT, 0, 0);
                    types = SendDlgItemMessageW(d, IDC_TANK_PICTURE, CB_GETCOUNT, 0, 0);
                    team = SendDlgItemMessageW(d, IDC_TANK_TEAM, CB_GETCURSEL, 0, 0);
                    wchar_t text[8] = L"";
                    SendDlgItemMessageW(d, IDC_TANK_TEAM, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
                    first = text;
                    SendDlgItemMessageW(d, IDC_TANK_TEAM, CB_SETCURSEL, 2, 0);
                    SendDlgItemMessageW(d, IDC_TANK_PICTURE, CB_SETCURSEL, 4, 0);
                    return true;
                  },
                  Press(IDOK)};
  EXPECT_TRUE(RunScripted(script, [&] { return ShowOwnTankDialog(app, 5, nullptr); }));
  EXPECT_EQ(teams, 20);
  EXPECT_EQ(types, 5);
  EXPECT_EQ(team, 3);
  EXPECT_EQ(first, L"02");
  EXPECT_EQ(app.ctx.world.players[0].team, 2);
  EXPECT_EQ(app.ctx.world.players[0].picture, 4);
}

TEST_F(SettingsDialogs, OwnTankWithoutAnOwnPlayerListsNothingAndOkIsACancel) {
  LRESULT teams = -1;
  DialogScript script;
  script.steps = {[&](HWND d) { return teams = SendDlgItemMessageW(d, IDC_TANK_TEAM, CB_GETCOUNT, 0, 0), true; }, Press(IDOK)};
  EXPECT_FALSE(RunScripted(script, [&] { return ShowOwnTankDialog(app, 5, nullptr); }));
  EXPECT_EQ(teams, 0);
}

TEST_F(SettingsDialogs, CancelChangesNothing) {
  DialogScript script;
  script.steps = {SetText(IDC_USER_NAME, L"x"), SetText(IDC_USER_INTERVAL, L"200"), Press(IDCANCEL)};
  EXPECT_FALSE(RunScripted(script, [&] { return ShowUserSettingsDialog(app); }));
  EXPECT_STREQ(app.ctx.plain.settings.playerName, "tanker");
  EXPECT_EQ(app.ctx.plain.settings.interval, 33);
  EXPECT_EQ(app.ctx.plain.userSettingsDialog, nullptr);
}

}  // namespace
}  // namespace bkm
