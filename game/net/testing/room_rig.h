// A room session of either role over a given socket port, with every port
// recording what the session asks of it: for the handlers' tests and the
// receive fuzzer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/base/user_messages.h"
#include "game/net/room_session.h"
#include "game/net/testing/manual_clock.h"
#include "game/net/testing/recording_log.h"
#include "game/session/testing/recording_ports.h"

namespace bkm::testing {

class RecordingRoomShell : public RoomSessionShell {
 public:
  explicit RecordingRoomShell(Session& session) : session_(session) {}
  void EnterState(SessionState state) override {
    session_.state = state;
    states.push_back(state);
  }
  void Repaint() override { ++repaints; }
  void RedrawPanel() override { ++panelRedraws; }
  void RepaintAllWindows() override { ++repaints; }
  void PlayersChanged() override { ++playerLists; }
  void ReportRoomStateToLobby() override { ++lobbyReports; }
  void CloseLobbyConnection() override { ++lobbyCloses; }
  void LayOutView() override { ++layouts; }
  void MapChanged() override { ++mapChanges; }
  void ShowConnectionLost() override { ++connectionLostBoxes; }
  void GameStateApplied() override { ++gameStates; }
  void ShowChatLine(const ChatRecord& record) override { chatLines.push_back(record); }

  std::vector<SessionState> states;
  std::vector<ChatRecord> chatLines;
  int repaints = 0, panelRedraws = 0, playerLists = 0, lobbyReports = 0, lobbyCloses = 0, layouts = 0,
      mapChanges = 0, connectionLostBoxes = 0, gameStates = 0;

 private:
  Session& session_;
};

class RecordingMessages : public UserMessages {
 public:
  int ShowInfoMessage(const char* format, int32_t, uint32_t) override {
    shown.emplace_back(format);
    return 0;
  }
  int ShowErrorMessage(const char* format, int32_t, uint32_t) override {
    shown.emplace_back(format);
    return 0;
  }
  std::vector<std::string> shown;
};

class TableLookup : public HostLookup {
 public:
  std::optional<uint32_t> LookUp(const std::string& name) override {
    asked.push_back(name);
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, uint32_t> names;
  std::vector<std::string> asked;
};

struct RoomRig {
  // `roomPort` 0 lets a listening host take any free port.
  explicit RoomRig(SocketPort& sockets, uint16_t roomPort = kRoomPort)
      : room({sockets, log, messages, world, session, settings, shell, battle, battle, battle, clock, lookup},
             roomPort) {}

  RecordingLog log;
  RecordingMessages messages;
  World world;
  Session session{SessionState::kIdle, 0};
  Settings settings{};
  RecordingRoomShell shell{session};
  RecordingSessionPorts battle;  // battle shell, sound and lobby
  ManualClock clock;
  TableLookup lookup;
  RoomSession room;
};

}  // namespace bkm::testing
