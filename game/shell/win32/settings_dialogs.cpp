#include "game/shell/win32/settings_dialogs.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "common/win32/current_directory.h"
#include "common/win32/wide_text.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

// Control ids of the dialogs.
constexpr int kUserNameLabel = IDC_USER_NAME_LABEL, kUserName = IDC_USER_NAME, kUserInterval = IDC_USER_INTERVAL;
constexpr int kEntryName = IDC_ENTRY_NAME, kEntryPassword = IDC_ENTRY_PASSWORD, kEntryHost = IDC_ENTRY_HOST;
constexpr int kRoomName = IDC_ROOM_NAME, kRoomMaxIn = IDC_ROOM_MAX_IN, kRoomComm = IDC_ROOM_COMM,
              kRoomPassword = IDC_ROOM_PASSWORD, kRoomMngPassword = IDC_ROOM_MNG_PASSWORD,
              kRoomComment = IDC_ROOM_COMMENT;
constexpr int kGameMapName = IDC_GAME_MAP_NAME, kGameMapButton = IDC_GAME_MAP_BUTTON, kGameHp = IDC_GAME_HP,
              kGameNoa = IDC_GAME_NOA, kGameSpeed = IDC_GAME_SPEED, kGameRotate = IDC_GAME_ROTATE;
// The game settings dialog's group, labels and fields, which a client in a
// room sees disabled.
constexpr int kGameControls[] = {IDC_GAME_GROUP,   IDC_GAME_MAP_LABEL,    kGameMapName, kGameMapButton,
                                 IDC_GAME_HP_LABEL, kGameHp,              IDC_GAME_NOA_LABEL, kGameNoa,
                                 IDC_GAME_SPEED_LABEL, kGameSpeed,         IDC_GAME_ROTATE_LABEL, kGameRotate};
constexpr int kTankTeam = IDC_TANK_TEAM, kTankPicture = IDC_TANK_PICTURE, kTankFrame = IDC_TANK_FRAME;

constexpr const char* kNotAMapFile = "選択したファイルはマップデータファイルではありません。";

// The dialog's state, passed through the dialog's creation parameter.
template <typename State>
State& StateOf(HWND dialog) {
  return *reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

template <typename State>
void KeepState(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrW(dialog, DWLP_USER, lParam);
}

void LimitText(HWND dialog, int id, int characters) { SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, characters, 0); }

void SetNumber(HWND dialog, int id, int value) { SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE); }

int32_t ClampedField(HWND dialog, int id, int32_t lo, int32_t hi) {
  return ClampedFieldValue(GetDlgItemTextCp932(dialog, id, 64), lo, hi);
}

// Copies the field's text into a zero-terminated buffer of `capacity` bytes.
template <size_t N>
void ReadField(HWND dialog, int id, char (&out)[N]) {
  const std::string text = GetDlgItemTextCp932(dialog, id, N);
  std::snprintf(out, N, "%s", text.c_str());
}

bool InBattle(const App& app) {
  const SessionState s = app.ctx.plain.session.state;
  return s == SessionState::kCountDown || s == SessionState::kRunning;
}

// A dialog that records its handle in `slot` while it is open.
struct Recorded {
  App& app;
  WindowHandle* slot;
};

// Ends the dialog on OK (after `apply`) and on Cancel; records and clears its
// handle. Returns true when the message was one of those.
template <typename Apply>
bool HandleEnd(HWND dialog, UINT message, WPARAM wParam, WindowHandle* slot, Apply apply) {
  if (message == WM_DESTROY) {
    if (slot) *slot = nullptr;
    return false;
  }
  if (message != WM_COMMAND) return false;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    apply();
    EndDialog(dialog, IDOK);
    return true;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return true;
  }
  return false;
}

bool RunDialog(App& app, int resource, DLGPROC proc, void* state) {
  return DialogBoxParamW(app.Instance(), MAKEINTRESOURCEW(resource), app.MainWindow(), proc,
                         reinterpret_cast<LPARAM>(state)) == IDOK;
}

// --- User settings (127) -------------------------------------------------

