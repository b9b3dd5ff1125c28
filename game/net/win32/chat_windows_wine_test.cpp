// The chat input and the chat list built from their own templates: the
// keys of the input as the message loop hands them over, Japanese text in
// and out, the mode button, and the list's lines, colours and limit.
#include "game/net/win32/chat_windows.h"

#include <windows.h>
#include <imm.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/win32/testing/bitmaps.h"
#include "common/win32/wide_text.h"
#include "game/base/window_messages.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using testing::Canvas;
using testing::Rgb;

struct RecordingHost : ChatInputHost {
  void SubmitChatLine(std::string_view typed, ChatMode mode) override {
    lines.emplace_back(std::string(typed), mode);
  }
  std::vector<std::pair<std::string, ChatMode>> lines;
};

std::wstring Text(HWND dialog, int id) {
  wchar_t text[600] = L"";
  GetDlgItemTextW(dialog, id, text, 600);
  return text;
}

// A key as the message loop hands it over: to the dialog manager first, as
// the game's loop does for the chat input, then to the window.
void Key(HWND dialog, HWND focus, WPARAM key) {
  MSG down{focus, WM_KEYDOWN, key, 1, 0, {}};
  if (!IsDialogMessageW(dialog, &down)) {
    TranslateMessage(&down);
    DispatchMessageW(&down);
  }
  MSG pending;
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageW(dialog, &pending)) {
      TranslateMessage(&pending);
      DispatchMessageW(&pending);
    }
  }
}

class ChatInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHAT_INPUT), nullptr, ChatInputProc,
                                 reinterpret_cast<LPARAM>(&input_));
    ASSERT_NE(dialog_, nullptr);
    edit_ = GetDlgItem(dialog_, IDC_CHAT_TEXT);
  }
  void TearDown() override { DestroyWindow(dialog_); }
  void Open() {
    ShowWindow(dialog_, SW_SHOW);
    SetForegroundWindow(dialog_);
    SetFocus(edit_);
  }

  RecordingHost host_;
  ChatInput input_{host_};
  HWND dialog_ = nullptr;
  HWND edit_ = nullptr;
};

TEST_F(ChatInputTest, EnterSendsTheJapaneseLineAsShiftJisThenClearsAndHides) {
  Open();
  SetWindowTextW(edit_, L"こんにちは、チーム");
  Key(dialog_, edit_, VK_RETURN);
  ASSERT_EQ(host_.lines.size(), 1u);
  EXPECT_EQ(host_.lines[0].first, "こんにちは、チーム");  // the source's literal is Shift-JIS
  EXPECT_EQ(host_.lines[0].second, ChatMode::kEverybody);
  EXPECT_EQ(Text(dialog_, IDC_CHAT_TEXT), L"");
  EXPECT_FALSE(IsWindowVisible(dialog_));

  // Esc and the close box drop the line.
  for (bool closeBox : {false, true}) {
    Open();
    SetWindowTextW(edit_, L"draft");
    if (closeBox) {
      SendMessageW(dialog_, WM_CLOSE, 0, 0);
    } else {
      Key(dialog_, edit_, VK_ESCAPE);
    }
    EXPECT_EQ(host_.lines.size(), 1u);
    EXPECT_EQ(Text(dialog_, IDC_CHAT_TEXT), L"");
    EXPECT_FALSE(IsWindowVisible(dialog_));
  }
  // The edit takes 255 characters, the most a line can have.
  EXPECT_EQ(SendMessageW(edit_, EM_GETLIMITTEXT, 0, 0), 255);
}

TEST_F(ChatInputTest, TheModeButtonAndTheModeMessage) {
  EXPECT_EQ(Text(dialog_, IDC_CHAT_MODE), L"全体(&C)");
  SendMessageW(dialog_, kMsgChatMode, 1, 0);
  EXPECT_EQ(Text(dialog_, IDC_CHAT_MODE), L"チーム(&C)");
  Open();
  SetWindowTextW(edit_, L"x");
  Key(dialog_, edit_, VK_RETURN);
  ASSERT_EQ(host_.lines.size(), 1u);
  EXPECT_EQ(host_.lines[0].second, ChatMode::kTeam);

  SendMessageW(dialog_, kMsgChatMode, 7, 0);  // 2 or more: everybody
  EXPECT_EQ(Text(dialog_, IDC_CHAT_MODE), L"全体(&C)");
  HWND button = GetDlgItem(dialog_, IDC_CHAT_MODE);
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_CHAT_MODE, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(Text(dialog_, IDC_CHAT_MODE), L"チーム(&C)");
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_CHAT_MODE, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(Text(dialog_, IDC_CHAT_MODE), L"全体(&C)");
}

