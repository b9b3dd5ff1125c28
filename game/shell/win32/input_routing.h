// The main window's keys, timer 3 and the two assignment commands, handed to
// the controls with what they act on at this moment.
#pragma once

#include <windows.h>

namespace bkm {

struct App;

// WM_KEYDOWN and WM_KEYUP of the main window.
void OnKeyDown(App& app, WPARAM virtualKey);
void OnKeyUp(App& app, WPARAM virtualKey);
// Timer 3 (kTimerGamepad), every 50 ms.
void PollGamepad(App& app);
// Commands 40013 (ID_GAMEPAD_SETTINGS) and 40014 (ID_KEYBOARD_SETTINGS).
void ShowGamepadDialog(App& app);
void ShowKeyboardDialog(App& app);

}  // namespace bkm
