// The release's version: one definition for the version resources of both
// programs (plain #defines, so that the resource compiler reads them) and for
// the name of the Windows package, which the build reads from here.
#pragma once

#define BKM_VERSION_NUMBERS 1,2,1,0
#define BKM_VERSION_NUMBERS_TEXT "1, 2, 1, 0"
#define BKM_PRODUCT_VERSION "1.21B"
#define BKM_LEGAL_COPYRIGHT "Copyright (C) 2026 Brakmor"
