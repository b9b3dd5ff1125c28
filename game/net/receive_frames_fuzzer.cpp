// Fuzzes the receive path: arbitrary bytes, cut into arbitrary read events,
// through ReceiveFrames, the reassembly of divided messages and every body
// reader. With the first byte's low bit set, the input is first made into
// well-formed frames (true lengths, right checksums), and every one of them
// must then come out exactly once, in order and unchanged.
//
// The first byte's bits 1 and 2 send the same stream through a whole room
// session instead: a client's, as if its host sent it, or a host's, as if one
// of its clients did. Nothing may crash, and what the handlers keep stays
// within its bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/message_kind.h"
#include "game/net/reassembly.h"
#include "game/net/stream_buffer.h"
#include "game/net/testing/fake_socket_port.h"
#include "game/net/testing/room_rig.h"
#include "game/net/client_handlers.h"
#include "game/net/wire.h"
#include "game/base/error_log.h"

namespace bkm {
namespace {

constexpr SocketHandle kSocket = 1;

class NullLog : public ErrorLog {
 public:
  void LogError(const char*) override {}
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadEveryBody(uint16_t kind, BodyBytes body) {
  GameSettingBody gs;
  PlayerListBody pl;
  GameStateView state;
  GameObjectBody go;
  int32_t countdown;
  DamageRecord damage;
  ChatBody chat;
  SoundEvent sound;
  SendNameBody name;
  ControlState controls;
  TeamChangeBody team;
  switch (kind) {
    case CK_GAMESETTING:
      if (ReadGameSetting(body, gs)) Check(std::memchr(gs.mapName, 0, sizeof gs.mapName));
      break;
    case CK_PLAYER_LIST:
    case CK_PLAYER_LISTUPDATE:
      if (ReadPlayerList(body, pl)) {
        Check(pl.count >= 0 && pl.count <= static_cast<int>(kMaxPlayers));
        for (int i = 0; i < pl.count; ++i) Check(std::memchr(pl.entries[i].name, 0, kPlayerNameBytes));
      }
      break;
    case CK_GAME_STATE:
      if (ReadGameState(body, state)) {
        Player p{};
        for (uint32_t i = 0; i < state.TankCount(); ++i) {
          state.TankId(i);
          state.ApplyTank(i, p);
        }
        for (uint32_t i = 0; i < state.ShotCount(); ++i) state.ShotAt(i);
      }
      break;
    case CK_GAME_OBJECT: ReadGameObject(body, go); break;
    case CK_COUNTDOWN: ReadCountdown(body, countdown); break;
    case CK_DAMAGE_RECORD: ReadDamageRecord(body, damage); break;
    case CK_CHAT:
      if (ReadChat(body, chat)) Check(!chat.text.empty() && chat.text.size() + 4 == body.size());
      break;
    case CK_SOUND_EVENT: ReadSoundEvent(body, sound); break;
    case CK_SEND_NAME: ReadSendName(body, name); break;
    case CK_CONTROL: ReadControl(body, controls); break;
    case CK_TEAMCHANGE: ReadTeamChange(body, team); break;
    case CK_VERSION: IsSameVersion(body); break;
    default: break;
  }
}

class Receiver : public FrameDispatcher, public DividedMessageHandler {
 public:
  explicit Receiver(Reassembly& r) : reassembly_(r) {}
  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    frames.emplace_back(f.body.begin(), f.body.end());
    ReadEveryBody(f.kind, f.body);
    if (f.kind == CK_DIV) reassembly_.Accept(f.body, *this);
    Check(!reassembly_.InProgress() || reassembly_.Received() <= reassembly_.Total());
    return DispatchResult::kKeepReading;
  }
  void OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) override {
    ReadEveryBody(kind, body);
  }
  std::vector<std::vector<uint8_t>> frames;

