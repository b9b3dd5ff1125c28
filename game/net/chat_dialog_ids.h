// The chat windows' resource and control ids, shared by their resource
// script and the code (plain #defines, so that the resource compiler reads
// them too).
#pragma once

#define IDD_CHAT_INPUT 116
#define IDD_CHAT_LIST 117

#define IDC_CHAT_TEXT 1001
#define IDC_CHAT_MODE 1002
#define IDC_CHAT_LIST 1003
