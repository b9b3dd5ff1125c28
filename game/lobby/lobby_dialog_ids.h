// The lobby dialog's resource and control ids, shared by its resource script
// and the code (plain #defines, so that the resource compiler reads them too).
#pragma once

#define IDD_LOBBY 118

#define IDC_LOBBY_COUNTERS 1100
#define IDC_LOBBY_REFRESH 1101
#define IDC_LOBBY_ROOMS 1102
#define IDC_LOBBY_PASSWORD 1103
#define IDC_LOBBY_ENTER 1104
#define IDC_LOBBY_INFO 1105
