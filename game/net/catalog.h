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
#include "game/base/settings.h"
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

// --- The lobby protocol's bodies (TCP 2236) --------------------------------
// The game sends CK_SEND_NAME (its name, BuildSendName with no password), the
// bodiless list and registration requests, CK_LOBBY_ROOM_SETTING,
// CK_LOBBY_ROOM_STATE and CK_LOBBY_ENTRY; the lobby answers with the version,
// list entries, the registration and entry verdicts and its counters.

// The lobby server's port.
constexpr uint16_t kLobbyPort = 2236;

// CK_LOBBY_ROOM_LIST from the lobby (587 bytes): one room of the list.
constexpr size_t kLobbyRoomEntryBytes = 587;
constexpr size_t kRoomNameBytes = sizeof(RoomSetting::name);
constexpr size_t kRoomCommentBytes = sizeof(RoomSetting::comment);
// On a first entry (sequence 0), this room id says the list is empty.
constexpr uint16_t kNoLobbyRoom = 0xFFFF;
// A room's state as the lobby shows it; other values show nothing.
enum LobbyRoomState : uint32_t {
  kLobbyBeforeBattle = 1,
  kLobbyInBattle = 2,
  kLobbyResultScreen = 3,
};
struct LobbyRoomEntry {
  uint32_t sequence = 0;  // 0 on the first entry of a list
  uint16_t roomId = 0;
  uint16_t reservations = 0;
  uint16_t players = 0;
  uint16_t maxPlayers = 0;
  uint32_t state = 0;
  uint32_t hasPassword = 0;
  char creator[kPlayerNameBytes] = {};
  char name[kRoomNameBytes] = {};
  char comment[kRoomCommentBytes] = {};
};
void BuildLobbyRoomEntry(Body& out, const LobbyRoomEntry& entry);
bool ReadLobbyRoomEntry(BodyBytes body, LobbyRoomEntry& out);

// CK_LOBBY_REGISTER from the lobby (4 bytes): 0 refused, anything else accepted.
void BuildLobbyVerdict(Body& out, uint32_t verdict);
bool ReadLobbyVerdict(BodyBytes body, uint32_t& out);

// CK_LOBBY_ROOM_SETTING (602 bytes): the room's RoomSetting as it stands.
void BuildLobbyRoomSetting(Body& out, const RoomSetting& setting);
bool ReadLobbyRoomSetting(BodyBytes body, RoomSetting& out);

// CK_LOBBY_ROOM_STATE (6 bytes): the players in the room and its SessionState
// number (3 while a count down runs).
constexpr size_t kLobbyRoomStateBytes = 6;
struct LobbyRoomStateBody {
  uint16_t players = 0;
  uint32_t state = 0;
};
void BuildLobbyRoomState(Body& out, uint16_t players, uint32_t state);
bool ReadLobbyRoomState(BodyBytes body, LobbyRoomStateBody& out);

// CK_LOBBY_ENTRY from the game (34 bytes): a listed room and the password
// typed for it, zero-filled.
constexpr size_t kLobbyEntryRequestBytes = 2 + kPasswordBytes;
struct LobbyEntryRequest {
  uint16_t roomId = 0;
  char password[kPasswordBytes] = {};
};
void BuildLobbyEntryRequest(Body& out, uint16_t roomId, std::string_view password);
bool ReadLobbyEntryRequest(BodyBytes body, LobbyEntryRequest& out);

// CK_LOBBY_ENTRY from the lobby (8 bytes): the verdict and the host's IPv4
// address in network byte order (0 while the entry is only reserved).
struct LobbyEntryAnswer {
  uint32_t allowed = 0;
  uint32_t hostAddress = 0;  // as the bytes stand on the wire: network byte order
};
void BuildLobbyEntryAnswer(Body& out, const LobbyEntryAnswer& answer);
bool ReadLobbyEntryAnswer(BodyBytes body, LobbyEntryAnswer& out);

// CK_LOBBY_COUNTERS (18 bytes).
struct LobbyCounters {
  uint16_t lobbyPlayers = 0;
  uint16_t rooms = 0;
  uint16_t connections = 0;
  uint32_t today = 0;
  uint32_t thisMonth = 0;
  uint32_t thisYear = 0;
};
void BuildLobbyCounters(Body& out, const LobbyCounters& counters);
bool ReadLobbyCounters(BodyBytes body, LobbyCounters& out);

}  // namespace bkm
