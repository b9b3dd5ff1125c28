// The object edit dialog: an object's kind, hit points, picture number and
// its tile and front flags, with a preview of the picture that follows the
// fields as they are typed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/map_file.h"
#include "common/win32/pictures.h"
#include "editor/map_editor.h"
#include "editor/win32/dialog.h"

namespace bkm::editor {

class ObjectEditDialog : public Dialog {
 public:
  ObjectEditDialog(HINSTANCE instance, const PictureList& pictures, const MapObject& object);

  // The object's fields as confirmed; an object whose kind the list does not
  // hold keeps it unless another kind was chosen.
  ObjectFields Fields() const;

 protected:
  void OnInit() override;
  void Exchange(DataExchange& exchange) override;
  bool OnCommand(int id, int code) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  void OnFocusLeft() override { FollowFields(); }

 private:
  struct Values {
    int kind;  // the chosen item, −1 for none
    uint8_t hp;
    int32_t picture;
    bool tile;
    bool front;
  };

  // Reads the fields and, when they are valid, redraws the preview.
  void FollowFields();
  void PaintPreview(HDC dc) const;

  const PictureList& pictures_;
  uint8_t originalKind_;
  Values values_;
};

}  // namespace bkm::editor
