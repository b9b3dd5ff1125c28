// The lobby client's surroundings for tests: a view and a shell that record
// what the client asks of them, a name look-up that knows one host, a clock
// that the test sets and messages that are only noted.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "game/base/user_messages.h"
#include "game/lobby/lobby_ports.h"

namespace bkm::testing {

class RecordingLobbyView : public LobbyView {
 public:
  bool IsVisible() const override { return visible; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  void ClearRooms() override { lines.clear(); }
  void InsertRoomAtTop(const LobbyRoomEntry& entry) override { lines.insert(lines.begin(), entry.name); }
  void SetCounterLine(const std::string& text) override { counterLine = text; }
  void EnableEntryButton(bool enabled) override { entryEnabled = enabled; }
  void ShowBox(const char* text, const char*, LobbyBoxIcon) override { boxes.push_back(text); }
  void StartConnectDeadline(uint32_t ms) override { deadlineMs = ms; }
  void StopConnectDeadline() override { deadlineMs = 0; }

  bool visible = false;
  std::vector<std::string> lines;  // room names, top first
  std::string counterLine;
  bool entryEnabled = true;
  std::vector<std::string> boxes;
  uint32_t deadlineMs = 0;  // the connect deadline running, or 0
};

class RecordingLobbyShell : public LobbyShell {
 public:
  bool RoomSocketOpen() const override { return roomOpen; }
  void ReapplySessionState() override {
    ++reapplied;
    if (onReapply) onReapply();
  }
  void CancelRoomSettingsDialog() override { ++dialogsCancelled; }
  void HideGameWindows() override { gameWindowsShown = false; }
  void ShowGameWindows() override { gameWindowsShown = true; }
  void JoinRoom(uint32_t hostAddress) override { joined.push_back(hostAddress); }

  bool roomOpen = false;
  int reapplied = 0;
  // What entering the state again also does (the lobby's room state).
  std::function<void()> onReapply;
  int dialogsCancelled = 0;
  bool gameWindowsShown = true;
  std::vector<uint32_t> joined;
};

class OneHostLookup : public NameLookup {
 public:
  bool LookUp(const char* host, std::vector<uint32_t>& found, int& error) override {
    if (host == known) {
      found = addresses;
      return true;
    }
    error = 11001;  // WSAHOST_NOT_FOUND
    return false;
  }
  std::string known = "lobby.test";
  std::vector<uint32_t> addresses = {0x0100007F};  // 127.0.0.1
};

class SetClock : public Clock {
 public:
  uint32_t NowMs() const override { return now; }
  uint32_t now = 0;
};

class NotedMessages : public UserMessages {
 public:
  int ShowInfoMessage(const char* format, int32_t, uint32_t) override {
    info.push_back(format);
    return 0;
  }
  int ShowErrorMessage(const char* format, int32_t value1, uint32_t) override {
    errors.push_back(format);
    lastValue = value1;
    return 0;
  }
  std::vector<std::string> info, errors;
  int32_t lastValue = 0;
};

}  // namespace bkm::testing
