// The command ids of the game menu (menu 101) and its accelerators, shared by
// the menu table, the commands and the resource script (plain #defines, so
// that the resource compiler reads them too).
#pragma once

#define ID_LOBBY 40001
#define ID_GAME_SETTINGS 40003
#define ID_END_BATTLE 40004
#define ID_START_BATTLE 40005
#define ID_TOGGLE_MINIMAP 40006
#define ID_TOGGLE_RESULT 40008
#define ID_OWN_TANK 40009
#define ID_TOGGLE_CHAT_INPUT 40010
#define ID_TOGGLE_CHAT_LIST 40011
#define ID_GAMEPAD_SETTINGS 40013
#define ID_KEYBOARD_SETTINGS 40014
#define ID_ROOM_CREATE 40015
#define ID_DIRECT_ENTRY 40016
#define ID_READY 40017
#define ID_LOBBY_REGISTER 40018
#define ID_LOBBY_UNREGISTER 40019
#define ID_LEAVE_ROOM 40020
#define ID_USER_SETTINGS 40021
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
