#include "game/session/session.h"

#include <cstring>

#include "game/world/player_list.h"
#include "game/session/battle_setup.h"

namespace bkm {

namespace {

constexpr uint32_t kCountDownPeriodMs = 1000;
constexpr int32_t kCountFrom = 3;
constexpr int32_t kCountRejoined = -1;  // the battle is already running

constexpr const char* kConfirmCaption = "確認";
constexpr const char* kAloneText =
    "他の参加プレイヤーがいません。\n一人で出撃しますか？\nゲームを終了させるには、\n"
    "ゲームメニューからゲームの終了を選択して下さい。";
constexpr const char* kOneTeamText =
    "他の参加チームがありません。\n単独チームで出撃しますか？\nゲームを終了させるには、\n"
    "ゲームメニューからゲームの終了を選択して下さい。";
constexpr const char* kTooManyTeamsCaption = "続行確認";
constexpr const char* kTooManyTeamsText =
    "このマップはチーム戦を想定して作成されていますが、\r\n想定しているチーム数よりチームが多い為、\r\n"
    "拠点等の使用ができません。\r\nよろしいですか？";

bool MayStart(const SessionParts& parts) {
  const SessionState s = parts.session.state;
  return parts.role.host && (s == SessionState::kInRoom || s == SessionState::kGameResult);
}

// From the last player to the second: the host, first in the list, stays.
void RemoveDisconnected(PlayerList& players) {
  for (size_t i = players.size(); i-- > 1;) {
    if (players[i].connected == 0) players.erase(players.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// A map made for team play that has fewer bases or areas than there are teams.
bool TooManyTeamsForMap(const World& world) {
  const size_t bases = world.teamBases.size(), areas = world.teamAreas.size();
  const size_t teams = static_cast<size_t>(world.teamsAtStart);
  return bases >= 1 && areas >= 1 && (bases < teams || areas < teams);
}

// Position, scope, angles, controls, life, sniper mode, reload, hit points,
// shells used and rank: the part of the record that travels in the game state.
void ZeroBattleFields(PlayerList& players) {
  for (Player& p : players) std::memset(reinterpret_cast<uint8_t*>(&p) + kPlayerWireOffset, 0, kPlayerWireBytes);
}

void ResetForBattle(SessionParts& parts) {
  World& w = parts.world;
  RestoreLiveObjects(w);
  w.watchedPlayerId = w.ownPlayerId;
  parts.shell.ResetLocalControls();
  w.damageLog.clear();
  parts.shell.HideResultWindow();
}

// The renderer sets the same title with every frame; setting it here keeps
// the count in the title also when no frame is drawn.
void ShowCount(SessionParts& parts) {
  if (parts.session.state != SessionState::kCountDown) return;
  parts.shell.SetTitle(SessionTitle(SessionState::kCountDown, parts.world.map.Name(), parts.session.count));
}

void BeginCountDown(SessionParts& parts) {
  parts.world.watchedPlayerId = parts.world.ownPlayerId;
  parts.session.count = kCountFrom;
  parts.sound.Play(effect::kCount);
  EnterState(parts, SessionState::kCountDown);
  parts.shell.Repaint();
  parts.senders.BroadcastCountdown(parts.session.count);
  parts.shell.StartTimer(kTimerCountDown, kCountDownPeriodMs);
  parts.shell.PostRedraw();
}

}  // namespace

void EnterState(SessionParts& parts, SessionState state) {
  parts.session.state = state;
  parts.shell.ApplyMenu(MenuStatesFor(state, parts.role));
  parts.shell.SetTitle(SessionTitle(state, parts.world.map.Name(), parts.session.count));
  if (state == SessionState::kGameResult) {
    if (const Player* own = FindPlayer(parts.world.players, parts.world.ownPlayerId)) {
      parts.sound.Play(own->rank == 1 ? effect::kWon : effect::kLost);
    }
  }
  parts.lobby.RoomStateChanged(state);
}

bool StartBattle(SessionParts& parts) {
  if (!MayStart(parts)) return false;
  World& w = parts.world;
  RemoveDisconnected(w.players);
  w.teamsEliminated = 0;
  if (w.players.size() <= 1) {
    parts.shell.Repaint();
    if (!parts.shell.AskYesNo(kConfirmCaption, kAloneText)) return false;
  }
  parts.senders.BroadcastPlayerList();
  // Each question is a modal box, while which socket events are handled:
  // players enter, leave and change team. So the teams are counted again
  // after every question, and the battle is set up for the room as it is.
  w.teamsAtStart = TeamCount(w.players);
  if (w.teamsAtStart == 1 && w.players.size() > 1 && !parts.shell.AskYesNo(kConfirmCaption, kOneTeamText)) {
    return false;
  }
  RebuildTeamLists(w);
  w.teamsAtStart = TeamCount(w.players);
  if (TooManyTeamsForMap(w) && !parts.shell.AskYesNo(kTooManyTeamsCaption, kTooManyTeamsText)) return false;
  w.teamsAtStart = TeamCount(w.players);

  ZeroBattleFields(w.players);
  ResetForBattle(parts);
  parts.senders.BroadcastGameReset();
  SetUpBattle(w, parts.senders);
  parts.senders.BroadcastGameState();
  BeginCountDown(parts);
  return true;
}

void CountDownStep(SessionParts& parts) {
  // The room was left while the timer was pending: nothing more to count.
  if (parts.session.state != SessionState::kCountDown) {
    parts.shell.StopTimer(kTimerCountDown);
    return;
  }
  parts.session.count -= 1;
  parts.senders.BroadcastCountdown(parts.session.count);
  if (parts.session.count > 0) {
    parts.sound.Play(effect::kCount);
    ShowCount(parts);
    parts.shell.PostRedraw();
    return;
  }
  parts.shell.StopTimer(kTimerCountDown);
  EnterState(parts, SessionState::kRunning);
  parts.sound.Play(effect::kStart);
  parts.shell.Repaint();
  parts.shell.StartTimer(kTimerTick, parts.world.comm);
  parts.shell.StartTimer(kTimerRedraw, parts.drawInterval);
}

void EndBattle(SessionParts& parts, bool byCommand) {
  if (parts.session.state != SessionState::kRunning || !parts.role.host) return;
  PlayerList& players = parts.world.players;
  if (byCommand) {
    for (Player& p : players) p.rank = 1;
  } else {
    SetTeamRank(players, kFirstAliveTeam, 1);
  }
  parts.senders.BroadcastGameState();
  parts.senders.BroadcastDamageLog();
  parts.senders.BroadcastGameEnd();
  EnterState(parts, SessionState::kGameResult);
  parts.shell.PostShowResult();
}

void RedrawTimerStep(SessionParts& parts) {
  if (parts.session.state == SessionState::kRunning) {
    parts.shell.PostRedraw();
    return;
  }
  parts.shell.StopTimer(kTimerRedraw);
  parts.shell.Repaint();
}

void OnCountDownMessage(SessionParts& parts, int32_t count) {
  if (count < kCountRejoined || count > kCountFrom) return;
  if (count == kCountRejoined) {
    EnterState(parts, SessionState::kRunning);
    parts.shell.ResetLocalControls();
    // The view follows the battle from now on, as it does after a count of 0.
    parts.shell.StartTimer(kTimerRedraw, parts.drawInterval);
    return;
  }
  parts.session.count = count;
  if (count == kCountFrom) EnterState(parts, SessionState::kCountDown);
  if (count > 0) {
    parts.sound.Play(effect::kCount);
    ShowCount(parts);
    parts.shell.PostRedraw();
    return;
  }
  parts.shell.CloseSettingsDialogs();
  parts.sound.Play(effect::kStart);
  EnterState(parts, SessionState::kRunning);
  parts.sound.Play(effect::kStart);
  parts.shell.StartTimer(kTimerRedraw, parts.drawInterval);
}

void ForgetRoom(Session& session, World& world) {
  session.count = 0;
  world.teamsAtStart = 0;
  world.teamsEliminated = 0;
  FreeShotTable(world.shots);
}

void OnGameStateMessage(Session& session) {
  if (session.state == SessionState::kInRoom || session.state == SessionState::kGameResult) session.count = kCountFrom;
}

void OnGameEndMessage(SessionParts& parts) {
  EnterState(parts, SessionState::kGameResult);
  parts.shell.PostShowResult();
}

void OnGameResetMessage(SessionParts& parts) { ResetForBattle(parts); }

}  // namespace bkm
