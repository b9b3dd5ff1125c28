// The owners of GDI resources: each deletes or releases what it holds once,
// a move hands it over, and a selection puts back what the context held.
#include "common/win32/gdi_owners.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace bkm {
namespace {

bool Exists(HGDIOBJ object) { return GetObjectType(object) != 0; }

TEST(GdiOwners, AnObjectIsDeletedOnceByItsLastOwner) {
  OwnedBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
  ASSERT_TRUE(brush);
  HBRUSH handle = brush.Get();
  OwnedBrush moved(std::move(brush));
  EXPECT_FALSE(brush);
  EXPECT_EQ(moved.Get(), handle);
  EXPECT_TRUE(Exists(handle));
  {
    OwnedBrush last;
    last = std::move(moved);
    EXPECT_TRUE(Exists(handle));
  }
  EXPECT_FALSE(Exists(handle));

  OwnedPen pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  HPEN kept = pen.Release();
  EXPECT_FALSE(pen);
  EXPECT_TRUE(Exists(kept));
  pen.Reset(kept);
  pen.Reset();
  EXPECT_FALSE(Exists(kept));
  EXPECT_FALSE(OwnedRegion(nullptr));
}

TEST(GdiOwners, ASelectionPutsBackWhatTheContextHeld) {
  const MemoryDc dc(nullptr);
  ASSERT_TRUE(dc);
  HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_BITMAP);
  const OwnedBitmap first(CreateCompatibleBitmap(dc.Get(), 4, 4));
  const OwnedBitmap second(CreateCompatibleBitmap(dc.Get(), 4, 4));
  {
    Selection selection(dc.Get(), first.Get());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), first.Get());
    selection.Change(second.Get());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), second.Get());
    Selection moved(std::move(selection));
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), second.Get());
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), original);
  // A failed selection (a bitmap that another context holds) puts nothing back.
  const SelectedBitmap holder(nullptr, first.Get());
  {
    const Selection refused(dc.Get(), first.Get());
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), original);
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), original);
}

TEST(GdiOwners, ASelectedBitmapHoldsItsBitmapWhileItLives) {
  const WindowDc screen(nullptr);
  const OwnedBitmap bitmap(CreateCompatibleBitmap(screen.Get(), 8, 8));
  ASSERT_TRUE(bitmap);
  EXPECT_FALSE(SelectedBitmap(nullptr, nullptr));
  std::vector<SelectedBitmap> held;
  HDC dc = nullptr;
  {
    SelectedBitmap selected(nullptr, bitmap.Get());
    ASSERT_TRUE(selected);
    dc = selected.Dc();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap.Get());
    held.push_back(std::move(selected));
    EXPECT_FALSE(selected);
  }
  for (int i = 0; i < 20; ++i) held.emplace_back();  // moved as the vector grows
  EXPECT_EQ(held[0].Dc(), dc);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap.Get());
  held[0] = SelectedBitmap();
  EXPECT_FALSE(Exists(dc));
  EXPECT_TRUE(Exists(bitmap.Get()));
  // Free again: another context may hold it.
  const SelectedBitmap again(nullptr, bitmap.Get());
  EXPECT_EQ(GetCurrentObject(again.Dc(), OBJ_BITMAP), bitmap.Get());
}

TEST(GdiOwners, TheScreensContextIsReleased) {
  WindowDc screen(nullptr);
  ASSERT_TRUE(screen);
  WindowDc moved(std::move(screen));
  EXPECT_FALSE(screen);
  EXPECT_TRUE(moved);
  EXPECT_GT(GetDeviceCaps(moved.Get(), BITSPIXEL), 0);
}

}  // namespace
}  // namespace bkm