 private:
  Reassembly& reassembly_;
};

// Makes well-formed frames of the input: each header's length becomes what
// the input still holds (at most what it said), and a right checksum follows.
// Acknowledgements are made plain, since they never reach the dispatcher.
std::vector<uint8_t> Frames(const uint8_t* data, size_t size,
                            std::vector<std::vector<uint8_t>>& bodies) {
  std::vector<uint8_t> out;
  size_t at = 0;
  while (size - at >= kFrameHeaderBytes) {
    uint8_t header[6];
    std::memcpy(header, data + at, 6);
    at += 6;
    size_t length = std::min<size_t>(header[4] | (header[5] << 8), size - at);
    header[3] &= 0x7F;
    header[4] = static_cast<uint8_t>(length);
    header[5] = static_cast<uint8_t>(length >> 8);
    size_t start = out.size();
    out.insert(out.end(), header, header + 6);
    out.insert(out.end(), data + at, data + at + length);
    bodies.emplace_back(data + at, data + at + length);
    at += length;
    uint32_t sum = FrameChecksum(out.data() + start, out.size() - start);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  }
  return out;
}

// What a room's handlers keep, whatever its peer sent.
void CheckBounds(const testing::RoomRig& rig) {
  const World& w = rig.world;
  Check(w.players.size() <= kMaxPlayers);
  Check(w.map.objects.size() <= kMaxClientObjects + 3);
  Check(w.damageLog.size() <= kMaxClientDamageRecords);
  Check(w.setting.viewWidth >= kMinViewWidth && w.setting.viewWidth <= kMaxViewWidth);
  Check(w.setting.viewHeight >= kMinViewHeight && w.setting.viewHeight <= kMaxViewHeight);
  Check(w.comm >= kMinComm && w.comm <= kMaxComm);
  Check(static_cast<int>(rig.session.state) <= static_cast<int>(SessionState::kGameResult));
  Check(rig.session.count >= -1 && rig.session.count <= 3);
}

// The stream as the host's frames to a client, or as a client's to its host.
void ThroughARoom(const std::vector<uint8_t>& stream, uint32_t cuts, bool asHost) {
  testing::FakeSocketPort port;
  testing::RoomRig rig(port);
  rig.world.map.objects.assign(3, MapObject{});
  RefreshPristineCopy(rig.world);
  SocketHandle peer;
  if (asHost) {
    if (rig.room.CreateOrChangeRoom() != RoomCreateResult::kOpened) std::abort();
    peer = port.Arrive();
    rig.room.OnRoomSocketEvent(rig.room.RoomSocket(), kSocketAccept, 0);
  } else {
    if (rig.room.JoinRoom(0x0100007F) != 1) std::abort();
    peer = rig.room.RoomSocket();
  }
  for (size_t at = 0; at < stream.size();) {
    cuts = cuts * 1103515245u + 12345u;
    size_t n = std::min<size_t>(1 + (cuts >> 16) % 300, stream.size() - at);
    port.Deliver(peer, {stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n)});
    at += n;
    while (!port[peer].incoming.empty() && !port.Closed(peer)) {
      rig.room.OnRoomSocketEvent(peer, kSocketRead, 0);
      if (!asHost) CheckBounds(rig);
    }
    // Every second, as timer 4 runs it.
    rig.clock.Advance(1000);
    rig.room.OnUpkeepTimer();
    if (port.Closed(peer)) break;
  }
  Check(rig.world.players.size() <= kMaxPlayers);
}

}  // namespace
}  // namespace bkm

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bkm;
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  bool wellFormed = mode & 1;
  uint32_t cuts = data[1] * 2654435761u + 1;  // where the stream is cut into reads
  data += 2;
  size -= 2;

  const bool toClient = mode & 2, toHost = mode & 4;
  std::vector<std::vector<uint8_t>> expected;
  std::vector<uint8_t> stream = wellFormed ? Frames(data, size, expected)
                                           : std::vector<uint8_t>(data, data + size);
  if (toClient || toHost) {
    ThroughARoom(stream, cuts, toHost);
    return 0;
  }
  uint16_t ownId = 0;
  testing::FakeSocketPort port;
  Wire wire(port, ownId);
  StreamBuffer buffer;
  NullLog log;
  Reassembly reassembly(log);
  Receiver receiver(reassembly);

  for (size_t at = 0; at < stream.size();) {
    cuts = cuts * 1103515245u + 12345u;
    size_t n = std::min<size_t>(1 + (cuts >> 16) % 300, stream.size() - at);
    port.Deliver(kSocket, {stream.begin() + static_cast<long>(at),
                           stream.begin() + static_cast<long>(at + n)});
    at += n;
    ReceiveStatus status;
    do {
      status = wire.ReceiveFrames(kSocket, buffer, receiver);
      Check(buffer.Used() <= StreamBuffer::kCapacity);
    } while (status == ReceiveStatus::kDone && !port[kSocket].incoming.empty());
    if (status == ReceiveStatus::kFrameTooLong) {
      Check(!wellFormed);
      return 0;  // the host closes such a peer
    }
  }
  if (wellFormed) Check(receiver.frames == expected && buffer.Used() == 0);
  return 0;
}
