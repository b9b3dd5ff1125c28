// The editor's About box: the product name, version and legal notice of the
// program's version resource, read each time the box opens.
#pragma once

#include <windows.h>

namespace bkm::editor {

void ShowAboutBox(HINSTANCE instance, HWND owner);

}  // namespace bkm::editor
