// The practice bots: how the pilot steers, and a swarm of bots that enters a
// real host's room over loopback, plays its battle and leaves when the host
// closes the room.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <cmath>
#include <cstdio>
#include <thread>
#include <tuple>

#include "game/net/testing/posix_socket_port.h"
#include "game/net/testing/room_rig.h"
#include "game/session/session.h"
#include "game/session/testing/recording_ports.h"
#include "game/world/tick.h"
#include "game/world/testing/world_fixtures.h"
#include "game/net/frame.h"
#include "game/net/message_kind.h"
#include "tools/bot/frame_tally.h"
#include "tools/bot/navigation.h"
#include "tools/bot/pilot.h"
#include "tools/bot/swarm.h"
#include "tools/mpdtool/map_text.h"

namespace bkm::bot {
namespace {

using bkm::testing::Tank;

World Duel(Player own, Player enemy, std::initializer_list<MapObject> objects = {}) {
  World w;
  w.setting = {kViewWidth, kViewHeight, kTankHalfSize, 7, 5, 10, 7};
  w.comm = 40;
  w.map = bkm::testing::Map(1500, 1500, objects);
  w.players = {own, enemy};
  return w;
}

// Four frames, one of them long, counted and told alike whether the stream
// comes whole or a byte at a time, a frame's header split included: the same
// body has the same digest whatever its header, another body another.
TEST(FrameTally, CountsFramesByKindAndTellsTheirBodiesHoweverTheStreamIsCut) {
  std::vector<uint8_t> stream;
  const std::vector<uint8_t> body(1500, 7);
  for (auto [id, kind, size] : {std::tuple<uint16_t, uint16_t, uint16_t>{1, 5, 1500}, {1, 10, 0}, {1, 13, 3},
                                {2, 13, 3}, {1, 13, 4}}) {
    std::vector<uint8_t> frame(kFrameOverhead + size);
    frame.resize(BuildFrame(frame.data(), id, kind, size, body.data()));
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  for (size_t piece : {stream.size(), size_t{1}, size_t{4}}) {
    FrameTally tally;
    std::vector<std::pair<uint16_t, uint64_t>> bodies;
    tally.OnBody([&](uint16_t kind, uint64_t digest) { bodies.emplace_back(kind, digest); });
    for (size_t at = 0; at < stream.size(); at += piece) tally.Feed(&stream[at], std::min(piece, stream.size() - at));
    EXPECT_EQ(tally.ByKind(), (std::map<uint16_t, long>{{5, 1}, {10, 1}, {13, 3}})) << "pieces of " << piece;
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[2], bodies[3]);
    EXPECT_NE(bodies[3].second, bodies[4].second);
    EXPECT_NE(bodies[0].second, bodies[1].second);
  }
}

TEST(Pilot, BearingsRunCounterClockwiseWithYDownwards) {
  EXPECT_EQ(Bearing(0, 0, 10, 0), 0);
  EXPECT_EQ(Bearing(0, 0, 0, -10), 90);
  EXPECT_EQ(Bearing(0, 0, -10, 0), 180);
  EXPECT_EQ(Bearing(0, 0, 0, 10), 270);
  EXPECT_EQ(Turn(350 - 10), -20);
  EXPECT_EQ(Turn(-190), 170);
}

TEST(Pilot, DrivesToTheNearestEnemyStopsWithAClearShotAimsAndFires) {
  PilotMemory memory;
  // Far away, straight ahead: drive; no shell reaches it yet.
  World w = Duel(Tank(1, 1, 100, 700, 0), Tank(2, 2, 900, 700));
  w.players.push_back(Tank(3, 1, 150, 650));  // a team mate, nearer: not an enemy
  w.players.push_back(Tank(4, 4, 1400, 700));
  ControlState c = Steer(w, 1, memory);
  EXPECT_TRUE(c & control::kForward);
  EXPECT_FALSE(c & control::kFire);

  // Near, above, in the open: no driving; the barrel turns, no shot until aimed.
  memory = {};
  w = Duel(Tank(1, 1, 700, 700, 0), Tank(2, 2, 700, 550));
  c = Steer(w, 1, memory);
  EXPECT_FALSE(c & (control::kForward | control::kBack | control::kFire));
  EXPECT_TRUE(c & control::kBarrelLeft);

  // Aimed with the barrel alone: fire, but not again at once.
  w.players[0].barrelAngle = 90;
  EXPECT_TRUE(Steer(w, 1, memory) & control::kFire);
  EXPECT_FALSE(Steer(w, 1, memory) & control::kFire);
  // An empty magazine reloads, and nothing fires while it does.
  memory.sinceFire = 100;
  w.players[0].shellsUsed = w.setting.noa;
  c = Steer(w, 1, memory);
  EXPECT_FALSE(c & control::kFire);
  EXPECT_TRUE(c & control::kReload);
  w.players[0].reload = 20;
  EXPECT_FALSE(Steer(w, 1, memory) & (control::kReload | control::kFire));
}

TEST(Pilot, FiresNeitherThroughAWallNorThroughATeamMate) {
  using bkm::testing::Object;
  const Player own = [] {
    Player p = Tank(1, 1, 700, 700, 90);
    p.barrelAngle = 0;  // aimed straight up at the enemy
    return p;
  }();
  struct Case {
    const char* what;
    std::vector<MapObject> objects;
    bool mate;
    bool fires;
  };
  const Case cases[] = {
      {"in the open", {}, false, true},
      {"a wall between", {Object(ObjectKind::kObstacle, 650, 600, 750, 620)}, false, false},
      {"a hollow between: shells fly over it", {Object(ObjectKind::kHollow, 650, 600, 750, 620)}, false, true},
      {"a team mate between", {}, true, false},
      {"a team base between, of a team a client is not told",
       {Object(ObjectKind::kTeamBase, 650, 600, 750, 620, 80, kNoTeam)}, false, false},
  };
  for (const Case& k : cases) {
    PilotMemory memory;
    World w = Duel(own, Tank(2, 2, 700, 500));
    w.map.objects = k.objects;
    if (k.mate) w.players.push_back(Tank(3, 1, 700, 600));
    EXPECT_EQ((Steer(w, 1, memory) & control::kFire) != 0, k.fires) << k.what;
  }
}

TEST(Pilot, LeadsItsAimFromTheShellsSpeed) {
  // A target 200 pixels east crossing north at 7 a tick, a shell at 14 a tick.
  const Position from{0, 0}, target{200, 0}, velocity{0, -7};
  const Position aim = LeadPoint(from, target, velocity, 14);
  const double t = (target.y - aim.y) / 7;
  EXPECT_GT(t, 0);
  EXPECT_NEAR(std::hypot(aim.x - from.x, aim.y - from.y), 14 * t, 1e-6) << "the shell is there when the target is";
  EXPECT_NEAR(aim.x, 200, 1e-9);
  // A target the shell cannot catch is aimed at where it is.
  const Position away = LeadPoint(from, target, {30, 0}, 14);
  EXPECT_EQ(away.x, 200);
  EXPECT_EQ(away.y, 0);
}

// The tick's events that a battle of bots needs: its end.
struct BattleEnd : WorldEvents {
  void SoundEventAnnounced(const SoundEvent&) override {}
  void ObjectChanged(size_t) override {}
  void BattleEnded() override { ended = true; }
  bool ended = false;
};

// A bot against a still target on a real tick: the battle ends within
// `ticks` with the target destroyed.
int TicksToWin(World w, int ticks) {
  w.teamsAtStart = 2;
  AllocateShotTable(w.shots, 20);
  PilotMemory memory;
  BattleEnd events;
  ControlState hostKeys = 0;
  for (int tick = 1; tick <= ticks; ++tick) {
    w.players[0].controls = Steer(w, w.players[0].id, memory);
    RunTick(w, events, hostKeys);
    if (events.ended) return tick;
  }
  return -1;
}

TEST(Pilot, FindsItsWayRoundWallsToATargetAndDestroysIt) {
  using bkm::testing::Object;
  // A cup open to the south around the bot, the target north of it beyond a
  // second wall: driving straight at it wedges a tank in the cup for ever.
  const std::vector<MapObject> cup = {Object(ObjectKind::kObstacle, 500, 500, 900, 520),
                                      Object(ObjectKind::kObstacle, 500, 520, 520, 800),
                                      Object(ObjectKind::kObstacle, 880, 520, 900, 800),
                                      Object(ObjectKind::kObstacle, 300, 300, 1100, 320)};
  World w = Duel(Tank(1, 1, 700, 600, 90), Tank(2, 2, 700, 150), {});
  w.map.objects = cup;
  const int won = TicksToWin(w, 60000 / 40);
  EXPECT_GT(won, 0) << "the target still stands after a minute";
}

// Three bots and an idle player on the default map, over two teams as
// --teams 2 puts them (the player and bot 2 against bots 1 and 3), with the
// game's default settings: the battle set up and run by the host's own
// start, count down and tick, each bot steering from the world as it stands.
// The battle's length in seconds at Comm 40, or -1 when it is still on after
// `limitSeconds`.
double PracticeBattleOnTheDefaultMap(uint32_t seed, double limitSeconds) {
  World w;
  std::ifstream in(BKM_SOURCE_DIR "/maps/beta.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!maptools::MapFromText(text, w.map, error)) {
    ADD_FAILURE() << "maps/beta.json: " << error;
    return -1;
  }
  RefreshPristineCopy(w);
  w.setting = {kViewWidth, kViewHeight, kTankHalfSize, 7, 5, 10, 7};
  w.comm = 40;
  w.random.Seed(seed);
  w.players = {Tank(0, 0, 0, 0), Tank(1, 1, 0, 0), Tank(2, 0, 0, 0), Tank(3, 1, 0, 0)};
  w.ownPlayerId = 0;
  Session session{SessionState::kInRoom, 0};
  bkm::testing::RecordingSessionPorts ports;
  SessionParts parts{session, w, RoomRole{true, false}, 33, ports, ports, ports, ports};
  if (!StartBattle(parts) || !ports.questions.empty()) {
    ADD_FAILURE() << "the start asked: " << ::testing::PrintToString(ports.questions);
    return -1;
  }
  for (int i = 0; i < 3; ++i) CountDownStep(parts);
  BattleEnd events;
  PilotMemory memories[4];
  ControlState hostKeys = 0;
  const int limit = static_cast<int>(limitSeconds * 1000 / w.comm);
  for (int tick = 1; tick <= limit; ++tick) {
    // What a client sees: the host's world, but the bases without the teams
    // the battle's start gave them.
    World seen = w;
    for (MapObject& o : seen.map.objects) {
      if (static_cast<ObjectKind>(o.kind) == ObjectKind::kTeamBase) o.team = kNoTeam;
    }
    for (uint16_t id = 1; id <= 3; ++id) FindPlayer(w.players, id)->controls = Steer(seen, id, memories[id]);
    RunTick(w, events, hostKeys);
    if (events.ended) return tick * w.comm / 1000.0;
  }
  return -1;
}

TEST(Pilot, PracticeBattlesOfThreeBotsAndAnIdlePlayerOnTheDefaultMapEndByThemselves) {
  std::vector<double> lengths;
  for (uint32_t seed = 1; seed <= 10; ++seed) lengths.push_back(PracticeBattleOnTheDefaultMap(seed, 180));
  for (double s : lengths) EXPECT_GT(s, 0) << "a battle still on after 3 minutes: " << ::testing::PrintToString(lengths);
}

TEST(Pilot, ATankThatDoesNotMoveBacksOffToEitherSideAndADeadOneDoesNothing) {
  PilotMemory memory;
  World w = Duel(Tank(1, 1, 100, 100, 0), Tank(2, 2, 900, 100));
  int backing = 0;
  ControlState sides = 0;
  for (int i = 0; i < 60; ++i) {
    const ControlState c = Steer(w, 1, memory);
    if (c & control::kBack) {
      ++backing;
      sides |= c & (control::kBodyLeft | control::kBodyRight);
    }
  }
  EXPECT_GT(backing, 0);
  EXPECT_EQ(sides, control::kBodyLeft | control::kBodyRight) << "it turns to the other side the next time";
  w.players[0].life = kDestroyed;
  EXPECT_EQ(Steer(w, 1, memory), 0u);
  w.players[0].life = kAlive;
  w.players[1].life = kDead;
  EXPECT_FALSE(Steer(w, 1, memory) & (control::kForward | control::kFire));
}

TEST(Swarm, SpreadsItsBotsOverTheTeamsAsked) {
  SwarmOptions options;
  EXPECT_EQ(WantedTeam(options, 1), -1) << "the host's choice";
  options.team = 3;
  EXPECT_EQ(WantedTeam(options, 2), 3);
  options.team = -1;
  options.teams = 2;
  EXPECT_EQ((std::vector<int>{WantedTeam(options, 1), WantedTeam(options, 2), WantedTeam(options, 3)}),
            (std::vector<int>{1, 0, 1}));
  options.team = 0;
  options.teams = 3;
  EXPECT_EQ((std::vector<int>{WantedTeam(options, 1), WantedTeam(options, 2), WantedTeam(options, 4)}),
            (std::vector<int>{0, 1, 0}));
}

class WorldToRoom : public WorldEvents {
 public:
  explicit WorldToRoom(RoomSession& room) : room_(room) {}
  void SoundEventAnnounced(const SoundEvent& e) override { room_.BroadcastSoundEvent(e); }
  void ObjectChanged(size_t i) override { room_.BroadcastObjectChange(i); }
  void BattleEnded() override { ended = true; }
  bool ended = false;