INT_PTR CALLBACK UserSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    KeepState<Recorded>(dialog, lParam);
    Recorded& r = StateOf<Recorded>(dialog);
    *r.slot = dialog;
    const Settings& s = r.app.ctx.plain.settings;
    LimitText(dialog, kUserName, kPlayerNameBytes - 1);
    SetDlgItemTextCp932(dialog, kUserName, s.playerName);
    SetNumber(dialog, kUserInterval, s.interval);
    if (InBattle(r.app)) {
      // The name cannot change during a battle.
      EnableWindow(GetDlgItem(dialog, kUserNameLabel), FALSE);
      EnableWindow(GetDlgItem(dialog, kUserName), FALSE);
    }
    return TRUE;
  }
  if (GetWindowLongPtrW(dialog, DWLP_USER) == 0) return FALSE;
  Recorded& r = StateOf<Recorded>(dialog);
  return HandleEnd(dialog, message, wParam, r.slot, [&] {
    Settings& s = r.app.ctx.plain.settings;
    // A client's count down may have begun while the dialog was open.
    if (IsWindowEnabled(GetDlgItem(dialog, kUserName)) && !InBattle(r.app)) {
      ReadField(dialog, kUserName, s.playerName);
      ReplaceEmptyName(s.playerName);
    }
    s.interval = static_cast<uint16_t>(ClampedField(dialog, kUserInterval, 10, 500));
  });
}

// --- Direct entry (126) --------------------------------------------------

INT_PTR CALLBACK DirectEntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    KeepState<Recorded>(dialog, lParam);
    Recorded& r = StateOf<Recorded>(dialog);
    *r.slot = dialog;
    const GamePlain& p = r.app.ctx.plain;
    LimitText(dialog, kEntryName, kPlayerNameBytes - 1);
    LimitText(dialog, kEntryPassword, sizeof p.settings.room.password - 1);
    LimitText(dialog, kEntryHost, sizeof p.directEntryHost - 1);
    SetDlgItemTextCp932(dialog, kEntryName, p.settings.playerName);
    SetDlgItemTextCp932(dialog, kEntryPassword, p.settings.room.password);
    SetDlgItemTextCp932(dialog, kEntryHost, p.directEntryHost);
    return TRUE;
  }
  if (GetWindowLongPtrW(dialog, DWLP_USER) == 0) return FALSE;
  Recorded& r = StateOf<Recorded>(dialog);
  return HandleEnd(dialog, message, wParam, r.slot, [&] {
    GamePlain& p = r.app.ctx.plain;
    ReadField(dialog, kEntryName, p.settings.playerName);
    ReadField(dialog, kEntryPassword, p.settings.room.password);
    ReadField(dialog, kEntryHost, p.directEntryHost);
  });
}

// --- Room create / settings (119) ----------------------------------------

INT_PTR CALLBACK RoomSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    KeepState<Recorded>(dialog, lParam);
    Recorded& r = StateOf<Recorded>(dialog);
    *r.slot = dialog;
    const RoomSetting& room = r.app.ctx.plain.settings.room;
    LimitText(dialog, kRoomName, 20);
    LimitText(dialog, kRoomPassword, 31);
    LimitText(dialog, kRoomMngPassword, 31);
    LimitText(dialog, kRoomComment, 512);
    LimitText(dialog, kRoomMaxIn, 2);
    LimitText(dialog, kRoomComm, 3);
    SetDlgItemTextCp932(dialog, kRoomName, room.name);
    SetDlgItemTextCp932(dialog, kRoomPassword, room.password);
    SetDlgItemTextCp932(dialog, kRoomMngPassword, room.mngPassword);
    SetDlgItemTextCp932(dialog, kRoomComment, room.comment);
    SetNumber(dialog, kRoomMaxIn, room.maxIn);
    SetNumber(dialog, kRoomComm, room.comm);
    return TRUE;
  }
  if (GetWindowLongPtrW(dialog, DWLP_USER) == 0) return FALSE;
  Recorded& r = StateOf<Recorded>(dialog);
  return HandleEnd(dialog, message, wParam, r.slot, [&] {
    RoomSetting& room = r.app.ctx.plain.settings.room;
    ReadField(dialog, kRoomName, room.name);
    ReadField(dialog, kRoomPassword, room.password);
    ReadField(dialog, kRoomMngPassword, room.mngPassword);
    ReadField(dialog, kRoomComment, room.comment);
    room.maxIn = static_cast<uint16_t>(ClampedField(dialog, kRoomMaxIn, 2, 20));
    room.comm = static_cast<uint16_t>(ClampedField(dialog, kRoomComm, 10, 500));
    ReplaceEmptyName(room.name);
  });
}

// --- Game settings (124) -------------------------------------------------

