// The lobby itself behind a transport that records what it sends, on a clock
// the test moves: when the shared list is encoded and who gets it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "game/net/message_kind.h"
#include "lobby-server/lobby.h"
#include "lobby-server/sqlite_visitor_store.h"

namespace bkm::lobby {
namespace {

class RecordingTransport : public LobbyTransport {
 public:
  void Send(PeerId peer, uint16_t kind, const Body&) override { sent[peer].push_back(kind); }
  void SendFrames(PeerId peer, const SharedFrames&) override { sent[peer].push_back(CK_LOBBY_ROOM_LIST); }
  SharedFrames Share(std::vector<uint8_t> frames) override {
    return std::make_shared<const std::vector<uint8_t>>(std::move(frames));
  }
  bool StartProbe(PeerId, uint32_t) override { return true; }
  uint64_t NowMs() override { return now; }
  CivilDate Today() override { return {2026, 12, 19}; }

  int Lists(PeerId peer) {
    int n = 0;
    for (uint16_t kind : sent[peer]) n += kind == CK_LOBBY_ROOM_LIST;
    return n;
  }

  uint64_t now = 1000;
  std::map<PeerId, std::vector<uint16_t>> sent;
};

struct LobbyRig {
  LobbyRig() { config.listRebuildMs = 250; }

  FrameVerdict Frame(PeerId peer, uint16_t kind, const Body& body = {}) { return lobby.OnFrame(peer, {0, kind, body}); }
  void Arrive(PeerId peer, uint32_t address) {
    lobby.OnConnected(peer, address);
    Body name;
    BuildSendName(name, "p" + std::to_string(peer), "");
    ASSERT_EQ(Frame(peer, CK_SEND_NAME, name), FrameVerdict::kTaken);
  }
  // A registered host whose room's setting changes the list.
  void Host(PeerId peer, uint32_t address) {
    Arrive(peer, address);
    Frame(peer, CK_LOBBY_REGISTER);
    lobby.OnProbeResult(peer, true);
    RoomSetting setting{};
    setting.maxIn = 4;
    std::strcpy(setting.name, "room");
    Body body(sizeof setting);
    std::memcpy(body.data(), &setting, sizeof setting);
    ASSERT_EQ(Frame(peer, CK_LOBBY_ROOM_SETTING, body), FrameVerdict::kTaken);
  }

  LobbyConfig config;
  SqliteVisitorStore visitors{":memory:"};
  EventLog log;
  RecordingTransport transport;
  RoomBoard board;
  LobbyMetrics metrics;
  LocalRoomDirectory directory;
  Lobby lobby{config, visitors, log, transport, board, metrics, directory};
};

// A request that finds the changed list just encoded waits for the next
// encoding; whoever makes that one, the tick or another request that finds it
// due, the waiting peer gets the list with it.
TEST(LobbyList, APeerWaitingForTheChangedListGetsItWhoeverEncodesIt) {
  LobbyRig rig;
  rig.Arrive(2, 0x7F000002);
  ASSERT_EQ(rig.Frame(2, CK_LOBBY_ROOM_LIST), FrameVerdict::kTaken);
  EXPECT_EQ(rig.transport.Lists(2), 1) << "the first list is encoded at once";

  rig.Host(1, 0x7F000001);
  rig.Arrive(3, 0x7F000003);
  rig.transport.now += 100;
  rig.Frame(3, CK_LOBBY_ROOM_LIST);
  EXPECT_EQ(rig.transport.Lists(3), 0) << "the list changed 100 ms after it was encoded: it waits";

  rig.Arrive(4, 0x7F000004);
  rig.transport.now += 200;
  rig.Frame(4, CK_LOBBY_ROOM_LIST);
  EXPECT_EQ(rig.transport.Lists(4), 1);
  EXPECT_EQ(rig.transport.Lists(3), 1) << "the waiting peer is served by the encoding it waited for";

  rig.transport.now += 1000;
  rig.lobby.Tick();
  EXPECT_EQ(rig.transport.Lists(3), 1) << "and only once";
  EXPECT_EQ(rig.transport.sent[3].back(), CK_LOBBY_COUNTERS) << "the counters follow the list";
}

}  // namespace
}  // namespace bkm::lobby
