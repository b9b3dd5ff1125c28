// The show-or-hide commands of the companion windows and the companions that
// follow the main window, with real windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "game/shell/win32/commands.h"
#include "game/shell/win32/companions.h"

namespace bkm {
namespace {

HWND MakeWindow(const wchar_t* title, int x, int y, int w, int h, HWND owner) {
  return CreateWindowExW(0, L"STATIC", title, WS_POPUP | WS_CAPTION, x, y, w, h, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

RECT Rect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

class Companions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&app.ctx.plain, 0, sizeof app.ctx.plain);
    main = MakeWindow(L"main", 100, 150, 400, 300, nullptr);
    ShowWindow(main, SW_SHOW);
    GamePlain& p = app.ctx.plain;
    p.mainWindow = main;
    p.miniMapWindow = MakeWindow(L"mini", 0, 0, 160, 170, main);
    p.resultWindow = MakeWindow(L"result", 0, 0, 320, 200, main);
    p.chatListWindow = MakeWindow(L"chat list", 0, 0, 400, 200, main);
    p.chatInputWindow = MakeWindow(L"chat input", 0, 0, 300, 40, main);
  }
  void TearDown() override {
    for (WindowHandle w : {app.ctx.plain.miniMapWindow, app.ctx.plain.resultWindow, app.ctx.plain.chatListWindow,
                           app.ctx.plain.chatInputWindow, app.ctx.plain.mainWindow}) {
      DestroyWindow(static_cast<HWND>(w));
    }
  }
  HWND Window(WindowHandle h) { return static_cast<HWND>(h); }

  App app;
  HWND main = nullptr;
};

TEST_F(Companions, ShowOrHidePutsEachAtItsPlaceWithItsSize) {
  const RECT m = Rect(main);
  const struct {
    UINT command;
    WindowHandle window;
    LONG left, top;
  } cases[] = {
      {ID_TOGGLE_MINIMAP, app.ctx.plain.miniMapWindow, m.right, m.top},
      {ID_TOGGLE_RESULT, app.ctx.plain.resultWindow, m.left, m.bottom},
      {ID_TOGGLE_CHAT_LIST, app.ctx.plain.chatListWindow, m.left, m.bottom},
      {ID_TOGGLE_CHAT_INPUT, app.ctx.plain.chatInputWindow, m.left, m.top - 40},
  };
  for (const auto& c : cases) {
    HWND w = Window(c.window);
    const RECT before = Rect(w);
    RunCommand(app, c.command);
    const RECT r = Rect(w);
    EXPECT_TRUE(IsWindowVisible(w)) << c.command;
    EXPECT_EQ(r.left, c.left) << c.command;
    EXPECT_EQ(r.top, c.top) << c.command;
    EXPECT_EQ(r.right - r.left, before.right - before.left) << c.command;
    EXPECT_EQ(r.bottom - r.top, before.bottom - before.top) << c.command;
    RunCommand(app, c.command);
    EXPECT_FALSE(IsWindowVisible(w)) << c.command;
  }
  // Shown once more after being dragged away, the mini map is back at its place.
  HWND mini = Window(app.ctx.plain.miniMapWindow);
  SetWindowPos(mini, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RunCommand(app, ID_TOGGLE_MINIMAP);
  EXPECT_EQ(Rect(mini).left, m.right);
  EXPECT_EQ(Rect(mini).top, m.top);
}

TEST_F(Companions, MovingTheMainWindowDragsTheChatListAndMiniMapOnly) {
  for (UINT command : {ID_TOGGLE_MINIMAP, ID_TOGGLE_RESULT, ID_TOGGLE_CHAT_LIST, ID_TOGGLE_CHAT_INPUT}) {
    RunCommand(app, command);
  }
  const RECT result = Rect(Window(app.ctx.plain.resultWindow));
  const RECT input = Rect(Window(app.ctx.plain.chatInputWindow));
  SetWindowPos(main, nullptr, 180, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  FollowMainWindow(app);
  const RECT m = Rect(main);
  EXPECT_EQ(Rect(Window(app.ctx.plain.chatListWindow)).left, m.left);
  EXPECT_EQ(Rect(Window(app.ctx.plain.chatListWindow)).top, m.bottom);
  EXPECT_EQ(Rect(Window(app.ctx.plain.miniMapWindow)).left, m.right);
  EXPECT_EQ(Rect(Window(app.ctx.plain.miniMapWindow)).top, m.top);
  const RECT resultAfter = Rect(Window(app.ctx.plain.resultWindow));
  const RECT inputAfter = Rect(Window(app.ctx.plain.chatInputWindow));
  EXPECT_TRUE(EqualRect(&result, &resultAfter));
  EXPECT_TRUE(EqualRect(&input, &inputAfter));

  // A hidden chat list stays where it is.
  RunCommand(app, ID_TOGGLE_CHAT_LIST);
  const RECT hidden = Rect(Window(app.ctx.plain.chatListWindow));
  SetWindowPos(main, nullptr, 120, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  FollowMainWindow(app);
  const RECT hiddenAfter = Rect(Window(app.ctx.plain.chatListWindow));
  EXPECT_TRUE(EqualRect(&hidden, &hiddenAfter));
}

}  // namespace
}  // namespace bkm
