#include "tools/bot/swarm.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include "game/net/message_kind.h"
#include "game/net/room_session.h"
#include "game/world/player_list.h"
#include "tools/bot/frame_tally.h"
#include "tools/bot/pilot.h"
#include "tools/bot/platform.h"

namespace bkm::bot {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kJoinEveryMs = 100;  // bots come in one after another (the host's backlog is 5)
constexpr int kPollMs = 5;

class SteadyMs : public Clock {
 public:
  uint32_t NowMs() const override {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count());
  }
};

class PlatformLookup : public HostLookup {
 public:
  std::optional<uint32_t> LookUp(const std::string& name) override { return LookUpHost(name); }
};

}  // namespace

// One bot: a client's room session with ports that print, count or do
// nothing, as a program without windows and sound would.
class Bot : private RoomSessionShell,
            private SessionShell,
            private SoundPort,
            private LobbyReport,
            private UserMessages,
            private ErrorLog {
 public:
  Bot(int number, const SwarmOptions& options, PolledSockets& sockets, std::FILE* trace)
      : number_(number),
        trace_(trace),
        wantedTeam_(WantedTeam(options, number)),
        room_({sockets, *this, *this, world_, session_, settings_, *this, *this, *this, *this, clock_, lookup_},
              options.port),
        sockets_(sockets) {
    figures_.bot = number;
    std::snprintf(settings_.playerName, sizeof settings_.playerName, "%s %d", options.name.c_str(), number);
    std::snprintf(settings_.room.password, sizeof settings_.room.password, "%s", options.password.c_str());
    settings_.interval = 33;
    world_.ownPlayerId = kNoPlayerId;
    // Every frame but a divided message's pieces (the game states go whole,
    // as digests of what they say) is traced as it comes, to match at
    // another client.
    received_.OnBody([this](uint16_t kind, uint64_t digest) {
      if (trace_ == nullptr || kind == CK_DIV) return;
      char text[48];
      std::snprintf(text, sizeof text, "frame %u %016llx", kind, static_cast<unsigned long long>(digest));
      Trace(text);
    });
  }

  bool Join(const std::string& host) {
    if (room_.DirectEntry(host) == 1) return true;
    Say("could not connect to " + host);
    return false;
  }
  bool Owns(SocketHandle s) const { return room_.RoomOpen() && room_.RoomSocket() == s; }
  bool Open() const { return room_.RoomOpen(); }
  void OnSocketEvent(SocketHandle s, uint16_t event, uint16_t error) { room_.OnRoomSocketEvent(s, event, error); }
  void OnSecond() { room_.OnUpkeepTimer(); }
  void OnTraffic(bool sent, const uint8_t* bytes, size_t size) { (sent ? sent_frames_ : received_).Feed(bytes, size); }
  void Leave() {
    if (!room_.RoomOpen()) return;
    room_.LeaveRoom();
    Say("left");
  }
  // What the bot saw, the battle under way included.
  BotFigures Figures() const {
    BotFigures f = figures_;
    AddRun(f);
    f.framesReceived = received_.ByKind();
    f.framesSent = sent_frames_.ByKind();
    return f;
  }

 private:
  void Say(const std::string& text) {
    PrintLine("bot " + std::to_string(number_) + ": " + text);
    Trace("say " + text);
  }
  // One line of the trace: the steady clock in milliseconds, the bot, the event.
  void Trace(const std::string& event) {
    if (trace_ == nullptr) return;
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now().time_since_epoch()).count();
    std::fprintf(trace_, "%.3f %d %s\n", ms, number_, event.c_str());
    std::fflush(trace_);
  }
  void TracePlayers() {
    std::ostringstream ids;
    ids << "players ";
    for (size_t i = 0; i < world_.players.size(); ++i)
      ids << (i ? "," : "") << world_.players[i].id << ":" << world_.players[i].connected;
    if (world_.players.empty()) ids << "-";
    Trace(ids.str());
  }
  void TraceState();

  // RoomSessionShell
  // The room's own changes of state (entered, left), which the game's shell
  // makes its session's as well.
  void EnterState(SessionState state) override {
    session_.state = state;
    Entered(state);
  }
  void Repaint() override {}
  void RedrawPanel() override {}
  void RepaintAllWindows() override {}
  void PlayersChanged() override {
    TracePlayers();
    AskForTeam();
  }
  void ReportRoomStateToLobby() override {}
  void CloseLobbyConnection() override {}
  void LayOutView() override {
    if (figures_.entered) return;
    figures_.entered = true;
    figures_.playerId = world_.ownPlayerId;
    Say("entered the room as player " + std::to_string(world_.ownPlayerId));
    AskForTeam();
  }
  void MapChanged() override {}
  void ShowConnectionLost() override { Say("left: the host closed the connection"); }
  void GameStateApplied() override;

  // SessionShell
  void ApplyMenu(const RoomMenuStates&) override {}
  void SetTitle(const std::string&) override {}
  bool AskYesNo(const char*, const char*) override { return false; }
  void StartTimer(MainTimer, uint32_t) override {}
  void StopTimer(MainTimer) override {}
  void PostRedraw() override {}
  void HideResultWindow() override {}
  void PostShowResult() override {}
  void ResetLocalControls() override { sent_ = 0; }
  void CloseSettingsDialogs() override {}
  // SessionShell's Repaint is the one above.

  // SoundPort, LobbyReport
  void Play(int) override {}
  void RoomStateChanged(SessionState state) override { Entered(state); }

  // UserMessages: the room's failures, said as the game shows them.
  int ShowInfoMessage(const char* format, int32_t, uint32_t) override {
    Say(format);
    return 0;
  }
  int ShowErrorMessage(const char* format, int32_t value, uint32_t) override {
    char text[1024];
    std::snprintf(text, sizeof text, "%s (%d)", format, value);
    Say(text);
    return 0;
  }
  // ErrorLog
  void LogError(const char* text) override {
    ++figures_.protocolErrors;
    Say(text);
  }

  void Entered(SessionState state);
  void AskForTeam();
  void Measure(const Player& own);
  // The traffic of the battle under way, from its first game state to its
  // latest: whole ticks only.
  void AddRun(BotFigures& f) const {
    if (runStates_ < 2) return;
    f.bytesWhileRunning += lastBytes_ - firstBytes_;
    f.secondsRunning += std::chrono::duration<double>(lastState_ - firstState_).count();
  }

  int number_;
  std::FILE* trace_;
  FrameTally received_, sent_frames_;
  int wantedTeam_;
  World world_;
  Session session_{SessionState::kIdle, 0};
  Settings settings_{};
  SteadyMs clock_;
  PlatformLookup lookup_;
  RoomSession room_;
  PolledSockets& sockets_;
  SessionState shownState_ = SessionState::kIdle;
  PilotMemory pilot_;
  ControlState sent_ = 0;
  // The movement part of a control word sent and not yet seen in a game state.
  bool pending_ = false;
  ControlState pendingControls_ = 0;
  SteadyClock::time_point pendingSince_;
  // The battle under way: its first and latest game state.
  long runStates_ = 0;
  SteadyClock::time_point firstState_, lastState_;
  uint64_t firstBytes_ = 0, lastBytes_ = 0;
  BotFigures figures_;
};

