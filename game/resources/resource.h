// Resource, control and command ids of the game. The layers below the
// application own the ids of their own resources; this header gathers them
// for the resource script and the application.
#pragma once

#include "game/graphics/graphics_resource_ids.h"
#include "game/input/input_dialog_ids.h"
#include "game/lobby/lobby_dialog_ids.h"
#include "game/net/chat_dialog_ids.h"
#include "game/session/command_ids.h"
#include "game/session/result_dialog_ids.h"

#define IDD_ABOUT 100
#define IDM_MAIN 101
#define IDA_MAIN 105
#define IDD_OWN_TANK 114
#define IDD_ROOM_SETTINGS 119
#define IDI_GAME 120
#define IDD_GAME_SETTINGS 124
#define IDD_DIRECT_ENTRY 126
#define IDD_USER_SETTINGS 127

#define IDC_ABOUT_LINE1 1025
#define IDC_ABOUT_LINE2 1026

// Dialog 127, user settings.
#define IDC_USER_NAME_LABEL 1005
#define IDC_USER_NAME 1006
#define IDC_USER_INTERVAL 1015
// Dialog 126, direct entry.
#define IDC_ENTRY_NAME 1006
#define IDC_ENTRY_HOST 1008
#define IDC_ENTRY_PASSWORD 1012
// Dialog 119, room create and settings.
#define IDC_ROOM_NAME 1017
#define IDC_ROOM_PASSWORD 1018
#define IDC_ROOM_COMMENT 1019
#define IDC_ROOM_MAX_IN 1020
#define IDC_ROOM_MNG_PASSWORD 1021
#define IDC_ROOM_COMM 1024
// Dialog 124, game settings: its group, labels and fields.
#define IDC_GAME_MAP_BUTTON 1011
#define IDC_GAME_HP_LABEL 1019
#define IDC_GAME_HP 1020
#define IDC_GAME_MAP_NAME 1022
#define IDC_GAME_NOA_LABEL 1025
#define IDC_GAME_NOA 1026
#define IDC_GAME_SPEED_LABEL 1027
#define IDC_GAME_SPEED 1028
#define IDC_GAME_ROTATE_LABEL 1029
#define IDC_GAME_ROTATE 1030
#define IDC_GAME_GROUP 1031
#define IDC_GAME_MAP_LABEL 1032
// Dialog 114, own tank.
#define IDC_TANK_TEAM 1021
#define IDC_TANK_PICTURE 1022
#define IDC_TANK_FRAME 1023
