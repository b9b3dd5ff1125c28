// The room session over real loopback sockets: a hosted room opened, changed
// and left, the host-only commands, and a whole battle between a host and a
// client in one process, each on its own sockets.
#include "game/net/room_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/net/testing/loopback_client.h"
#include "game/net/testing/posix_socket_port.h"
#include "game/net/testing/room_rig.h"
#include "game/session/session.h"
#include "game/world/player_list.h"
#include "game/world/tick.h"
#include "game/world/testing/world_fixtures.h"
#include "game/world/world.h"

namespace bkm {
namespace {

using ::testing::ElementsAre;

void SetUpPlayer(testing::RoomRig& rig, const char* name) {
  std::snprintf(rig.settings.playerName, sizeof rig.settings.playerName, "%s", name);
  rig.settings.game = {kViewWidth, kViewHeight, kTankHalfSize, 9, 6, 12, 4};
  rig.settings.room.comm = 60;
  rig.settings.interval = 33;
}

class RoomSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpPlayer(rig, "host");
    port.SetEventHandler([this](SocketHandle s, uint16_t e, uint16_t err) { room.OnRoomSocketEvent(s, e, err); });
  }

  testing::PosixSocketPort port;
  testing::RoomRig rig{port, 0};
  RoomSession& room = rig.room;
  World& world = rig.world;
};

TEST_F(RoomSessionTest, CreatingARoomHostsItWithTheOwnPlayerAndTheHostsSettings) {
  EXPECT_FALSE(room.Hosting());
  ASSERT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kOpened);
  EXPECT_TRUE(room.Hosting());
  EXPECT_TRUE(room.RoomOpen());
  EXPECT_EQ(rig.session.state, SessionState::kInRoom);
  ASSERT_EQ(world.players.size(), 1u);
  EXPECT_EQ(world.players[0].id, 0);
  EXPECT_STREQ(world.players[0].name, "host");
  EXPECT_EQ(world.players[0].hitPoints, 12);
  EXPECT_EQ(world.ownPlayerId, 0);
  EXPECT_EQ(world.comm, 60);
  EXPECT_EQ(world.setting.speed, 9);

  // The room dialog once more changes the open room's settings only.
  rig.settings.room.comm = 80;
  EXPECT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kChanged);
  EXPECT_EQ(world.comm, 80);
  EXPECT_EQ(rig.shell.states, (std::vector<SessionState>{SessionState::kInRoom}));
  // No room of another host can be joined meanwhile.
  EXPECT_EQ(room.JoinRoom(0x0100007F), 0);
  EXPECT_TRUE(room.Hosting());

  // A client connecting is greeted with the version.
  testing::LoopbackClient client(port.LocalPort(room.RoomSocket()));
  for (int i = 0; i < 50 && client.received.empty(); ++i) {
    port.PollOnce(5);
    client.Drain();
  }
  EXPECT_FALSE(client.received.empty());

  room.LeaveRoom();
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_EQ(rig.session.state, SessionState::kIdle);
  EXPECT_EQ(rig.shell.lobbyCloses, 1);
  for (int i = 0; i < 50 && !client.closedByPeer; ++i) client.Drain();
  EXPECT_TRUE(client.closedByPeer);
}

TEST_F(RoomSessionTest, HostOnlyCommandsDoNothingOnAClientOrWhileRunning) {
  // Not hosting: the panel's double click removes nobody.
  MakeHostPlayer(world.players, "host", 10);
  AdmitPlayer(world.players, 1, "one", 10);
  room.KickPlayer(1);
  EXPECT_EQ(world.players.size(), 2u);

  ASSERT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kOpened);
  AdmitPlayer(world.players, 1, "one", 10);
  rig.session.state = SessionState::kRunning;
  room.KickPlayer(1);
  EXPECT_EQ(world.players.size(), 2u);
  rig.session.state = SessionState::kInRoom;
  room.KickPlayer(1);
  EXPECT_EQ(world.players.size(), 1u);
  EXPECT_EQ(rig.shell.playerLists, 1);
  room.LeaveRoom();
}

TEST_F(RoomSessionTest, AClientInARoomKeepsTheHostsSettings) {
  // Idle, the own settings become the world's.
  room.SyncHostSettings();
  EXPECT_EQ(world.comm, 60);
  // In a room as a client, the world holds the host's values.
  rig.session.state = SessionState::kInRoom;
  world.comm = 40;
  rig.settings.room.comm = 100;
  room.SyncHostSettings();
  room.GameSettingsChanged();
  EXPECT_EQ(world.comm, 40);
}

