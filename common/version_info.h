// Reads the program's own product name, version text ("Version %s") and
// legal notice from its version resource. Each buffer is optional and 256
// bytes long; a failing step leaves the buffers not yet filled as they were.
#pragma once

namespace bkm {

void ReadVersionInfo(char* productName, char* versionText, char* legalNotice);

}  // namespace bkm
