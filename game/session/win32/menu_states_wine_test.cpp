// The menu table applied to a real menu, read back with GetMenuState, and the
// platform's accelerator translation that the command gate relies on: a
// grayed item's accelerator sends no command.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "game/session/command_ids.h"
#include "game/session/menu_table.h"
#include "game/session/win32/menu_states.h"

namespace bkm {
namespace {

// Every command of menu 101; the six room commands start grayed as in the resource.
constexpr UINT kAllCommands[] = {ID_USER_SETTINGS, ID_GAME_SETTINGS,     ID_LOBBY,          ID_DIRECT_ENTRY,
                                 ID_ROOM_CREATE,   ID_LOBBY_REGISTER,    ID_LOBBY_UNREGISTER, ID_READY,
                                 ID_START_BATTLE,  ID_END_BATTLE,        ID_LEAVE_ROOM,     ID_APP_EXIT,
                                 ID_TOGGLE_MINIMAP, ID_TOGGLE_RESULT,    ID_TOGGLE_CHAT_LIST, ID_TOGGLE_CHAT_INPUT,
                                 ID_OWN_TANK,      ID_GAMEPAD_SETTINGS,  ID_KEYBOARD_SETTINGS, ID_APP_ABOUT};

HMENU GameMenu() {
  HMENU bar = CreateMenu();
  HMENU game = CreatePopupMenu();
  for (UINT id : kAllCommands) {
    const bool grayed = id == ID_LOBBY_REGISTER || id == ID_LOBBY_UNREGISTER || id == ID_READY ||
                        id == ID_START_BATTLE || id == ID_END_BATTLE || id == ID_LEAVE_ROOM;
    AppendMenuW(game, MF_STRING | (grayed ? MF_GRAYED : 0), id, L"item");
  }
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), L"game");
  return bar;
}

bool Grayed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

TEST(MenuStatesOnAMenu, EveryStateLeavesExactlyItsRoomCommandsEnabled) {
  HMENU menu = GameMenu();
  const struct {
    SessionState state;
    RoomRole role;
  } cases[] = {{SessionState::kIdle, {false, false}},      {SessionState::kInRoom, {true, false}},
               {SessionState::kInRoom, {true, true}},      {SessionState::kInRoom, {false, false}},
               {SessionState::kCountDown, {true, false}},  {SessionState::kRunning, {true, false}},
               {SessionState::kRunning, {false, false}},   {SessionState::kGameResult, {true, true}},
               {SessionState::kIdle, {false, false}}};
  for (const auto& c : cases) {
    const RoomMenuStates items = MenuStatesFor(c.state, c.role);
    ApplyMenuStates(menu, items);
    for (UINT id : kAllCommands) {
      bool expectEnabled = true;  // commands outside the table stay enabled
      for (const MenuItemState& item : items) {
        if (item.commandId == id) expectEnabled = item.enabled;
      }
      EXPECT_EQ(!Grayed(menu, id), expectEnabled) << "command " << id << " in state " << int(c.state);
    }
  }
  DestroyMenu(menu);
}

// A window with the game menu that records the commands it receives.
std::vector<UINT> g_commands;
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_commands.push_back(LOWORD(wp));
  return DefWindowProcW(w, m, wp, lp);
}

TEST(MenuStatesOnAMenu, AGrayedItemsAcceleratorSendsNoCommand) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MenuGateTest";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"MenuGateTest", L"gate", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, GameMenu(),
                              wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  ACCEL keys[] = {{FVIRTKEY, VK_F5, ID_START_BATTLE}, {FVIRTKEY, VK_F12, ID_READY}};
  HACCEL table = CreateAcceleratorTableW(keys, 2);
  auto pressF5 = [&] {
    MSG msg{};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F5;
    msg.lParam = 0x003F0001;
    g_commands.clear();
    TranslateAcceleratorW(window, table, &msg);
    return g_commands;
  };
  ApplyMenuStates(GetMenu(window), MenuStatesFor(SessionState::kIdle, {false, false}));
  EXPECT_TRUE(pressF5().empty()) << "F5 in idle";
  ApplyMenuStates(GetMenu(window), MenuStatesFor(SessionState::kInRoom, {true, false}));
  EXPECT_EQ(pressF5(), std::vector<UINT>{ID_START_BATTLE}) << "F5 of a host in its room";
  ApplyMenuStates(GetMenu(window), MenuStatesFor(SessionState::kInRoom, {false, false}));
  EXPECT_TRUE(pressF5().empty()) << "F5 of a client";
  DestroyAcceleratorTable(table);
  DestroyWindow(window);
}

}  // namespace
}  // namespace bkm
