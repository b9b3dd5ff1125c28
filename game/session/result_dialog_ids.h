// The game result window's resource and control ids, shared by its resource
// script and the code (plain #defines, so that the resource compiler reads
// them too).
#pragma once

#define IDD_RESULT 115

#define IDC_RESULT_DAMAGE 1006
#define IDC_RESULT_RANKING 1007
