// What the lobby client asks of the rest of the game: the lobby dialog as a
// view, the application around it and the name look-up (the clock is the
// network's, game/net/clock.h). The Win32 shell implements them; native tests
// record what comes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/clock.h"

namespace bkm {

enum class LobbyBoxIcon : uint8_t { kStop, kExclamation, kInformation };

// The lobby dialog (dialog 118) as the lobby client sees it.
class LobbyView {
 public:
  virtual ~LobbyView() = default;
  virtual bool IsVisible() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The room list's lines: all removed, or one more at the top.
  virtual void ClearRooms() = 0;
  virtual void InsertRoomAtTop(const LobbyRoomEntry& entry) = 0;
  // Shift-JIS text.
  virtual void SetCounterLine(const std::string& text) = 0;
  virtual void EnableEntryButton(bool enabled) = 0;
  // A message box owned by the lobby dialog, with one OK button; socket
  // events go on while it is open. Shift-JIS texts.
  virtual void ShowBox(const char* text, const char* caption, LobbyBoxIcon icon) = 0;
  // A one-shot deadline for the address being connected to: after `ms`
  // the client's OnConnectDeadline runs, unless it was stopped before.
  virtual void StartConnectDeadline(uint32_t ms) = 0;
  virtual void StopConnectDeadline() = 0;
};

// What the lobby client asks of the application.
class LobbyShell {
 public:
  virtual ~LobbyShell() = default;
  virtual bool RoomSocketOpen() const = 0;
  // The current SessionState entered again: menus, title, and the lobby's
  // room state when registered.
  virtual void ReapplySessionState() = 0;
  // The room settings dialog, if open, ends as cancelled.
  virtual void CancelRoomSettingsDialog() = 0;
  // The main window and its companions give way to the lobby dialog, and
  // come back when it closes (the chat list and the main window).
  virtual void HideGameWindows() = 0;
  virtual void ShowGameWindows() = 0;
  // The lobby admitted the player: it joins the host at `hostAddress`
  // (network byte order) as a client, not hosting.
  virtual void JoinRoom(uint32_t hostAddress) = 0;
};

// The most addresses of one lobby name that are tried in turn.
constexpr size_t kMaxLobbyAddresses = 16;

// The platform's host-name look-up.
class NameLookup {
 public:
  virtual ~NameLookup() = default;
  // Every IPv4 address of `host` (network byte order) in the order the
  // resolver gives them, each once and at most kMaxLobbyAddresses; or false
  // with the look-up's error code in `error`.
  virtual bool LookUp(const char* host, std::vector<uint32_t>& addresses, int& error) = 0;
};

}  // namespace bkm
