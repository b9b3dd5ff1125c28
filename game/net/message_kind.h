// Message kinds of the room and lobby protocols; they share one numbering.
#pragma once

#include <cstdint>

namespace bkm {

constexpr uint16_t CK_GAMESETTING = 1;
constexpr uint16_t CK_GAMESETTING_END = 2;
constexpr uint16_t CK_PLAYER_LISTUPDATE = 3;
constexpr uint16_t CK_PLAYER_LIST = 4;
constexpr uint16_t CK_GAME_STATE = 5;
constexpr uint16_t CK_GAME_OBJECT = 6;
constexpr uint16_t CK_COUNTDOWN = 7;
constexpr uint16_t CK_GAME_END = 8;
constexpr uint16_t CK_DAMAGE_RECORD = 9;
constexpr uint16_t CK_KEEPALIVE = 10;
constexpr uint16_t CK_GAME_RESET = 11;
constexpr uint16_t CK_CHAT = 12;
constexpr uint16_t CK_SOUND_EVENT = 13;
constexpr uint16_t CK_DIV = 14;
constexpr uint16_t CK_SEND_NAME = 15;
constexpr uint16_t CK_CONTROL = 16;
constexpr uint16_t CK_TEAMCHANGE = 17;
constexpr uint16_t CK_VERSION = 18;
constexpr uint16_t CK_LOBBY_ROOM_SETTING = 19;
constexpr uint16_t CK_LOBBY_ROOM_STATE = 20;
constexpr uint16_t CK_LOBBY_REGISTER = 21;
constexpr uint16_t CK_LOBBY_ROOM_LIST = 22;
constexpr uint16_t CK_LOBBY_ENTRY = 23;
constexpr uint16_t CK_REQ_GAMESETTING = 25;
constexpr uint16_t CK_LOBBY_COUNTERS = 26;

// Bit 15 of a frame's kind marks an acknowledgement of the kind in bits 0-14.
constexpr uint16_t kAcknowledgementFlag = 0x8000;

}  // namespace bkm