TEST_F(ChatInputTest, TheInputMethodOpensWhenTheEditGetsTheFocus) {
  // The focus comes from another window, as from the main window, whose
  // focus closes the input method.
  HWND main = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr,
                              nullptr);
  SetForegroundWindow(main);
  SetFocus(main);
  HIMC context = ImmGetContext(edit_);
  if (context == nullptr) {
    DestroyWindow(main);
    GTEST_SKIP() << "no input context on this system";
  }
  ImmSetOpenStatus(context, FALSE);
  Open();
  EXPECT_EQ(GetFocus(), edit_);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  ImmReleaseContext(edit_, context);
  DestroyWindow(main);
}

// ---------------------------------------------------------------------------
// The chat list

Player Named(uint16_t id, uint8_t team, const char* name) {
  Player p = testing::Tank(id, team, 0, 0);
  std::strncpy(p.name, name, sizeof p.name - 1);
  return p;
}

class ChatListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.players = {Named(0, 0, "ホスト"), Named(1, 1, "%s%n")};
    world_.ownPlayerId = 0;
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHAT_LIST), nullptr, ChatListProc,
                                 reinterpret_cast<LPARAM>(&parts_));
    ASSERT_NE(dialog_, nullptr);
    list_ = GetDlgItem(dialog_, IDC_CHAT_LIST);
  }
  void TearDown() override { DestroyWindow(dialog_); }
  void Show(uint16_t speaker, uint8_t team, const char* text) {
    SendChatLine(dialog_, MakeChatRecord(speaker, team, text));
  }
  int Count() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }
  std::wstring Line(int i) const {
    wchar_t text[600] = L"";
    SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }

  World world_;
  Session session_{SessionState::kInRoom, 0};
  ChatListParts parts_{world_, session_};
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ChatListTest, LinesReadNameColonTextInTheirColoursAndTheNewestIsSelected) {
  Show(0, 0, "チームへ");
  Show(1, 255, "100% %d");
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Line(0), L"ホスト : チームへ");
  EXPECT_EQ(Line(1), L"%s%n : 100% %d");
  EXPECT_EQ(SendMessageW(list_, LB_GETITEMDATA, 0, 0), LRESULT{kChatTeamColour});
  EXPECT_EQ(SendMessageW(list_, LB_GETITEMDATA, 1, 0), LRESULT{kChatEverybodyColour});
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0), 16);

  // Each line is drawn in its colour on the window's colour, selected or not.
  for (int i : {0, 1}) {
    Canvas canvas(400, 16, {1, 2, 3});
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.itemID = static_cast<UINT>(i);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ODS_SELECTED;
    item.hwndItem = list_;
    item.hDC = canvas.Dc();
    item.rcItem = {0, 0, 400, 16};
    item.itemData = static_cast<ULONG_PTR>(SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    SendMessageW(dialog_, WM_DRAWITEM, IDC_CHAT_LIST, reinterpret_cast<LPARAM>(&item));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(canvas.At(399, 8), (Rgb{GetRValue(window), GetGValue(window), GetBValue(window)}));
    const Rgb ink = i == 0 ? Rgb{0, 0, 255} : Rgb{0, 0, 0};
    int inked = 0;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 400; ++x) inked += canvas.At(x, y) == ink ? 1 : 0;
    EXPECT_GT(inked, 20) << "line " << i;
  }
}

TEST_F(ChatListTest, AFloodKeepsTheNewestThousandLines) {
  for (int i = 0; i < 1005; ++i) Show(0, 255, std::to_string(i).c_str());
  EXPECT_EQ(Count(), 1000);
  EXPECT_EQ(Line(0), L"ホスト : 5");
  EXPECT_EQ(Line(999), L"ホスト : 1004");
  // Lines of somebody not in the room, or before the own player is, are not shown.
  Show(9, 255, "stranger");
  world_.ownPlayerId = kNoPlayerId;
  Show(0, 255, "early");
  EXPECT_EQ(Line(999), L"ホスト : 1004");
}

TEST_F(ChatListTest, TheListFillsTheWindowAndTheCloseBoxHides) {
  SetWindowPos(dialog_, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  RECT client, list;
  GetClientRect(dialog_, &client);
  GetWindowRect(list_, &list);
  EXPECT_EQ(list.right - list.left, client.right);
  EXPECT_EQ(list.bottom - list.top, client.bottom);
  ShowWindow(dialog_, SW_SHOW);
  SendMessageW(dialog_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_TRUE(IsWindow(dialog_));
}

}  // namespace
}  // namespace bkm
