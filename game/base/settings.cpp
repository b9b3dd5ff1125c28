#include "game/base/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bkm {

namespace {

constexpr const char* kSetting = "SETTING";
constexpr const char* kKeyboard = "KEYBOARD";

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
void ReadText(SettingsStore& store, const char* key, const char* fallback, char (&field)[N]) {
  CopyText(field, store.GetText(kSetting, key, fallback, N));
}

// A value without the protection is an older file's password as typed. A
// protected value that cannot be undone is no password at all: taking its
// text would make the protected form itself the password.
void ReadPassword(SettingsStore& store, SecretProtector& protector, const char* key, char (&field)[32]) {
  std::string stored = store.GetText(kSetting, key, "", kProtectedTextCapacity);
  if (!protector.IsProtected(stored)) {
    CopyText(field, stored);
    return;
  }
  CopyText(field, protector.Unprotect(stored).value_or(std::string()));
}

template <typename T>
T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

void PutSigned(SettingsStore& store, const char* section, const char* key, int32_t v) {
  store.PutText(section, key, std::to_string(v));
}
void PutUnsigned(SettingsStore& store, const char* section, const char* key, uint32_t v) {
  store.PutText(section, key, std::to_string(v));
}


}  // namespace

int32_t ProfileInteger(std::string_view text, int32_t fallback) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == text.size()) return fallback;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + uint32_t(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t ClampedFieldValue(std::string_view text, int32_t lo, int32_t hi) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(1) << 40);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(Clamp<int64_t>(value, lo, hi));
}

void ReplaceEmptyName(char* name) {
  if (name[0] == '\0') std::strcpy(name, "NO NAME");
}

std::string EncodeCommentLineBreaks(std::string_view comment) {
  std::string out(comment);
  for (char& c : out) {
    if (c == '\r') c = 2;
    else if (c == '\n') c = 3;
  }
  return out;
}

void DecodeCommentLineBreaks(char* comment) {
  for (char* c = comment; *c; ++c) {
    if (*c == 2) *c = '\r';
    else if (*c == 3) *c = '\n';
  }
}

void LoadSettings(SettingsStore& store, SecretProtector& protector, const char* default_lobby_host,
                  Settings& s) {
  s.appInit = store.GetInt(kSetting, "AppInit", 0);
  ReadText(store, "Map", "beta.mpd", s.map);
  ReadText(store, "PlayerName", "", s.playerName);
  s.game.viewWidth = kViewWidth;
  s.game.viewHeight = kViewHeight;
  s.game.tankHalfSize = kTankHalfSize;
  // Integers keep the low bits of their width before they are clamped.
  s.game.speed = static_cast<uint8_t>(store.GetInt(kSetting, "Speed", 7));
  s.game.rotate = static_cast<uint8_t>(store.GetInt(kSetting, "Rotate", 7));
  s.game.noa = static_cast<uint8_t>(store.GetInt(kSetting, "NOA", 5));
  s.game.hp = static_cast<uint8_t>(store.GetInt(kSetting, "HP", 10));
  s.room.comm = static_cast<uint16_t>(store.GetInt(kSetting, "Comm", 40));
  s.interval = static_cast<uint16_t>(store.GetInt(kSetting, "Interval", 33));
  ReadText(store, "LobbyHost", default_lobby_host, s.lobbyHost);
  ReadText(store, "RoomName", "", s.room.name);
  s.room.maxIn = static_cast<uint16_t>(store.GetInt(kSetting, "MaxIn", 10));
  ReadPassword(store, protector, "Password", s.room.password);
  ReadPassword(store, protector, "RmMngPassword", s.room.mngPassword);
  ReadText(store, "Comment", "", s.room.comment);
  DecodeCommentLineBreaks(s.room.comment);

  s.pad.atack = static_cast<uint32_t>(store.GetInt(kSetting, "Atack", 1));
  s.pad.reload = static_cast<uint32_t>(store.GetInt(kSetting, "Reload", 2));
  s.pad.shotMode = static_cast<uint32_t>(store.GetInt(kSetting, "ShotMode", 4));
  s.pad.shift = static_cast<uint32_t>(store.GetInt(kSetting, "Shift", 8));
  s.pad.lTurn = static_cast<uint32_t>(store.GetInt(kSetting, "LTurn", 16));
  s.pad.rTurn = static_cast<uint32_t>(store.GetInt(kSetting, "RTurn", 32));

  s.keys.forward = static_cast<uint32_t>(store.GetInt(kKeyboard, "Forward", 87));
  s.keys.back = static_cast<uint32_t>(store.GetInt(kKeyboard, "Back", 83));
  s.keys.left = static_cast<uint32_t>(store.GetInt(kKeyboard, "Left", 65));
  s.keys.right = static_cast<uint32_t>(store.GetInt(kKeyboard, "Right", 68));
  s.keys.atack = static_cast<uint32_t>(store.GetInt(kKeyboard, "Atack", 13));
  s.keys.reload = static_cast<uint32_t>(store.GetInt(kKeyboard, "Reload", 82));
  s.keys.shotMode = static_cast<uint32_t>(store.GetInt(kKeyboard, "ShotMode", 67));
  s.keys.shift = static_cast<uint32_t>(store.GetInt(kKeyboard, "Shift", 17));
  s.keys.lTurn = static_cast<uint32_t>(store.GetInt(kKeyboard, "LTurn", 37));
  s.keys.rTurn = static_cast<uint32_t>(store.GetInt(kKeyboard, "RTurn", 39));

  ReplaceEmptyName(s.playerName);
  s.game.noa = Clamp<uint8_t>(s.game.noa, 1, 10);
  s.game.hp = Clamp<uint8_t>(s.game.hp, 1, 99);
  s.game.speed = Clamp<uint8_t>(s.game.speed, 5, 20);
  s.game.rotate = Clamp<uint8_t>(s.game.rotate, 1, 90);
  s.room.maxIn = Clamp<uint16_t>(s.room.maxIn, 2, 20);
}

