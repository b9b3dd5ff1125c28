#include "game/session/win32/result_window.h"

#include <commctrl.h>

#include <string>

#include "common/win32/wide_text.h"
#include "game/base/window_messages.h"

namespace bkm {

namespace {

struct Column {
  const char* header;
  int width;
  int format;
};

// The leftmost column of a report view is always left-aligned; the others
// are centred but the names of the ranking.
constexpr Column kRankingColumns[] = {{"順位", 40, LVCFMT_LEFT}, {"ユーザ名", 200, LVCFMT_LEFT}};
constexpr Column kDamageColumns[] = {{"連番", 40, LVCFMT_LEFT},    {"攻撃者", 100, LVCFMT_CENTER},
                                     {"被弾者", 100, LVCFMT_CENTER}, {"DMG", 39, LVCFMT_CENTER},
                                     {"Finish", 50, LVCFMT_CENTER}};

template <size_t N>
void InsertColumns(HWND view, const Column (&columns)[N]) {
  for (size_t i = 0; i < N; ++i) {
    std::wstring header = WideFromCp932(columns[i].header);
    LVCOLUMNW c{};
    c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.fmt = columns[i].format;
    c.cx = columns[i].width;
    c.pszText = header.data();
    c.iSubItem = static_cast<int>(i);
    SendMessageW(view, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
  }
}

void SetCell(HWND view, int item, int column, const std::string& text) {
  std::wstring wide = WideFromCp932(text.c_str());
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = wide.data();
  SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
}

// Row i at position i, its stored number i; the texts of every column.
void Fill(ResultList& list, ResultTable table) {
  list.table = std::move(table);
  SendMessageW(list.view, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < list.table.rows.size(); ++i) {
    const std::vector<std::string>& cells = list.table.rows[i];
    std::wstring first = WideFromCp932(cells.empty() ? "" : cells[0].c_str());
    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = static_cast<int>(i);
    row.pszText = first.data();
    row.lParam = static_cast<LPARAM>(i);
    const auto item = static_cast<int>(SendMessageW(list.view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
    if (item < 0) continue;
    for (size_t c = 1; c < cells.size(); ++c) SetCell(list.view, item, static_cast<int>(c), cells[c]);
  }
}

// The sort callback: the rows are compared in the table they came from, so
// the view is asked for nothing while it sorts.
int CALLBACK CompareRows(LPARAM row1, LPARAM row2, LPARAM list) {
  const auto& l = *reinterpret_cast<const ResultList*>(list);
  return CompareListItems(l.table, static_cast<size_t>(row1), static_cast<size_t>(row2), l.sort);
}

void Sort(ResultList& list) {
  SendMessageW(list.view, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&list), reinterpret_cast<LPARAM>(CompareRows));
}

// Centred, on top and shown; the keyboard stays where it was, so that the
// players' keys (chat, leave, the next start) go on working in the main window.
void CentreOnScreen(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
  SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void OnHeaderClick(ResultWindow& w, const NMLISTVIEW& click) {
  ResultList* list = click.hdr.hwndFrom == w.ranking.view  ? &w.ranking
                     : click.hdr.hwndFrom == w.damage.view ? &w.damage
                                                           : nullptr;
  if (list == nullptr) return;
  OnColumnClick(list->sort, click.iSubItem);
  Sort(*list);
}

}  // namespace

void RefreshResults(HWND dialog, ResultWindow& w) {
  Fill(w.ranking, RankingRows(w.world.players));
  Sort(w.ranking);
  Fill(w.damage, DamageRows(w.world.damageLog, w.world.players));
  CentreOnScreen(dialog);
}

INT_PTR CALLBACK ResultWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& w = *reinterpret_cast<ResultWindow*>(lParam);
    w.ranking.view = GetDlgItem(dialog, IDC_RESULT_RANKING);
    w.damage.view = GetDlgItem(dialog, IDC_RESULT_DAMAGE);
    w.ranking.sort = w.damage.sort = ListSortState{};
    InsertColumns(w.ranking.view, kRankingColumns);
    InsertColumns(w.damage.view, kDamageColumns);
    return TRUE;
  }
  auto* w = reinterpret_cast<ResultWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (w == nullptr) return FALSE;
  switch (message) {
    case kMsgShowResult:
      RefreshResults(dialog, *w);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code != LVN_COLUMNCLICK) return FALSE;
      OnHeaderClick(*w, *reinterpret_cast<const NMLISTVIEW*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) ShowWindow(dialog, SW_HIDE);
      return TRUE;
    case WM_CLOSE:
      ShowWindow(dialog, SW_HIDE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace bkm
