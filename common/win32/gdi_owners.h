// Move-only owners of GDI resources: an object (bitmap, font, brush, pen,
// region) deleted with its owner, a memory device context, a window's device
// context, and a selection that puts back what the context held before. Each
// owner may be empty; a failed creation leaves it empty, and `if (owner)`
// tells. Declare a selection after the context and the object it uses, so
// that it is undone before they go.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace bkm {

// A GDI object deleted with its owner.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) noexcept : handle_(handle) {}

  Handle Get() const { return handle_.get(); }
  explicit operator bool() const { return handle_ != nullptr; }
  // Gives the object up without deleting it.
  Handle Release() { return handle_.release(); }
  // Deletes the object held and takes `handle` in its place.
  void Reset(Handle handle = nullptr) { handle_.reset(handle); }

 private:
  struct Delete {
    void operator()(Handle handle) const { DeleteObject(handle); }
  };
  std::unique_ptr<std::remove_pointer_t<Handle>, Delete> handle_;
};

using OwnedBitmap = GdiObject<HBITMAP>;
using OwnedFont = GdiObject<HFONT>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedPen = GdiObject<HPEN>;
using OwnedRegion = GdiObject<HRGN>;

// A memory device context compatible with `like` (the screen for null),
// deleted with its owner.
class MemoryDc {
 public:
  MemoryDc() = default;  // none
  explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}

  HDC Get() const { return dc_.get(); }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  struct Delete {
    void operator()(HDC dc) const { DeleteDC(dc); }
  };
  std::unique_ptr<std::remove_pointer_t<HDC>, Delete> dc_;
};

namespace gdi_owners_detail {
struct ReleaseWindowDc {
  HWND window = nullptr;
  void operator()(HDC dc) const { ReleaseDC(window, dc); }
};
}  // namespace gdi_owners_detail

// The device context of a window (of the screen for null), released with its
// owner.
class WindowDc {
 public:
  WindowDc() = default;  // none
  explicit WindowDc(HWND window) : dc_(GetDC(window), gdi_owners_detail::ReleaseWindowDc{window}) {}

  HDC Get() const { return dc_.get(); }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  std::unique_ptr<std::remove_pointer_t<HDC>, gdi_owners_detail::ReleaseWindowDc> dc_;
};

// An object selected into a device context; what the context held before is
// selected again when the selection ends. Not for regions (SelectObject
// returns no handle for them; use SelectClipRgn).
class Selection {
 public:
  Selection() = default;  // none
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc != nullptr ? SelectObject(dc, object) : nullptr) {}
  ~Selection() { Undo(); }
  Selection(Selection&& other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
  Selection& operator=(Selection&& other) noexcept {
    if (this != &other) {
      Undo();
      dc_ = std::exchange(other.dc_, nullptr);
      previous_ = std::exchange(other.previous_, nullptr);
    }
    return *this;
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // Selects another object in place of the current one; the end of the
  // selection still brings back what the context held at its start.
  void Change(HGDIOBJ object) {
    if (dc_ == nullptr) return;
    HGDIOBJ was = SelectObject(dc_, object);
    if (previous_ == nullptr) previous_ = was;
  }

 private:
  void Undo() {
    if (dc_ != nullptr && previous_ != nullptr) SelectObject(dc_, previous_);
    dc_ = nullptr;
    previous_ = nullptr;
  }
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;  // none while no selection succeeded
};

// A memory device context compatible with `like` holding one bitmap while it
// lives: none when the bitmap is null or the context cannot be made. The
// bitmap stays its owner's.
class SelectedBitmap {
 public:
  SelectedBitmap() = default;
  SelectedBitmap(HDC like, HBITMAP bitmap) {
    if (bitmap == nullptr) return;
    dc_ = MemoryDc(like);
    if (dc_) selection_ = Selection(dc_.Get(), bitmap);
  }
  SelectedBitmap(SelectedBitmap&&) noexcept = default;
  SelectedBitmap& operator=(SelectedBitmap&& other) noexcept {
    if (this != &other) {
      selection_ = Selection();  // undone while its context still exists
      dc_ = std::move(other.dc_);
      selection_ = std::move(other.selection_);
    }
    return *this;
  }

  HDC Dc() const { return dc_.Get(); }
  explicit operator bool() const { return static_cast<bool>(dc_); }

 private:
  MemoryDc dc_;
  Selection selection_;  // declared after the context: undone before it is deleted
};

}  // namespace bkm