 private:
  RoomSession& room_;
};

// A host on loopback, run by the test's thread; the bots run in their own.
struct HostOnLoopback {
  HostOnLoopback() {
    std::snprintf(rig.settings.playerName, sizeof rig.settings.playerName, "host");
    std::snprintf(rig.settings.room.password, sizeof rig.settings.room.password, "pw");
    rig.settings.game = {kViewWidth, kViewHeight, kTankHalfSize, 7, 5, 3, 10};
    rig.settings.room.comm = 40;
    rig.world.map = bkm::testing::Map(900, 900);
    RefreshPristineCopy(rig.world);
    port.SetEventHandler([this](SocketHandle s, uint16_t e, uint16_t err) { rig.room.OnRoomSocketEvent(s, e, err); });
    rig.room.CreateOrChangeRoom();
  }
  uint16_t Port() const { return port.LocalPort(rig.room.RoomSocket()); }
  bool PumpUntil(const std::function<bool()>& done, int seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) port.PollOnce(2);
    return done();
  }
  void PumpFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) port.PollOnce(1);
  }

  bkm::testing::PosixSocketPort port;
  bkm::testing::RoomRig rig{port, 0};
};

TEST(Swarm, BotsEnterPlayTheBattleAndLeaveWhenTheHostCloses) {
  HostOnLoopback host;
  std::atomic<bool> stop{false};
  const std::string trace = ::testing::TempDir() + "bot_trace.txt";
  Swarm swarm({"127.0.0.1", host.Port(), 3, "bot", "pw", trace});
  int result = -1;
  std::thread bots([&] { result = swarm.Run(stop); });

  ASSERT_TRUE(host.PumpUntil([&] { return host.rig.world.players.size() == 4; }));
  EXPECT_STREQ(host.rig.world.players[3].name, "bot 3");
  SessionParts parts{host.rig.session, host.rig.world, RoomRole{true, false}, 33, host.rig.battle,
                     host.rig.battle, host.rig.battle, host.rig.room};
  ASSERT_TRUE(StartBattle(parts));
  for (int i = 0; i < 3; ++i) CountDownStep(parts);
  ASSERT_EQ(host.rig.session.state, SessionState::kRunning);

  // Four seconds of battle at Comm 40, as timer 1 runs it.
  WorldToRoom events(host.rig.room);
  ControlState hostKeys = 0;
  int shellsFired = 0;
  for (int tick = 0; tick < 100 && !events.ended; ++tick) {
    RunTick(host.rig.world, events, hostKeys);
    host.rig.room.BroadcastGameState();
    for (const Shot& s : host.rig.world.shots.slots) shellsFired += s.state == kShotFlying && s.owner != 0;
    host.PumpFor(std::chrono::milliseconds(40));
  }
  int drove = 0;
  for (size_t i = 1; i < host.rig.world.players.size(); ++i) drove += host.rig.world.players[i].shellsUsed > 0 ||
                                                                      host.rig.world.players[i].life != kAlive;
  EXPECT_GT(shellsFired, 0);
  EXPECT_GT(drove, 0);

  host.rig.room.LeaveRoom();
  bots.join();
  EXPECT_EQ(result, 0);
  const std::vector<BotFigures> figures = swarm.Figures();
  ASSERT_EQ(figures.size(), 3u);
  for (const BotFigures& f : figures) {
    EXPECT_TRUE(f.entered);
    EXPECT_GT(f.gameStates, 10);
    EXPECT_FALSE(f.controlLatenciesMs.empty());
    EXPECT_GT(f.bytesWhileRunning, 0u);
    EXPECT_EQ(f.protocolErrors, 0);
    // The bot's frames by kind: its name and controls out, the settings,
    // player lists and a game state a tick in.
    auto n = [](const std::map<uint16_t, long>& byKind, uint16_t kind) {
      auto it = byKind.find(kind);
      return it == byKind.end() ? 0L : it->second;
    };
    EXPECT_EQ(n(f.framesSent, CK_SEND_NAME), 1);
    EXPECT_GT(n(f.framesSent, CK_CONTROL), 0);
    EXPECT_GT(n(f.framesReceived, CK_PLAYER_LIST), 0);
    EXPECT_GE(n(f.framesReceived, CK_GAME_STATE) + n(f.framesReceived, CK_DIV), f.gameStates);
  }
  EXPECT_NE(FiguresAsJsonLines(figures).find("\"latencies_ms\": ["), std::string::npos);
  EXPECT_NE(FiguresAsJsonLines(figures).find("\"frames_received\": {"), std::string::npos);
  // The trace has each bot's game states, the same digests at every bot.
  std::ifstream in(trace);
  std::map<int, std::set<std::string>> digests;
  std::string line;
  int players = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string ms, event, digest;
    int bot = 0;
    words >> ms >> bot >> event >> digest;
    if (event == "state") digests[bot].insert(digest);
    players += event == "players";
  }
  ASSERT_EQ(digests.size(), 3u);
  EXPECT_GT(players, 0);
  std::vector<std::string> common;
  std::set_intersection(digests[1].begin(), digests[1].end(), digests[3].begin(), digests[3].end(),
                        std::back_inserter(common));
  EXPECT_GT(common.size(), digests[1].size() / 2);
}