// A digest of what a game state says of the tanks, the same at every client
// that applied the same state.
void Bot::TraceState() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  };
  for (const Player& p : world_.players) {
    mix(&p.id, sizeof p.id);
    mix(&p.x, offsetof(Player, rank) + 1 - offsetof(Player, x));
  }
  char text[40];
  std::snprintf(text, sizeof text, "state %016llx %zu", static_cast<unsigned long long>(h), world_.players.size());
  Trace(text);
}

void Bot::Entered(SessionState state) {
  if (state == shownState_) return;
  const SessionState before = shownState_;
  shownState_ = state;
  Trace("session " + std::to_string(static_cast<int>(state)));
  if (before == SessionState::kRunning) {
    AddRun(figures_);
    runStates_ = 0;
  }
  if (state == SessionState::kRunning) Say("fights");
  if (state == SessionState::kGameResult) {
    const Player* own = FindPlayer(world_.players, world_.ownPlayerId);
    Say("battle over, rank " + std::to_string(own ? own->rank : 0));
  }
}

// Between battles the host takes a team change; one that it would refuse
// (during a count down or a battle) is not sent. The host's next player list
// shows the team.
void Bot::AskForTeam() {
  if (wantedTeam_ < 0 || session_.count != 0 ||
      (session_.state != SessionState::kInRoom && session_.state != SessionState::kGameResult))
    return;
  Player* own = FindPlayer(world_.players, world_.ownPlayerId);
  if (own == nullptr || own->team == wantedTeam_) return;
  own->team = static_cast<uint8_t>(wantedTeam_);
  room_.OwnTankChanged();
  Say("asks for team " + std::to_string(wantedTeam_));
}

void Bot::Measure(const Player& own) {
  const auto now = SteadyClock::now();
  ++figures_.gameStates;
  figures_.comm = world_.comm;
  figures_.lastTanks = world_.players.size();
  figures_.lastShots = world_.shots.slots.size();
  lastBytes_ = sockets_.BytesReceived(room_.RoomSocket());
  if (runStates_++ == 0) {
    firstState_ = now;
    firstBytes_ = lastBytes_;
  } else {
    const double gap = std::chrono::duration<double, std::milli>(now - lastState_).count();
    if (gap > 2.0 * world_.comm) ++figures_.lateStates;
    if (gap > figures_.longestGapMs) figures_.longestGapMs = gap;
  }
  lastState_ = now;
  if (pending_ && (own.controls & ~control::kOneShot) == pendingControls_) {
    figures_.controlLatenciesMs.push_back(std::chrono::duration<double, std::milli>(now - pendingSince_).count());
    pending_ = false;
  }
}

