// The game result window built from its own template: columns, the refill at
// a battle's end, the sort by header clicks, its place and its hiding.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/base/window_messages.h"
#include "game/session/win32/result_window.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using Texts = std::vector<std::wstring>;

Player Ranked(uint16_t id, uint8_t team, const char* name, uint8_t rank) {
  Player p = testing::Tank(id, team, 0, 0);
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.rank = rank;
  return p;
}

class ResultWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_RESULT), nullptr, ResultWindowProc,
                                 reinterpret_cast<LPARAM>(&window_));
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  HWND Ranking() const { return GetDlgItem(dialog_, IDC_RESULT_RANKING); }
  HWND Damage() const { return GetDlgItem(dialog_, IDC_RESULT_DAMAGE); }

  static Texts Column(HWND view, int column) {
    Texts texts;
    const auto rows = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
      wchar_t text[64] = L"";
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      texts.push_back(text);
    }
    return texts;
  }
  static std::pair<std::wstring, int> Header(HWND view, int column) {
    wchar_t text[32] = L"";
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = text;
    c.cchTextMax = 32;
    SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    return {text, c.cx};
  }
  void ClickHeader(HWND view, int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = view;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(view));
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(dialog_, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
  }
  void BattleEnds() { SendMessageW(dialog_, kMsgShowResult, 0, 0); }

  World world_;
  ResultWindow window_{world_, {}, {}};
  HWND dialog_ = nullptr;
};

TEST_F(ResultWindowTest, ColumnsOfBothLists) {
  using H = std::pair<std::wstring, int>;
  EXPECT_EQ(Header(Ranking(), 0), (H{L"順位", 40}));
  EXPECT_EQ(Header(Ranking(), 1), (H{L"ユーザ名", 200}));
  const H damage[] = {{L"連番", 40}, {L"攻撃者", 100}, {L"被弾者", 100}, {L"DMG", 39}, {L"Finish", 50}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Header(Damage(), i), damage[i]) << i;
  EXPECT_FALSE(IsWindowVisible(dialog_));
}

TEST_F(ResultWindowTest, ABattlesEndShowsTheRanksFromFirstAndEveryHitCentredOnTheScreen) {
  // Team 0 fell first: its players are second.
  world_.players = {Ranked(0, 0, "host", 2), Ranked(1, 1, "ゲスト", 1), Ranked(2, 0, "third", 2)};
  world_.damageLog = {{1, damage_target::kTank, 0, 3}, {1, damage_target::kTank | damage_target::kDestroyed, 2, 1},
                      {0, damage_target::kTeamBase | damage_target::kDestroyed, 4, 20}};
  BattleEnds();
  EXPECT_TRUE(IsWindowVisible(dialog_));
  RECT r;
  GetWindowRect(dialog_, &r);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);

  EXPECT_EQ(Column(Ranking(), 0), (Texts{L"1", L"2", L"2"}));
  EXPECT_EQ(Column(Ranking(), 1)[0], L"ゲスト");
  EXPECT_EQ(Column(Damage(), 0), (Texts{L"0001", L"0002", L"0003"}));
  EXPECT_EQ(Column(Damage(), 1), (Texts{L"ゲスト", L"ゲスト", L"host"}));
  EXPECT_EQ(Column(Damage(), 2), (Texts{L"host", L"third", L"拠点(4)"}));
  EXPECT_EQ(Column(Damage(), 3), (Texts{L"3", L"1", L"20"}));
  EXPECT_EQ(Column(Damage(), 4), (Texts{L"", L"○", L"○"}));

  // The next battle's end refills both lists; an empty log leaves the lower one empty.
  world_.players = {Ranked(0, 0, "host", 1), Ranked(1, 1, "ゲスト", 1)};
  world_.damageLog.clear();
  BattleEnds();
  EXPECT_EQ(Column(Ranking(), 0), (Texts{L"1", L"1"}));
  EXPECT_TRUE(Column(Damage(), 0).empty());
}

TEST_F(ResultWindowTest, HeaderClicksSortByTextAndTheChoiceOutlivesTheRefill) {
  world_.players = {Ranked(0, 0, "carol", 10), Ranked(1, 1, "alice", 2), Ranked(2, 2, "bob", 3),
                    Ranked(3, 3, "dave", 1)};
  BattleEnds();
  EXPECT_EQ(Column(Ranking(), 0), (Texts{L"1", L"10", L"2", L"3"}));  // rank 10 before 2
  ClickHeader(Ranking(), 0);
  EXPECT_EQ(Column(Ranking(), 0), (Texts{L"3", L"2", L"10", L"1"}));
  ClickHeader(Ranking(), 0);
  EXPECT_EQ(Column(Ranking(), 0), (Texts{L"1", L"10", L"2", L"3"}));
  ClickHeader(Ranking(), 1);
  EXPECT_EQ(Column(Ranking(), 1), (Texts{L"alice", L"bob", L"carol", L"dave"}));
  ClickHeader(Ranking(), 1);
  BattleEnds();  // sorted again by the name, descending
  EXPECT_EQ(Column(Ranking(), 1), (Texts{L"dave", L"carol", L"bob", L"alice"}));

  // The damage list stays in log order until its own header is clicked.
  world_.damageLog = {{0, damage_target::kTank, 1, 1}, {3, damage_target::kTank, 1, 1},
                      {1, damage_target::kTank, 2, 1}};
  BattleEnds();
  EXPECT_EQ(Column(Damage(), 1), (Texts{L"carol", L"dave", L"alice"}));
  ClickHeader(Damage(), 1);
  EXPECT_EQ(Column(Damage(), 1), (Texts{L"alice", L"carol", L"dave"}));
  ClickHeader(Damage(), 0);
  EXPECT_EQ(Column(Damage(), 0), (Texts{L"0001", L"0002", L"0003"}));
  ClickHeader(Damage(), 0);
  EXPECT_EQ(Column(Damage(), 0), (Texts{L"0003", L"0002", L"0001"}));
}

TEST_F(ResultWindowTest, EscAndTheCloseBoxOnlyHide) {
  BattleEnds();
  for (auto close : {WM_CLOSE, WM_COMMAND}) {
    ShowWindow(dialog_, SW_SHOW);
    SendMessageW(dialog_, close, close == WM_COMMAND ? IDCANCEL : 0, 0);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    EXPECT_TRUE(IsWindow(dialog_));
  }
}

}  // namespace
}  // namespace bkm
