#include "editor/win32/object_edit_dialog.h"

#include "common/win32/gdi_owners.h"
#include "common/win32/wide_text.h"
#include "editor/resources/resource.h"

namespace bkm::editor {

namespace {

// In the order of the kind codes of the map file.
constexpr const char* kKindNames[] = {"障害物", "障害物(破壊可)", "窪み", "地形", "背景", "チームエリア", "チーム拠点"};
constexpr int kKindCount = static_cast<int>(std::size(kKindNames));
// The preview lies this far inside the preview group's frame.
constexpr int kPreviewInset = 20;

}  // namespace

ObjectEditDialog::ObjectEditDialog(HINSTANCE instance, const PictureList& pictures, const MapObject& object)
    : Dialog(instance, IDD_OBJECT_EDIT),
      pictures_(pictures),
      originalKind_(object.kind),
      values_{object.kind < kKindCount ? object.kind : -1, object.hp, object.PictureNumber(), object.Tiled(),
              object.front != 0} {}

ObjectFields ObjectEditDialog::Fields() const {
  const uint8_t kind = values_.kind >= 0 ? static_cast<uint8_t>(values_.kind) : originalKind_;
  const uint16_t picture = static_cast<uint16_t>(values_.picture | (values_.tile ? kTileFlag : 0));
  return {kind, values_.hp, picture, static_cast<uint8_t>(values_.front ? 1 : 0)};
}

void ObjectEditDialog::OnInit() {
  for (const char* name : kKindNames) {
    SendDlgItemMessageW(Window(), IDC_OBJECT_KIND, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(WideFromCp932(name).c_str()));
  }
  UpdateData(false);
}

void ObjectEditDialog::Exchange(DataExchange& exchange) {
  Values v = values_;
  exchange.ListChoice(IDC_OBJECT_KIND, v.kind);
  exchange.Byte(IDC_OBJECT_HP, v.hp, kHitPointRange);
  exchange.Integer(IDC_OBJECT_PICTURE, v.picture, kPictureNumberRange);
  exchange.Check(IDC_OBJECT_TILE, v.tile);
  exchange.Check(IDC_OBJECT_FRONT, v.front);
  if (exchange.Reading() && exchange.Ok()) values_ = v;
}

bool ObjectEditDialog::OnCommand(int id, int code) {
  if ((id == IDC_OBJECT_HP || id == IDC_OBJECT_PICTURE) && code == EN_KILLFOCUS) {
    FollowFocusLoss(id);
    return true;
  }
  if ((id == IDC_OBJECT_KIND && code == CBN_SELCHANGE) || (id == IDC_OBJECT_TILE && code == BN_CLICKED)) {
    FollowFields();
    return true;
  }
  if (id == IDC_OBJECT_PICTURE && code == EN_CHANGE) {
    // Every digit typed redraws the preview; an emptied field waits.
    if (GetWindowTextLengthW(GetDlgItem(Window(), id)) > 0) FollowFields();
    return true;
  }
  return false;
}

void ObjectEditDialog::FollowFields() {
  if (UpdateData(true)) InvalidateRect(Window(), nullptr, TRUE);
}

bool ObjectEditDialog::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) {
  if (message != WM_PAINT) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Window(), &ps);
  if (dc != nullptr) PaintPreview(dc);
  EndPaint(Window(), &ps);
  result = 0;
  return true;
}

void ObjectEditDialog::PaintPreview(HDC dc) const {
  if (values_.picture < 0 || static_cast<size_t>(values_.picture) >= pictures_.size()) return;
  RECT p;
  GetWindowRect(GetDlgItem(Window(), IDC_OBJECT_PREVIEW), &p);
  MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&p), 2);
  InflateRect(&p, -kPreviewInset, -kPreviewInset);
  FillRect(dc, &p, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const PicturePair& pair = pictures_[static_cast<size_t>(values_.picture)];
  if (!values_.tile) {
    // At its own size from the preview's corner, neither centred nor cut.
    DrawPicture(dc, pair.picture.Get(), pair.mask.Get(), p.left, p.top, 0, 0, 0, 0, 0, 0);
    return;
  }
  const SelectedBitmap picture(dc, pair.picture.Get());
  const SelectedBitmap mask(dc, pair.mask.Get());
  if (!picture || (pair.mask && !mask)) return;
  const SIZE size = BitmapSize(pair.picture.Get());
  RECT client;
  GetClientRect(Window(), &client);
  // The dialog's own coordinates serve as the area, so the tiles land on
  // the preview rectangle, anchored at its corner.
  TilePicture(dc, picture.Dc(), mask.Dc(), size.cx, size.cy, {0, 0, client.right, client.bottom},
              {p.left, p.top, p.right, p.bottom}, false, false);
}

}  // namespace bkm::editor
