// The room session's role and room commands over real loopback sockets:
// opening a hosted room, changing it, leaving it, and the host-only commands.
#include "game/net/room_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/testing/loopback_client.h"
#include "game/net/testing/posix_socket_port.h"
#include "game/net/testing/quiet_room_shell.h"
#include "game/net/testing/recording_log.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {
namespace {

class RecordingRoomShell : public RoomSessionShell {
 public:
  explicit RecordingRoomShell(Session& session) : session_(session) {}
  void EnterState(SessionState state) override {
    session_.state = state;
    states.push_back(state);
  }
  void Repaint() override { ++repaints; }
  void RedrawPanel() override {}
  void RepaintAllWindows() override {}
  void PlayersChanged() override { ++playerLists; }
  void ReportRoomStateToLobby() override {}
  void CloseLobbyConnection() override { ++lobbyCloses; }
  std::vector<SessionState> states;
  int repaints = 0, playerLists = 0, lobbyCloses = 0;

 private:
  Session& session_;
};

class RoomSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(settings.playerName, sizeof settings.playerName, "host");
    settings.game = {kViewWidth, kViewHeight, kTankHalfSize, 9, 6, 12, 4};
    settings.room.comm = 60;
    port.SetEventHandler([this](SocketHandle s, uint16_t e, uint16_t err) { room.OnRoomSocketEvent(s, e, err); });
  }

  testing::PosixSocketPort port;
  testing::RecordingLog log;
  testing::SilentMessages messages;
  World world;
  Session session{SessionState::kIdle, 0};
  Settings settings{};
  RecordingRoomShell shell{session};
  RoomSession room{{port, log, messages, world, session, settings, shell}, 0};
};

TEST_F(RoomSessionTest, CreatingARoomHostsItWithTheOwnPlayerAndTheHostsSettings) {
  EXPECT_FALSE(room.Hosting());
  ASSERT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kOpened);
  EXPECT_TRUE(room.Hosting());
  EXPECT_TRUE(room.RoomOpen());
  EXPECT_EQ(session.state, SessionState::kInRoom);
  ASSERT_EQ(world.players.size(), 1u);
  EXPECT_EQ(world.players[0].id, 0);
  EXPECT_STREQ(world.players[0].name, "host");
  EXPECT_EQ(world.players[0].hitPoints, 12);
  EXPECT_EQ(world.ownPlayerId, 0);
  EXPECT_EQ(world.comm, 60);
  EXPECT_EQ(world.setting.speed, 9);

  // The room dialog once more changes the open room's settings only.
  settings.room.comm = 80;
  EXPECT_EQ(room.CreateOrChangeRoom(), RoomCreateResult::kChanged);
  EXPECT_EQ(world.comm, 80);
  EXPECT_EQ(shell.states, (std::vector<SessionState>{SessionState::kInRoom}));

  // A client connecting is greeted with the version.
  testing::LoopbackClient client(port.LocalPort(room.RoomSocket()));
  for (int i = 0; i < 50 && client.received.empty(); ++i) {
    port.PollOnce(5);
    client.Drain();
  }
  EXPECT_FALSE(client.received.empty());

  room.LeaveRoom();
  EXPECT_FALSE(room.RoomOpen());
  EXPECT_EQ(session.state, SessionState::kIdle);
  EXPECT_EQ(shell.lobbyCloses, 1);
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
  session.state = SessionState::kRunning;
  room.KickPlayer(1);
  EXPECT_EQ(world.players.size(), 2u);
  session.state = SessionState::kInRoom;
  room.KickPlayer(1);
  EXPECT_EQ(world.players.size(), 1u);
  EXPECT_EQ(shell.playerLists, 1);
  room.LeaveRoom();
}

TEST_F(RoomSessionTest, AClientInARoomKeepsTheHostsSettings) {
  // Idle, the own settings become the world's.
  room.SyncHostSettings();
  EXPECT_EQ(world.comm, 60);
  // In a room as a client, the world holds the host's values.
  session.state = SessionState::kInRoom;
  world.comm = 40;
  settings.room.comm = 100;
  room.SyncHostSettings();
  room.GameSettingsChanged();
  EXPECT_EQ(world.comm, 40);
}

}  // namespace
}  // namespace bkm
