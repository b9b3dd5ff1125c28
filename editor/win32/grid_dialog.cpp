#include "editor/win32/grid_dialog.h"

#include "editor/resources/resource.h"
#include "editor/viewport.h"

namespace bkm::editor {

GridSizeDialog::GridSizeDialog(HINSTANCE instance, int32_t size) : Dialog(instance, IDD_GRID_SIZE), size_(size) {}

void GridSizeDialog::Exchange(DataExchange& exchange) {
  int32_t size = size_;
  exchange.Integer(IDC_GRID_SIZE, size, {Grid::kMinSize, Grid::kMaxSize});
  if (exchange.Ok()) size_ = size;
}

}  // namespace bkm::editor
