// Resource, control and command ids of the game. The layers below the
// application own the ids of their own resources; this header gathers them
// for the resource script and the application.
#pragma once

#include "game/graphics/graphics_resource_ids.h"
#include "game/input/input_dialog_ids.h"
#include "game/session/command_ids.h"

#define IDD_ABOUT 100
#define IDM_MAIN 101
#define IDA_MAIN 105
#define IDD_MINIMAP 113
#define IDD_OWN_TANK 114
#define IDD_RESULT 115
#define IDD_CHAT_INPUT 116
#define IDD_CHAT_LIST 117
#define IDD_LOBBY 118
#define IDD_ROOM_SETTINGS 119
#define IDI_GAME 120
#define IDD_GAME_SETTINGS 124
#define IDD_DIRECT_ENTRY 126
#define IDD_USER_SETTINGS 127

#define IDC_ABOUT_LINE1 1025
#define IDC_ABOUT_LINE2 1026
