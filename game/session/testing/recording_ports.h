// Ports of the battle states that record what the states ask for, and a
// SessionParts over them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/session/session.h"

namespace bkm::testing {

struct RecordingSessionPorts : SessionShell, SoundPort, LobbyReport, BattleSenders {
  // SessionShell
  void ApplyMenu(const RoomMenuStates& items) override { menu = items; }
  void SetTitle(const std::string& t) override { titles.push_back(t); }
  bool AskYesNo(const char* caption, const char* text) override {
    questions.push_back(std::string(caption) + "|" + text);
    // Socket events are handled while a modal box is open.
    if (whileAsking) whileAsking();
    bool answer = answers.empty() ? true : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  void StartTimer(MainTimer t, uint32_t period) override { timers[t] = period; }
  void StopTimer(MainTimer t) override { timers.erase(t); }
  void PostRedraw() override { ++redraws; }
  void Repaint() override { ++repaints; }
  void HideResultWindow() override { calls.push_back("hide result"); }
  void PostShowResult() override { calls.push_back("show result"); }
  void ResetLocalControls() override { calls.push_back("reset controls"); }
  void CloseSettingsDialogs() override { calls.push_back("close dialogs"); }
  // SoundPort
  void Play(int e) override { effects.push_back(e); }
  // LobbyReport
  void RoomStateChanged(SessionState s) override { lobbyStates.push_back(s); }
  // BattleSenders
  void BroadcastPlayerList() override { calls.push_back("player list"); }
  void BroadcastGameReset() override { calls.push_back("game reset"); }
  void BroadcastGameState() override { calls.push_back("game state"); }
  void BroadcastCountdown(int32_t c) override { calls.push_back("count " + std::to_string(c)); }
  void BroadcastDamageLog() override { calls.push_back("damage log"); }
  void BroadcastGameEnd() override { calls.push_back("game end"); }
  void ForgetDividedInTransit() override { calls.push_back("forget divided"); }

  SessionParts Parts(Session& session, World& world, RoomRole role, uint16_t interval = 33) {
    return SessionParts{session, world, role, interval, *this, *this, *this, *this};
  }

  RoomMenuStates menu{};
  std::vector<std::string> titles;
  std::vector<std::string> questions;
  std::vector<bool> answers;  // the next answers; Yes when empty
  std::function<void()> whileAsking;
  std::map<MainTimer, uint32_t> timers;
  int redraws = 0;
  int repaints = 0;
  std::vector<std::string> calls;
  std::vector<int> effects;
  std::vector<SessionState> lobbyStates;
};

}  // namespace bkm::testing