void Bot::GameStateApplied() {
  if (session_.state != SessionState::kRunning) return;
  TraceState();
  const Player* own = FindPlayer(world_.players, world_.ownPlayerId);
  if (own == nullptr) return;
  Measure(*own);
  const ControlState wanted = Steer(world_, world_.ownPlayerId, pilot_);
  if (wanted == sent_) return;
  if (room_.ControlsToHost().SendControl(wanted) != 0) return;
  if (wanted & control::kFire) ++figures_.shots;
  const ControlState moving = wanted & ~control::kOneShot;
  if (moving != (sent_ & ~control::kOneShot)) {
    pending_ = true;
    pendingControls_ = moving;
    pendingSince_ = SteadyClock::now();
  }
  // As the game's client does: a one-shot bit once sent is forgotten, so the
  // next one goes out again.
  sent_ = moving;
}

int WantedTeam(const SwarmOptions& options, int number) {
  if (options.teams > 0) return ((options.team < 0 ? 1 : options.team) + number - 1) % options.teams;
  return options.team;
}

Swarm::Swarm(SwarmOptions options) : options_(std::move(options)) {
  if (!options_.trace.empty()) trace_ = std::fopen(options_.trace.c_str(), "w");
  sockets_.SetEventHandler([this](SocketHandle s, uint16_t e, uint16_t err) { OnSocketEvent(s, e, err); });
  sockets_.SetTrafficHandler([this](SocketHandle s, bool sent, const uint8_t* bytes, size_t size) {
    if (Bot* bot = Owner(s)) bot->OnTraffic(sent, bytes, size);
  });
}

Swarm::~Swarm() {
  bots_.clear();
  if (trace_ != nullptr) std::fclose(trace_);
}

Bot* Swarm::Owner(SocketHandle s) {
  for (auto& bot : bots_) {
    if (bot->Owns(s)) return bot.get();
  }
  return nullptr;
}

void Swarm::OnSocketEvent(SocketHandle s, uint16_t event, uint16_t error) {
  if (Bot* bot = Owner(s)) bot->OnSocketEvent(s, event, error);
}

int Swarm::Run(const std::atomic<bool>& stop) {
  if (!StartSockets()) return 1;
  auto nextJoin = SteadyClock::now(), nextSecond = SteadyClock::now();
  bool anyEntered = false;
  while (!stop) {
    const auto now = SteadyClock::now();
    const bool allJoined = static_cast<int>(bots_.size()) == options_.count;
    if (!allJoined && now >= nextJoin) {
      bots_.push_back(std::make_unique<Bot>(static_cast<int>(bots_.size()) + 1, options_, sockets_, trace_));
      bots_.back()->Join(options_.host);
      nextJoin = now + std::chrono::milliseconds(kJoinEveryMs);
    }
    sockets_.PollOnce(kPollMs);
    if (SteadyClock::now() >= nextSecond) {
      for (auto& bot : bots_) bot->OnSecond();
      nextSecond += std::chrono::seconds(1);
    }
    bool anyOpen = false;
    for (auto& bot : bots_) {
      anyEntered = anyEntered || bot->Figures().entered;
      anyOpen = anyOpen || bot->Open();
    }
    if (allJoined && !anyOpen) break;
  }
  for (auto& bot : bots_) bot->Leave();
  return anyEntered || stop ? 0 : 1;
}

std::vector<BotFigures> Swarm::Figures() const {
  std::vector<BotFigures> all;
  for (const auto& bot : bots_) all.push_back(bot->Figures());
  return all;
}

std::string FiguresAsJsonLines(const std::vector<BotFigures>& figures) {
  std::ostringstream out;
  for (const BotFigures& f : figures) {
    out << "{\"bot\": " << f.bot << ", \"player\": " << f.playerId << ", \"entered\": " << (f.entered ? "true" : "false")
        << ", \"bytes_running\": " << f.bytesWhileRunning << ", \"seconds_running\": " << f.secondsRunning
        << ", \"game_states\": " << f.gameStates << ", \"late_states\": " << f.lateStates
        << ", \"longest_gap_ms\": " << f.longestGapMs << ", \"comm\": " << f.comm << ", \"tanks\": " << f.lastTanks
        << ", \"shells\": " << f.lastShots << ", \"protocol_errors\": " << f.protocolErrors
        << ", \"shots\": " << f.shots << ", \"latencies_ms\": [";
    for (size_t i = 0; i < f.controlLatenciesMs.size(); ++i) out << (i ? ", " : "") << f.controlLatenciesMs[i];
    out << "]";
    for (const auto& [name, counts] : {std::pair{"frames_received", &f.framesReceived}, {"frames_sent", &f.framesSent}}) {
      out << ", \"" << name << "\": {";
      bool first = true;
      for (const auto& [kind, n] : *counts) {
        out << (first ? "" : ", ") << "\"" << kind << "\": " << n;
        first = false;
      }
      out << "}";
    }
    out << "}\n";
  }
  return out.str();
}

}  // namespace bkm::bot
