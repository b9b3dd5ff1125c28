// The editor's thin layer over Win32 dialogs: a dialog object bound to its
// window, data exchange between its fields and its values with validation,
// and the routing of its messages to a few overridable handlers, which
// route further with plain switches.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "editor/field_rules.h"

namespace bkm::editor {

// The program file's name without folder and extension: the caption of the
// editor's messages.
std::wstring ApplicationName();

// Shows a message box with a Shift-JIS text.
int ShowMessage(HWND owner, const char* text, const wchar_t* caption, UINT type);

// One exchange between a dialog's fields and its values. Writing, it puts
// each value into its field. Reading, it checks each field in turn; the
// first that fails shows the validation message, gets the focus with its
// text selected, and fails the exchange: later fields are not read, and the
// caller keeps the values it had.
class DataExchange {
 public:
  enum class Direction { kToControls, kFromControls };

  DataExchange(HWND dialog, Direction direction) : dialog_(dialog), direction_(direction) {}

  bool Reading() const { return direction_ == Direction::kFromControls; }
  bool Ok() const { return ok_; }

  void Integer(int id, int32_t& value, IntRange range);
  void Byte(int id, uint8_t& value, IntRange range);
  // Text as Shift-JIS bytes; at most `maxBytes` of them when reading. A field
  // whose text is still what `value` shows keeps the bytes of `value`.
  void Text(int id, std::string& value, size_t maxBytes);
  void Check(int id, bool& value);
  // The index of the chosen item of a drop-down list; −1 when none is
  // chosen (writing −1, or a value beyond the list, chooses none).
  void ListChoice(int id, int& index);

 private:
  // Reads the field's number; fails the exchange when it is none or out of
  // `range`.
  bool ReadInteger(int id, IntRange range, int64_t& value);
  void Fail(int id, const char* message);

  HWND dialog_;
  Direction direction_;
  bool ok_ = true;
};

// The whole text of a control, converted to Shift-JIS.
std::string ControlTextCp932(HWND dialog, int id);

class Dialog {
 public:
  Dialog(HINSTANCE instance, int resource) : instance_(instance), resource_(resource) {}
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally; the result `End` was given, or −1 when the
  // dialog could not be made.
  INT_PTR RunModal(HWND owner);
  // Creates the dialog modeless; null when it could not be made. The
  // caller's message loop runs it, with PreTranslate for each message.
  HWND CreateModeless(HWND owner);

  HWND Window() const { return window_; }
  HINSTANCE Instance() const { return instance_; }

  // Exchanges every field in the direction; false when reading failed, when
  // an exchange is already under way (a validation message is open and a
  // field's focus event asks again), or when the dialog is ending (its
  // fields lose the focus as it goes).
  bool UpdateData(bool fromControls);

 protected:
  virtual void OnInit() {}
  virtual void Exchange(DataExchange&) {}
  // A command or a control's notification; true when handled.
  virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }
  // Any other message; true when handled, with the dialog procedure's result.
  virtual bool OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, INT_PTR& /*result*/) {
    return false;
  }
  // Field `id` lost the focus: OnFocusLeft runs once the focus has settled
  // on another control of the dialog. Checking a field in the middle of the
  // focus change would let the change go on after the check put the focus
  // back, and the field would be checked twice. Focus losses while an
  // exchange is under way (its message box takes the focus, its failure
  // gives it back) are not followed, nor those where the focus leaves the
  // dialog (another window is made active) or comes back to the field.
  void FollowFocusLoss(int id);
  virtual void OnFocusLeft() {}
  // OK confirms only with valid fields; Cancel ends at once.
  virtual void OnOk();
  virtual void OnCancel() { End(IDCANCEL); }
  // Ends a modal dialog with `result`; destroys a modeless one.
  void End(INT_PTR result);

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  int resource_;
  HWND window_ = nullptr;
  bool modal_ = false;
  bool exchanging_ = false;
  bool ending_ = false;
  bool focusLossPending_ = false;
  HWND focusLost_ = nullptr;
};

}  // namespace bkm::editor
