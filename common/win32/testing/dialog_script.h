// Drives a modal dialog from inside its own modal loop in Wine-side tests:
// steps run from a thread timer on the dialog that is this thread's active
// window, each repeated until it reports done. A step that opens a modal
// box of its own (a message, a dialog) blocks in that box's loop, where the
// steps after it run on the box.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bkm {

struct DialogScript {
  std::vector<std::function<bool(HWND)>> steps;
  size_t next = 0;
  std::chrono::steady_clock::time_point deadline;
  bool timedOut = false;
};

namespace dialog_script_detail {

inline DialogScript* g_script = nullptr;

inline HWND OpenDialog() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetCurrentThreadId(), &info);
  return info.hwndActive;
}

inline void CALLBACK RunScript(HWND, UINT, UINT_PTR, DWORD) {
  DialogScript& s = *g_script;
  HWND dialog = OpenDialog();
  if (dialog == nullptr || s.next == s.steps.size()) return;
  if (std::chrono::steady_clock::now() > s.deadline) {
    s.timedOut = true;
    EndDialog(dialog, IDABORT);
    return;
  }
  // The next step is taken before this one runs, so that a box this step
  // opens is served by the steps after it; a step not yet done is tried
  // again unless a later one has run meanwhile.
  const size_t current = s.next++;
  if (!s.steps[current](dialog) && s.next == current + 1) s.next = current;
}

}  // namespace dialog_script_detail

// Runs `show` (which opens the dialog and returns its result) with the script
// working on the dialog; a script that does not finish in 10 s fails the test.
inline bool RunScripted(DialogScript& script, const std::function<bool()>& show) {
  using namespace dialog_script_detail;
  script.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  g_script = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, RunScript);
  const bool ok = show();
  KillTimer(nullptr, timer);
  g_script = nullptr;
  EXPECT_FALSE(script.timedOut) << "stopped at step " << script.next;
  return ok;
}

inline std::wstring Text(HWND dialog, int id) {
  wchar_t text[600] = L"";
  GetDlgItemTextW(dialog, id, text, 600);
  return text;
}
inline auto SetText(int id, const wchar_t* text) {
  return [=](HWND d) { return SetDlgItemTextW(d, id, text) != 0; };
}
inline auto Press(WPARAM command) {
  return [=](HWND d) { return PostMessageW(d, WM_COMMAND, command, 0) != 0; };
}

}  // namespace bkm
