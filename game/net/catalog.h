// The bodies of the room protocol's messages: a builder that fills each body
// from the world records, and a reader that takes a received body apart.
// Every reader is bounded: it checks the body's real length against the
// layout, every count against the bytes present and every text for its
// terminator inside its field, and refuses the body (false) otherwise, before
// the caller touches the world.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/map_file.h"
#include "game/base/game_setting.h"
#include "game/world/records.h"

namespace bkm {

using Body = std::vector<uint8_t>;
using BodyBytes = std::span<const uint8_t>;

// CK_GAMESETTING (34 bytes).
constexpr size_t kGameSettingBodyBytes = 34;
struct GameSettingBody {
  GameSetting setting{};
  uint16_t comm = 0;
  char mapName[kMapNameBytes] = {};
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;
  uint32_t objectCount = 0;
};
void BuildGameSetting(Body& out, const GameSetting& setting, uint16_t comm, const MapData& map);
bool ReadGameSetting(BodyBytes body, GameSettingBody& out);

// CK_PLAYER_LIST and CK_PLAYER_LISTUPDATE (4 + 41 per entry).
constexpr size_t kPlayerEntryBytes = 41;
struct PlayerEntry {
  uint16_t id = 0;
  uint8_t team = 0;
  uint32_t connected = 0;
  char name[kPlayerNameBytes] = {};
  uint8_t picture = 0;
};
struct PlayerListBody {
  int count = 0;  // at most kMaxPlayers: the client keeps one sprite slot per player
  std::array<PlayerEntry, kMaxPlayers> entries{};
};
void BuildPlayerList(Body& out, std::span<const Player> players);
bool ReadPlayerList(BodyBytes body, PlayerListBody& out);

// CK_GAME_STATE (8 + 36 per tank + 32 per shell), always divided.
constexpr size_t kTankEntryBytes = 2 + kPlayerWireBytes;
constexpr size_t kShotBytes = sizeof(Shot);
void BuildGameState(Body& out, std::span<const Player> players, std::span<const Shot> shots);
// A checked game state; the entries stay in the received bytes.
class GameStateView {
 public:
  uint32_t TankCount() const { return tankCount_; }
  uint16_t ShotCount() const { return shotCount_; }
  uint16_t TankId(uint32_t i) const;
  // Copies the moving part of tank entry i (x to rank) into `player`.
  void ApplyTank(uint32_t i, Player& player) const;
  Shot ShotAt(uint32_t i) const;

 private:
  friend bool ReadGameState(BodyBytes body, GameStateView& out);
  uint32_t tankCount_ = 0;
  uint16_t shotCount_ = 0;
  const uint8_t* tanks_ = nullptr;
  const uint8_t* shots_ = nullptr;
};
bool ReadGameState(BodyBytes body, GameStateView& out);

// CK_GAME_OBJECT (26 bytes).
constexpr uint32_t kAppendObject = 0x80000000u;
struct GameObjectBody {
  uint32_t index = 0;  // bit 31: append; bits 0-30: position in the list
  MapObject object{};
  bool Append() const { return (index & kAppendObject) != 0; }
  uint32_t Position() const { return index & ~kAppendObject; }
};
void BuildGameObject(Body& out, uint32_t index, const MapObject& object);
bool ReadGameObject(BodyBytes body, GameObjectBody& out);

// CK_COUNTDOWN (4 bytes): 3, 2, 1, 0, or -1 for a battle already running.
constexpr int32_t kCountRunning = -1;
void BuildCountdown(Body& out, int32_t value);
bool ReadCountdown(BodyBytes body, int32_t& out);

// CK_DAMAGE_RECORD (8 bytes).
void BuildDamageRecord(Body& out, const DamageRecord& record);
bool ReadDamageRecord(BodyBytes body, DamageRecord& out);

// CK_CHAT (4 + length): a text of 1 to 255 bytes without a terminator.
constexpr uint8_t kChatEverybody = 255;
constexpr size_t kMaxChatBytes = 255;
struct ChatBody {
  uint16_t speaker = 0;
  uint8_t team = 0;
  std::string_view text;  // into the received bytes
};
// False (and nothing built) for an empty text or one over 255 bytes.
bool BuildChat(Body& out, uint16_t speaker, uint8_t team, std::string_view text);
bool ReadChat(BodyBytes body, ChatBody& out);

// CK_SOUND_EVENT (12 bytes).
void BuildSoundEvent(Body& out, const SoundEvent& event);
bool ReadSoundEvent(BodyBytes body, SoundEvent& out);

// CK_SEND_NAME (65 bytes).
constexpr size_t kPasswordBytes = 32;
struct SendNameBody {
  char name[kPlayerNameBytes] = {};
  char password[kPasswordBytes] = {};
};
void BuildSendName(Body& out, std::string_view name, std::string_view password);
bool ReadSendName(BodyBytes body, SendNameBody& out);

// CK_CONTROL (4 bytes).
void BuildControl(Body& out, ControlState controls);
bool ReadControl(BodyBytes body, ControlState& out);

// CK_TEAMCHANGE (2 bytes).
struct TeamChangeBody {
  uint8_t team = 0;
  uint8_t picture = 0;
};
void BuildTeamChange(Body& out, uint8_t team, uint8_t picture);
bool ReadTeamChange(BodyBytes body, TeamChangeBody& out);

// CK_VERSION (4 bytes): the protocol version of this program.
constexpr std::array<uint8_t, 4> kProtocolVersion = {1, 0, 0, 4};
void BuildVersion(Body& out);
// True only for exactly the four bytes of kProtocolVersion.
bool IsSameVersion(BodyBytes body);

}  // namespace bkm
