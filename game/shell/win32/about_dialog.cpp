#include <windows.h>

#include <cstdio>

#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "common/win32/wide_text.h"

namespace bkm {

namespace {

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const GamePlain& p = reinterpret_cast<const App*>(lParam)->ctx.plain;
      char line[600];
      std::snprintf(line, sizeof line, "%s %s", p.productName, p.versionText);
      SetDlgItemTextCp932(dialog, IDC_ABOUT_LINE1, line);
      SetDlgItemTextCp932(dialog, IDC_ABOUT_LINE2, p.legalNotice);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 2);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox(App& app) {
  DialogBoxParamW(app.Instance(), MAKEINTRESOURCEW(IDD_ABOUT), app.MainWindow(), AboutProc,
                  reinterpret_cast<LPARAM>(&app));
}

}  // namespace bkm
