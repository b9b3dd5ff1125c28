// A client's handling of its host's frames: the entry (CK_VERSION), the
// room's settings and map (CK_GAMESETTING, CK_GAME_OBJECT,
// CK_GAMESETTING_END), the player list, the world mirrored each tick
// (CK_GAME_STATE inside CK_DIV), the battle's course (CK_GAME_RESET,
// CK_COUNTDOWN, CK_GAME_END, CK_DAMAGE_RECORD) and the host's sound events;
// chat lines go to game/net/chat.h from the room session's dispatcher.
// What the host sends is bounded before it is used: a body without its
// kind's layout is dropped, and sizes and lengths are held to what this
// program can draw and keep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/net/catalog.h"
#include "game/net/coalescer.h"
#include "game/net/frame.h"
#include "game/net/reassembly.h"
#include "game/net/room_client.h"
#include "game/net/room_ports.h"
#include "game/net/wire.h"
#include "game/session/session.h"

namespace bkm {

// The view size a host may give: the scene allocates a back buffer of
// W x H every frame, and the window is laid out for it.
constexpr uint16_t kMinViewWidth = 160, kMaxViewWidth = 1920;
constexpr uint16_t kMinViewHeight = 120, kMaxViewHeight = 1440;
// The communication interval, as the room settings dialog holds it.
constexpr uint16_t kMinComm = 10, kMaxComm = 500;
// Map objects a host may append, and damage records it may send.
constexpr size_t kMaxClientObjects = 65536;
constexpr size_t kMaxClientDamageRecords = 65536;

class ClientHandlers : public DividedMessageHandler {
 public:
  // `senders` completes the battle states' parts; a client sends nothing
  // through them.
  ClientHandlers(const RoomParts& parts, Wire& wire, RoomClient& client, BattleSenders& senders)
      : parts_(parts), wire_(wire), client_(client), senders_(senders), reassembly_(parts.log) {}

  // 0 when the frame was taken, -1 when it was refused or failed.
  int OnFrame(SocketHandle s, const FrameView& frame);
  // A whole divided message: only a game state is applied.
  void OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) override;
  int ApplyGameState(uint16_t kind, BodyBytes body);

  // A new connection: a divided message of the last one is not continued,
  // nor a map change of the last host taken in.
  void ForgetConnection() {
    reassembly_.Reset();
    mapChanges_.Forget();
  }
  // Run by the short timer: a map whose taking in was put off is taken in.
  void TakeInDueMap();

 private:
  int OnVersion(const FrameView& frame);
  int OnGameSetting(const FrameView& frame);
  int OnGameObject(const FrameView& frame);
  int OnGameSettingEnd();
  // The mini map's picture and the pristine copy follow the objects.
  void TakeInMap();
  int OnPlayerList(const FrameView& frame);
  int OnPlayerListUpdate(const FrameView& frame);
  int OnCountdown(const FrameView& frame);
  int OnGameEnd();
  int OnDamageRecord(const FrameView& frame);
  int OnGameReset();
  int OnSoundEvent(const FrameView& frame);
  bool Acknowledged(uint16_t kind, const char* failure);
  SessionParts BattleParts();

  const RoomParts& parts_;
  Wire& wire_;
  RoomClient& client_;
  BattleSenders& senders_;
  Reassembly reassembly_;
  // A flood of CK_GAMESETTING_END costs one map taken in a period.
  Coalescer mapChanges_{kCoalescePeriodMs};
  SocketHandle socket_ = kNoSocket;  // the host's, while a frame is handled
};

}  // namespace bkm
