// The assignment dialogs' resource and field ids, shared by their resource
// script and the code (plain #defines, so that the resource compiler reads
// them too).
#pragma once

#define IDD_GAMEPAD 122
#define IDD_KEYBOARD 123

// The fields of both dialogs; the gamepad dialog has the first six.
#define IDC_ASSIGN_ATACK 1032
#define IDC_ASSIGN_RELOAD 1033
#define IDC_ASSIGN_SHOT_MODE 1034
#define IDC_ASSIGN_SHIFT 1035
#define IDC_ASSIGN_RTURN 1036
#define IDC_ASSIGN_LTURN 1037
#define IDC_ASSIGN_FORWARD 1038
#define IDC_ASSIGN_BACK 1039
#define IDC_ASSIGN_RIGHT 1040
#define IDC_ASSIGN_LEFT 1041
