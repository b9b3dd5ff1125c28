// The lobby dialog (dialog 118) on Win32: the counter line, the room list as
// a report list view with its column sort, the comment box, the masked entry
// password and the two buttons. It is the lobby client's view and hands the
// lobby socket's notices (WM_USER+2) and its buttons to the client.
#pragma once

#include <windows.h>

#include "game/lobby/lobby_client.h"
#include "game/lobby/lobby_dialog_ids.h"
#include "game/lobby/lobby_ports.h"

namespace bkm {

class LobbyDialog : public LobbyView {
 public:
  // Creates the dialog hidden, as a top-level window of its own; null on failure.
  HWND Create(HINSTANCE instance, LobbyClient& client);
  void Destroy();
  HWND Window() const { return window_; }

  bool IsVisible() const override;
  void Show() override;
  void Hide() override;
  void ClearRooms() override;
  void InsertRoomAtTop(const LobbyRoomEntry& entry) override;
  void SetCounterLine(const std::string& text) override;
  void EnableEntryButton(bool enabled) override;
  void ShowBox(const char* text, const char* caption, LobbyBoxIcon icon) override;
  // A timer of the dialog's own window.
  void StartConnectDeadline(uint32_t ms) override;
  void StopConnectDeadline() override;

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void OnNotify(const NMHDR& header, LPARAM lParam);
  void OnEnter();
  void SortBy(int column);
  HWND Rooms() const { return GetDlgItem(window_, IDC_LOBBY_ROOMS); }

  HWND window_ = nullptr;
  LobbyClient* client_ = nullptr;
  RoomListSort sort_;
  // Each line's item data: the room id in its low 16 bits, above them a
  // number of its own, so that the sort tells lines apart.
  LPARAM nextLine_ = 0;
};

}  // namespace bkm
