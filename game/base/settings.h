// The game's settings: what "Brakmor.ini" holds, its defaults, widths and
// clamps, and the order in which it is read and written. The file itself is
// reached through a SettingsStore (private-profile functions on Windows, a map
// in tests); the two passwords pass through a SecretProtector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/game_setting.h"

namespace bkm {

#pragma pack(push, 1)
struct RoomSetting {
  uint16_t maxIn;         // MaxIn, 2-20
  uint16_t comm;          // Comm, tick period in milliseconds
  char name[21];          // RoomName
  char comment[513];      // Comment, line breaks as CR LF in memory
  char password[32];      // Password, the entry password
  char mngPassword[32];   // RmMngPassword
};
#pragma pack(pop)
static_assert(sizeof(RoomSetting) == 602);

// Gamepad button masks (section SETTING) and keyboard virtual-key codes
// (section KEYBOARD) use the same ten-or-six names.
struct PadButtons {
  uint32_t atack, reload, shotMode, shift, lTurn, rTurn;
};
struct KeyAssignments {
  uint32_t forward, back, left, right, atack, reload, shotMode, shift, lTurn, rTurn;
};

struct Settings {
  int32_t appInit;
  char map[260];
  char playerName[33];
  GameSetting game;
  uint16_t interval;  // draw interval in milliseconds
  char lobbyHost[257];
  RoomSetting room;
  PadButtons pad;
  KeyAssignments keys;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Whole number as the private-profile integer reader takes it: leading
  // digits with an optional sign; `fallback` when the key is missing or empty.
  virtual int32_t GetInt(const char* section, const char* key, int32_t fallback) = 0;
  // Text of at most capacity − 1 bytes; `fallback` when the key is missing.
  virtual std::string GetText(const char* section, const char* key, const char* fallback,
                              size_t capacity) = 0;
  virtual void PutText(const char* section, const char* key, const std::string& value) = 0;
};

class SecretProtector {
 public:
  virtual ~SecretProtector() = default;
  virtual std::string Protect(std::string_view secret) = 0;
  // Whether `stored` is in the protected form, whether or not it can be undone.
  virtual bool IsProtected(std::string_view stored) const = 0;
  // The secret, or nothing when `stored` is not in the protected form or
  // cannot be undone (another user's file, a damaged one).
  virtual std::optional<std::string> Unprotect(std::string_view stored) = 0;
};

// Long enough for the text form of a protected password.
constexpr size_t kProtectedTextCapacity = 4096;

void LoadSettings(SettingsStore& store, SecretProtector& protector, const char* default_lobby_host,
                  Settings& out);
void SaveSettings(SettingsStore& store, SecretProtector& protector, const Settings& settings);

// "NO NAME" for an empty name, as player and room names are shown.
void ReplaceEmptyName(char* name);
// Field text read as a signed decimal (not a number reads as 0) and brought
// into [lo, hi], as the settings dialogs read their numeric fields.
int32_t ClampedFieldValue(std::string_view text, int32_t lo, int32_t hi);
// Leading sign and digits, as the private-profile integer reader takes them.
int32_t ProfileInteger(std::string_view text, int32_t fallback);

// Comment line breaks travel through the file as the bytes 2 (CR) and 3 (LF).
std::string EncodeCommentLineBreaks(std::string_view comment);
void DecodeCommentLineBreaks(char* comment);

}  // namespace bkm
