// The resource ids of the pictures the graphics load from the program itself
// (plain #defines, so that the resource compiler reads them too).
#pragma once

#define IDB_TITLE 121
