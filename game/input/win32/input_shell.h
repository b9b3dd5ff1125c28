// The main window's entry points into the controls: its key messages, timer 3
// and the two menu commands that open the assignment dialogs.
#pragma once

#include <windows.h>

namespace bkm {

struct App;

// WM_KEYDOWN and WM_KEYUP of the main window.
void OnKeyDown(App& app, WPARAM virtualKey, LPARAM flags);
void OnKeyUp(App& app, WPARAM virtualKey, LPARAM flags);
// Timer 3 (kTimerGamepad), every 50 ms.
void PollGamepad(App& app);
// Commands 40013 (ID_GAMEPAD_SETTINGS) and 40014 (ID_KEYBOARD_SETTINGS):
// modal dialogs 122 and 123; OK puts the new assignments into the settings,
// which take effect at once and are saved at exit.
void ShowGamepadDialog(App& app);
void ShowKeyboardDialog(App& app);

}  // namespace bkm
