// The dialog that sets the grid's spacing, 5 to 500 map pixels.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/win32/dialog.h"

namespace bkm::editor {

class GridSizeDialog : public Dialog {
 public:
  GridSizeDialog(HINSTANCE instance, int32_t size);
  int32_t Size() const { return size_; }

 protected:
  void OnInit() override { UpdateData(false); }
  void Exchange(DataExchange& exchange) override;

 private:
  int32_t size_;
};

}  // namespace bkm::editor
