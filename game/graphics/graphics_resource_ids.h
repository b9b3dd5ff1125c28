// The resource ids of the graphics: the pictures they load from the program
// itself and the mini map's dialog (plain #defines, so that the resource
// compiler reads them too).
#pragma once

#define IDD_MINIMAP 113
#define IDB_TITLE 121