// What the host's tick tells the room.
class TickToRoom : public WorldEvents {
 public:
  TickToRoom(RoomSession& room, std::function<void()> ended) : room_(room), ended_(std::move(ended)) {}
  void SoundEventAnnounced(const SoundEvent& e) override { room_.BroadcastSoundEvent(e); }
  void ObjectChanged(size_t i) override { room_.BroadcastObjectChange(i); }
  void BattleEnded() override { ended_(); }

 private:
  RoomSession& room_;
  std::function<void()> ended_;
};

// A host and a client, each a whole room session on its own sockets, meet
// over loopback and play a battle: the client's controls move its tank on the
// host, the host's world is mirrored on the client, and both reach the result.
TEST(RoomSessionBattle, AHostAndAClientPlayOneBattleOverLoopback) {
  testing::PosixSocketPort hostPort, clientPort;
  testing::RoomRig host(hostPort, 0);
  SetUpPlayer(host, "host");
  host.world.map = testing::Map(1200, 1200);
  host.world.map.SetName("field");
  RefreshPristineCopy(host.world);
  hostPort.SetEventHandler([&](SocketHandle s, uint16_t e, uint16_t err) { host.room.OnRoomSocketEvent(s, e, err); });
  ASSERT_EQ(host.room.CreateOrChangeRoom(), RoomCreateResult::kOpened);

  testing::RoomRig client(clientPort, hostPort.LocalPort(host.room.RoomSocket()));
  SetUpPlayer(client, "guest");
  clientPort.SetEventHandler(
      [&](SocketHandle s, uint16_t e, uint16_t err) { client.room.OnRoomSocketEvent(s, e, err); });
  auto pumpUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      hostPort.PollOnce(1);
      clientPort.PollOnce(1);
    }
    return done();
  };

  ASSERT_EQ(client.room.DirectEntry("127.0.0.1"), 1);
  ASSERT_TRUE(pumpUntil([&] { return client.world.players.size() == 2; }));
  EXPECT_EQ(client.world.ownPlayerId, 1);
  EXPECT_EQ(client.world.map.Name(), "field");
  EXPECT_EQ(client.world.comm, 60);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(client.world.players[i].id, host.world.players[i].id);
    EXPECT_STREQ(client.world.players[i].name, host.world.players[i].name);
  }

  SessionParts hostParts{host.session, host.world, RoomRole{true, false}, 33, host.battle, host.battle, host.battle,
                         host.room};
  ASSERT_TRUE(StartBattle(hostParts));
  for (int i = 0; i < 3; ++i) CountDownStep(hostParts);
  ASSERT_EQ(host.session.state, SessionState::kRunning);
  ASSERT_TRUE(pumpUntil([&] { return client.session.state == SessionState::kRunning; }));
  EXPECT_THAT(client.battle.effects, ElementsAre(effect::kCount, effect::kCount, effect::kCount, effect::kStart,
                                                 effect::kStart));

  // The client holds forward; the host's ticks move its tank and every
  // client sees where it went.
  const double startX = host.world.players[1].x, startY = host.world.players[1].y;
  client.room.ControlsToHost().SendControl(control::kForward);
  ASSERT_TRUE(pumpUntil([&] { return host.world.players[1].controls == control::kForward; }));
  ControlState hostKeys = 0;
  bool ended = false;
  TickToRoom events(host.room, [&] { ended = true; });
  for (int tick = 0; tick < 5; ++tick) {
    RunTick(host.world, events, hostKeys);
    host.room.BroadcastGameState();
  }
  ASSERT_TRUE(pumpUntil([&] { return client.shell.gameStates >= 5; }));
  const Player& moved = host.world.players[1];
  EXPECT_TRUE(double{moved.x} != startX || double{moved.y} != startY);
  EXPECT_EQ(double{client.world.players[1].x}, double{moved.x});
  EXPECT_EQ(double{client.world.players[1].y}, double{moved.y});
  EXPECT_EQ(client.world.shots.slots.size(), host.world.shots.slots.size());

  EndBattle(hostParts, true);
  ASSERT_TRUE(pumpUntil([&] { return client.session.state == SessionState::kGameResult; }));
  EXPECT_EQ(client.world.players[1].rank, 1);
  EXPECT_EQ(client.battle.effects.back(), effect::kWon);

  // The host leaves: the client sees its connection lost.
  host.room.LeaveRoom();
  ASSERT_TRUE(pumpUntil([&] { return client.session.state == SessionState::kIdle; }));
  EXPECT_EQ(client.shell.connectionLostBoxes, 1);
  EXPECT_FALSE(client.room.RoomOpen());
}

}  // namespace
}  // namespace bkm
