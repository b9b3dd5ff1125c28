// The two chat windows: the chat input (dialog 116), a line edit with the
// mode button, and the chat list (dialog 117), an owner-drawn list box of the
// last 1,000 lines in their colours. Both are modeless, created hidden at
// start-up by the application, which passes their state as the creation
// parameter; hiding them keeps what they hold.
#pragma once

#include <windows.h>

#include <string_view>

#include "game/net/chat.h"
#include "game/net/chat_dialog_ids.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// What the chat input asks of the game when Enter is pressed in its edit.
class ChatInputHost {
 public:
  virtual ~ChatInputHost() = default;
  // The typed line in Shift-JIS (not yet cut to the wire's 255 bytes).
  virtual void SubmitChatLine(std::string_view typed, ChatMode mode) = 0;
};

// The chat input's state, the creation parameter of its window.
struct ChatInput {
  ChatInputHost& host;
  ChatMode mode = ChatMode::kEverybody;
};

// The chat input's procedure. Enter in the edit submits the line, Esc and
// the close box drop it; both clear the edit and hide the window. The mode
// button and WM_USER+8 set the mode; the input method is switched on
// whenever the edit gets the focus.
INT_PTR CALLBACK ChatInputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What the chat list reads to decide whether and how a line shows, the
// creation parameter of its window.
struct ChatListParts {
  const World& world;
  const Session& session;
};

// The chat list's procedure: WM_USER+7 (the address of a ChatRecord) shows
// one line; the list box fills the window; the close box hides it.
INT_PTR CALLBACK ChatListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows `record` in the chat list window now (WM_USER+7, sent).
void SendChatLine(HWND chatList, const ChatRecord& record);

}  // namespace bkm