// Only idle or as the host may the game settings change; a client in a room
// sees the room's, the host's.
bool GameSettingsEditable(App& app) { return app.ctx.plain.session.state == SessionState::kIdle || app.room.Hosting(); }

struct GameSettingsState {
  App& app;
  OpenFileDialog openFile;
  char pendingMap[260];
  bool editable;  // when the dialog opened
};

// The system's file-open dialog; true and `path` (Shift-JIS) when a file was
// chosen. The dialog may move the current directory, where the settings file,
// the error log and relative map paths live: it is kept.
bool ChooseMapFile(HWND owner, OpenFileDialog openFile, const char* initial, char (&path)[260]) {
  const KeptCurrentDirectory kept;
  wchar_t file[260] = L"";
  const std::wstring start = WideFromCp932(initial);
  wcsncpy(file, start.c_str(), 259);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = L"Map Data Files(*.mpd)\0*.mpd\0All Files(*.*)\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = 260;
  ofn.lpstrInitialDir = L".\\";
  ofn.lpstrTitle = L"マップファイルの選択";
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!openFile(&ofn)) return false;
  const std::string chosen = Cp932FromWide(file);
  if (chosen.size() >= sizeof path) return false;
  std::snprintf(path, sizeof path, "%s", chosen.c_str());
  return true;
}

void OnChangeMap(HWND dialog, GameSettingsState& st) {
  char chosen[260];
  if (!ChooseMapFile(dialog, st.openFile, st.pendingMap, chosen)) return;
  MapData probe;
  if (LoadMapFile(PathFromCp932(chosen), probe) == 0) {
    st.app.messages.ShowErrorMessage(kNotAMapFile, 0, 0);
    return;
  }
  std::memcpy(st.pendingMap, chosen, sizeof chosen);
  SetDlgItemTextCp932(dialog, kGameMapName, probe.Name().c_str());
}

void ApplyGameSettings(HWND dialog, GameSettingsState& st) {
  // A client in a room shows the host's map and values and cannot change
  // them: reloading its own map file here would replace the host's map. The
  // program may have joined a room while the dialog was open (socket events
  // and the modeless lobby window keep working), so it is asked again.
  if (!st.editable || !GameSettingsEditable(st.app)) return;
  GameContext& ctx = st.app.ctx;
  Settings& s = ctx.plain.settings;
  std::memcpy(s.map, st.pendingMap, sizeof s.map);
  LoadMapFile(PathFromCp932(s.map), ctx.world.map);
  RefreshPristineCopy(ctx.world);
  if (ctx.plain.miniMapWindow) SendMessageW(static_cast<HWND>(ctx.plain.miniMapWindow), kMsgMiniMapInit, 0, 0);
  s.game.noa = static_cast<uint8_t>(ClampedField(dialog, kGameNoa, 1, 10));
  s.game.hp = static_cast<uint8_t>(ClampedField(dialog, kGameHp, 1, 99));
  s.game.speed = static_cast<uint8_t>(ClampedField(dialog, kGameSpeed, 5, 20));
  s.game.rotate = static_cast<uint8_t>(ClampedField(dialog, kGameRotate, 1, 90));
}

INT_PTR CALLBACK GameSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    KeepState<GameSettingsState>(dialog, lParam);
    GameSettingsState& st = StateOf<GameSettingsState>(dialog);
    GamePlain& p = st.app.ctx.plain;
    p.gameSettingsDialog = dialog;
    SetDlgItemTextCp932(dialog, kGameMapName, st.app.ctx.world.map.Name().c_str());
    // A client's world holds what the host's CK_GAMESETTING sent; its own
    // values wait in the settings for when it hosts.
    const GameSetting& shown = st.editable ? p.settings.game : st.app.ctx.world.setting;
    SetNumber(dialog, kGameNoa, shown.noa);
    SetNumber(dialog, kGameHp, shown.hp);
    SetNumber(dialog, kGameSpeed, shown.speed);
    SetNumber(dialog, kGameRotate, shown.rotate);
    for (int id : kGameControls) EnableWindow(GetDlgItem(dialog, id), st.editable);
    return TRUE;
  }
  if (GetWindowLongPtrW(dialog, DWLP_USER) == 0) return FALSE;
  GameSettingsState& st = StateOf<GameSettingsState>(dialog);
  if (message == WM_COMMAND && LOWORD(wParam) == kGameMapButton) {
    OnChangeMap(dialog, st);
    return TRUE;
  }
  return HandleEnd(dialog, message, wParam, &st.app.ctx.plain.gameSettingsDialog,
                   [&] { ApplyGameSettings(dialog, st); });
}

