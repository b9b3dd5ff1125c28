// The assignment dialogs under the real dialog manager: what they show, what
// OK, Cancel and the close box leave in the settings, and the gamepad
// dialog's capture of a pressed button with a scripted joystick.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/input/testing/scripted_joystick.h"
#include "game/input/win32/assignment_dialogs.h"
#include "common/win32/testing/dialog_script.h"

namespace bkm {
namespace {

constexpr PadButtons kDefaultPad{1, 2, 4, 8, 16, 32};
constexpr KeyAssignments kDefaultKeys{87, 83, 65, 68, 13, 82, 67, 17, 37, 39};

class AssignmentDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&input, 0, sizeof input);
    joystickId = kNoJoystick;
    pad = kDefaultPad;
    keys = kDefaultKeys;
  }
  AssignmentDialogParts Parts() { return {GetModuleHandleW(nullptr), nullptr, input, pad, keys, joystickId}; }
  void Keyboard(DialogScript& script) {
    RunScripted(script, [&] {
      ShowKeyboardDialog(Parts());
      return true;
    });
    EXPECT_EQ(input.keyboardDialog, nullptr) << "the handle is cleared at destruction";
  }
  void Gamepad(DialogScript& script, JoystickPort& joystick) {
    RunScripted(script, [&] {
      ShowGamepadDialog(Parts(), joystick);
      return true;
    });
    EXPECT_EQ(input.gamepadDialog, nullptr) << "the handle is cleared at destruction";
  }
  InputState input;
  PadButtons pad;
  KeyAssignments keys;
  int32_t joystickId;
};

TEST_F(AssignmentDialogs, KeyboardDialogShowsTheCodesAndOkStoresThemAsTyped) {
  std::vector<std::wstring> shown;
  DialogScript script;
  script.steps = {
      [&](HWND d) {
        wchar_t title[64];
        GetWindowTextW(d, title, 64);
        EXPECT_STREQ(title, L"ゲームパッド設定");
        for (int id = 1032; id <= 1041; ++id) shown.push_back(Text(d, id));
        return true;
      },
      SetText(1038, L"38"), SetText(1039, L""), SetText(1032, L"Enter"), Press(IDOK)};
  Keyboard(script);
  // 1032-1041: fire, reload, shot mode, shift, barrel right and left, forward, back, right, left.
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"13", L"82", L"67", L"17", L"39", L"37", L"87", L"83", L"68",
                                               L"65"}));
  const KeyAssignments& k = keys;
  EXPECT_EQ(k.forward, 38u);
  EXPECT_EQ(k.back, 0u) << "an empty field gives 0";
  EXPECT_EQ(k.atack, 0u) << "so does one that is not a number";
  EXPECT_EQ(k.left, 65u);
  EXPECT_EQ(k.rTurn, 39u);
}

TEST_F(AssignmentDialogs, CancelAndTheCloseBoxChangeNothing) {
  for (WPARAM how : {WPARAM{IDCANCEL}, WPARAM{0}}) {
    DialogScript keyboard;
    keyboard.steps = {SetText(1038, L"1"), [how](HWND d) {
                        return how == 0 ? PostMessageW(d, WM_CLOSE, 0, 0) != 0 : Press(how)(d);
                      }};
    Keyboard(keyboard);
    EXPECT_EQ(keys.forward, 87u);

    testing::ScriptedJoystick joystick;
    DialogScript gamepad;
    gamepad.steps = {SetText(1032, L"7"), [how](HWND d) {
                       return how == 0 ? PostMessageW(d, WM_CLOSE, 0, 0) != 0 : Press(how)(d);
                     }};
    Gamepad(gamepad, joystick);
    EXPECT_EQ(pad.atack, 1u);
  }
}

TEST_F(AssignmentDialogs, GamepadDialogShowsButtonNumbersAndOkStoresMasks) {
  std::vector<std::wstring> shown;
  testing::ScriptedJoystick joystick;
  DialogScript script;
  script.steps = {[&](HWND d) {
                    for (int id = 1032; id <= 1037; ++id) shown.push_back(Text(d, id));
                    return true;
                  },
                  SetText(1035, L"10"), SetText(1036, L""), Press(IDOK)};
  Gamepad(script, joystick);
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"5", L"4"}));
  EXPECT_EQ(pad.shift, 1024u);
  EXPECT_EQ(pad.rTurn, 1u) << "an empty field is button 0";
  EXPECT_EQ(pad.lTurn, 16u);
}

TEST_F(AssignmentDialogs, APressedButtonFillsTheFocusedFieldAndMovesTheFocusOn) {
  joystickId = 0;
  testing::ScriptedJoystick joystick;
  std::wstring reloadField;
  int focusAfter = 0;
  DialogScript script;
  script.steps = {
      [&](HWND d) { return SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1033)), TRUE), true; },
      [&](HWND) {
        joystick.readings.push_back(JoystickPosition{32767, 32767, 0});
        joystick.readings.push_back(JoystickPosition{32767, 32767, 8 | 2});  // buttons 1 and 3 down
        return true;
      },
      [&](HWND d) {
        if (!joystick.readings.empty()) return false;
        reloadField = Text(d, 1033);
        focusAfter = GetDlgCtrlID(GetFocus());
        return true;
      },
      Press(IDOK)};
  Gamepad(script, joystick);
  EXPECT_EQ(reloadField, L"3") << "the highest pressed button";
  EXPECT_EQ(focusAfter, 1034);
  EXPECT_EQ(pad.reload, 8u);
  EXPECT_EQ(pad.atack, 1u);
}

}  // namespace
}  // namespace bkm
