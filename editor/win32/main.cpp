// The map editor's entry point: the main dialog, modeless, with the
// program's message loop giving the dialog's accelerators and the view's
// keys their turn before the dialog's keyboard handling; the program ends
// when the dialog does.
#include <windows.h>

#include "editor/command_line.h"
#include "editor/win32/main_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  using namespace bkm::editor;
  MapEditorDialog dialog(instance, MapPathFromArguments(ArgumentsAfterProgram(GetCommandLineW())));
  if (dialog.CreateModeless(nullptr) == nullptr) return 1;
  ShowWindow(dialog.Window(), show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (dialog.PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