// --- Own tank (114) ------------------------------------------------------

struct OwnTankState {
  App& app;
  int tankTypes;
  OwnTankPreview* preview;
};

Player* OwnPlayer(App& app) { return FindPlayer(app.ctx.world.players, app.ctx.world.ownPlayerId); }

int Selection(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void FillNumbers(HWND dialog, int id, int count, int selected) {
  for (int n = 0; n < count; ++n) {
    wchar_t text[8];
    swprintf(text, 8, L"%02d", n);
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendDlgItemMessageW(dialog, id, CB_SETCURSEL, selected, 0);
}

void RebuildPreview(HWND dialog, OwnTankState& st) {
  const Player* own = OwnPlayer(st.app);
  if (st.preview == nullptr || own == nullptr) return;
  const int team = Selection(dialog, kTankTeam), picture = Selection(dialog, kTankPicture);
  if (team < 0 || picture < 0) return;
  st.preview->Build(*own, static_cast<uint8_t>(team), static_cast<uint8_t>(picture));
  InvalidateRect(dialog, nullptr, TRUE);
}

void ApplyOwnTank(HWND dialog, OwnTankState& st) {
  Player* own = OwnPlayer(st.app);
  const int team = Selection(dialog, kTankTeam), picture = Selection(dialog, kTankPicture);
  if (own == nullptr) return;
  if (team >= 0) own->team = static_cast<uint8_t>(team);
  if (picture >= 0) own->picture = static_cast<uint8_t>(picture);
}

INT_PTR CALLBACK OwnTankProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    KeepState<OwnTankState>(dialog, lParam);
    OwnTankState& st = StateOf<OwnTankState>(dialog);
    if (const Player* own = OwnPlayer(st.app)) {
      FillNumbers(dialog, kTankTeam, kTeamCount, own->team);
      FillNumbers(dialog, kTankPicture, st.tankTypes, own->picture);
      RebuildPreview(dialog, st);
    }
    return TRUE;
  }
  if (GetWindowLongPtrW(dialog, DWLP_USER) == 0) return FALSE;
  OwnTankState& st = StateOf<OwnTankState>(dialog);
  switch (message) {
    case WM_PAINT:
      if (st.preview) {
        // A dialog procedure must not hand messages to DefWindowProc: the
        // update region is validated here, then the preview goes over the
        // frame, which is kept from painting its inside.
        PAINTSTRUCT ps;
        BeginPaint(dialog, &ps);
        EndPaint(dialog, &ps);
        st.preview->Paint(dialog, kTankFrame);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kTankTeam || id == kTankPicture) {
        RebuildPreview(dialog, st);
        return TRUE;
      }
      if (id == IDOK) {
        const bool hasOwn = OwnPlayer(st.app) != nullptr;
        ApplyOwnTank(dialog, st);
        EndDialog(dialog, hasOwn ? IDOK : IDCANCEL);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool ShowUserSettingsDialog(App& app) {
  Recorded state{app, &app.ctx.plain.userSettingsDialog};
  return RunDialog(app, IDD_USER_SETTINGS, UserSettingsProc, &state);
}

bool ShowDirectEntryDialog(App& app) {
  Recorded state{app, &app.ctx.plain.directEntryDialog};
  return RunDialog(app, IDD_DIRECT_ENTRY, DirectEntryProc, &state);
}

bool ShowRoomSettingsDialog(App& app) {
  Recorded state{app, &app.ctx.plain.roomSettingsDialog};
  return RunDialog(app, IDD_ROOM_SETTINGS, RoomSettingsProc, &state);
}

bool ShowGameSettingsDialog(App& app, OpenFileDialog openFile) {
  GameSettingsState state{app, openFile, {}, GameSettingsEditable(app)};
  std::memcpy(state.pendingMap, app.ctx.plain.settings.map, sizeof state.pendingMap);
  return RunDialog(app, IDD_GAME_SETTINGS, GameSettingsProc, &state);
}

bool ShowOwnTankDialog(App& app, int tankTypes, OwnTankPreview* preview) {
  OwnTankState state{app, tankTypes, preview};
  return RunDialog(app, IDD_OWN_TANK, OwnTankProc, &state);
}

}  // namespace bkm