TEST(Swarm, BotsTakeTheTeamsAskedBeforeTheBattle) {
  HostOnLoopback host;
  std::atomic<bool> stop{false};
  SwarmOptions options;
  options.host = "127.0.0.1";
  options.port = host.Port();
  options.count = 3;
  options.password = "pw";
  options.teams = 2;
  Swarm swarm(options);
  std::thread bots([&] { swarm.Run(stop); });
  // The host is on team 0: two against two.
  const auto teams = [&] {
    std::vector<int> t;
    for (const Player& p : host.rig.world.players) t.push_back(p.team);
    return t;
  };
  EXPECT_TRUE(host.PumpUntil([&] { return teams() == std::vector<int>{0, 1, 0, 1}; }))
      << ::testing::PrintToString(teams());
  host.rig.room.LeaveRoom();
  bots.join();
}

TEST(Swarm, AWrongPasswordEndsTheBotsWithoutAnEntry) {
  HostOnLoopback host;
  std::atomic<bool> stop{false};
  Swarm swarm({"127.0.0.1", host.Port(), 2, "bot", "wrong", ""});
  int result = -1;
  std::thread bots([&] { result = swarm.Run(stop); });
  // The host closes each connection on its name; the bots end by themselves.
  host.PumpFor(std::chrono::milliseconds(1500));
  stop = true;
  bots.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(host.rig.world.players.size(), 1u);
  for (const BotFigures& f : swarm.Figures()) EXPECT_FALSE(f.entered);
}

}  // namespace
}  // namespace bkm::bot
