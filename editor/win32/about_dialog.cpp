#include "editor/win32/about_dialog.h"

#include <cstdio>

#include "common/version_info.h"
#include "common/win32/wide_text.h"
#include "editor/resources/resource.h"
#include "editor/win32/dialog.h"

namespace bkm::editor {

namespace {

constexpr size_t kVersionTextBytes = 256;

class AboutDialog : public Dialog {
 public:
  explicit AboutDialog(HINSTANCE instance) : Dialog(instance, IDD_ABOUT) {}

 protected:
  void OnInit() override {
    char product[kVersionTextBytes] = "", version[kVersionTextBytes] = "", legal[kVersionTextBytes] = "";
    ReadVersionInfo(product, version, legal);
    char line[2 * kVersionTextBytes + 2] = "";
    if (product[0] != '\0' || version[0] != '\0') std::snprintf(line, sizeof line, "%s %s", product, version);
    SetDlgItemTextCp932(Window(), IDC_ABOUT_LINE1, line);
    SetDlgItemTextCp932(Window(), IDC_ABOUT_LINE2, legal);
  }
};

}  // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) { AboutDialog(instance).RunModal(owner); }

}  // namespace bkm::editor