void SaveSettings(SettingsStore& store, SecretProtector& protector, const Settings& s) {
  PutSigned(store, kSetting, "AppInit", s.appInit);
  store.PutText(kSetting, "Map", s.map);
  store.PutText(kSetting, "PlayerName", s.playerName);
  PutSigned(store, kSetting, "HP", s.game.hp);
  PutSigned(store, kSetting, "NOA", s.game.noa);
  PutSigned(store, kSetting, "Speed", s.game.speed);
  PutSigned(store, kSetting, "Rotate", s.game.rotate);
  PutSigned(store, kSetting, "Interval", s.interval);
  PutSigned(store, kSetting, "Comm", s.room.comm);

  PutUnsigned(store, kSetting, "Atack", s.pad.atack);
  PutUnsigned(store, kSetting, "Reload", s.pad.reload);
  PutUnsigned(store, kSetting, "ShotMode", s.pad.shotMode);
  PutUnsigned(store, kSetting, "Shift", s.pad.shift);
  PutUnsigned(store, kSetting, "RTurn", s.pad.rTurn);
  PutUnsigned(store, kSetting, "LTurn", s.pad.lTurn);

  PutUnsigned(store, kKeyboard, "Forward", s.keys.forward);
  PutUnsigned(store, kKeyboard, "Back", s.keys.back);
  PutUnsigned(store, kKeyboard, "Left", s.keys.left);
  PutUnsigned(store, kKeyboard, "Right", s.keys.right);
  PutUnsigned(store, kKeyboard, "Atack", s.keys.atack);
  PutUnsigned(store, kKeyboard, "Reload", s.keys.reload);
  PutUnsigned(store, kKeyboard, "ShotMode", s.keys.shotMode);
  PutUnsigned(store, kKeyboard, "Shift", s.keys.shift);
  PutUnsigned(store, kKeyboard, "LTurn", s.keys.lTurn);
  PutUnsigned(store, kKeyboard, "RTurn", s.keys.rTurn);

  store.PutText(kSetting, "RoomName", s.room.name);
  PutSigned(store, kSetting, "MaxIn", s.room.maxIn);
  store.PutText(kSetting, "Password", protector.Protect(s.room.password));
  store.PutText(kSetting, "RmMngPassword", protector.Protect(s.room.mngPassword));
  store.PutText(kSetting, "Comment", EncodeCommentLineBreaks(s.room.comment));
}

}  // namespace bkm
