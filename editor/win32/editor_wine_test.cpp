// The editor's dialogs under the real dialog manager: the main dialog's
// fields and their validation messages, the file commands from the command
// line, by saving and by dropped files, the object edit dialog with its
// preview, the mini map and the About box. Each test drives the windows from
// a script that runs inside their message loops.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/map_file.h"
#include "common/map_image.h"
#include "common/testing/map_fixtures.h"
#include "common/win32/testing/bitmaps.h"
#include "common/win32/testing/dialog_script.h"
#include "common/win32/testing/picture_folder.h"
#include "common/win32/wide_text.h"
#include "editor/resources/resource.h"
#include "editor/win32/dialog.h"
#include "editor/win32/editor_messages.h"
#include "editor/win32/main_dialog.h"
#include "editor/win32/object_edit_dialog.h"
#include "editor/win32/settings_file.h"

namespace bkm::editor {
namespace {

using bkm::testing::Canvas;
using bkm::testing::MapOf;
using bkm::testing::ObjectOver;
using bkm::testing::PictureFolder;
using bkm::testing::Rgb;
using Step = std::function<bool(HWND)>;

constexpr Rgb kFloor{0, 160, 0};
constexpr Rgb kSurroundings{0, 0, 160};
constexpr const wchar_t* kEmptyTitle = L"Map Editer - Brakmor -";
constexpr const wchar_t* kSizeRange = L"500 から 10000 までの整数を入力してください。";
constexpr const wchar_t* kNameLength = L"10 バイト以内で入力してください。全角文字は 1 文字で 2 バイトです。";

std::wstring WindowText(HWND w) {
  wchar_t text[600] = L"";
  GetWindowTextW(w, text, 600);
  return text;
}

std::wstring ClassOf(HWND w) {
  wchar_t name[64] = L"";
  GetClassNameW(w, name, 64);
  return name;
}

// The text of a message box: its one static control that is not its icon.
std::wstring MessageText(HWND box) {
  std::wstring found;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM out) {
        const bool icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        if (ClassOf(child) == L"Static" && !icon && !WindowText(child).empty()) {
          *reinterpret_cast<std::wstring*>(out) = WindowText(child);
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool Post(HWND w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return PostMessageW(w, message, wParam, lParam) != 0; }
bool Command(HWND w, int id) { return Post(w, WM_COMMAND, static_cast<WPARAM>(id)); }

// The whole text of the edit control is selected.
bool AllSelected(HWND edit) {
  DWORD first = 0, last = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  return first == 0 && last == static_cast<DWORD>(GetWindowTextLengthW(edit));
}

// What a window's client area shows, painted now.
Canvas Capture(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  Canvas canvas(client.right, client.bottom);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const WindowDc dc(window);
  BitBlt(canvas.Dc(), 0, 0, client.right, client.bottom, dc.Get(), 0, 0, SRCCOPY);
  return canvas;
}

bool Near(Rgb a, Rgb b, int tolerance = 40) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A handle for WM_DROPFILES naming `paths`, as the shell makes it.
HGLOBAL DropOf(const std::vector<std::wstring>& paths) {
  size_t characters = 1;
  for (const std::wstring& p : paths) characters += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& p : paths) {
    std::memcpy(names, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    names += p.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

class EditorDialogs : public ::testing::Test {
 protected:
  // Every test starts without the settings that an earlier run kept.
  void SetUp() override {
    folder.Write("PIC\\0.bmp", kFloor);
    folder.Write("PIC\\1.bmp", kSurroundings);
    DeleteFileW(EditorSettingsPath().c_str());
  }
  void TearDown() override { DeleteFileW(EditorSettingsPath().c_str()); }

  // Runs the main dialog, as the program does, until the script closes it.
  void RunEditor(std::vector<Step> steps, const std::wstring& mapPath = L"") {
    MapEditorDialog editor(GetModuleHandleW(nullptr), mapPath);
    dialog = &editor;
    DialogScript script;
    script.steps = std::move(steps);
    RunScripted(script, [&] {
      if (editor.CreateModeless(nullptr) == nullptr) return false;
      ShowWindow(editor.Window(), SW_SHOW);
      MSG msg;
      while (!script.timedOut && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (editor.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      return true;
    });
    dialog = nullptr;
  }

  HWND Main() const { return dialog->Window(); }
  HWND Field(int id) const { return GetDlgItem(Main(), id); }
  std::wstring FieldText(int id) const { return WindowText(Field(id)); }
  const MapData& Map() const { return dialog->Editor().Map(); }

  // A step for the main dialog only.
  Step OnMain(std::function<bool()> step) {
    return [this, step](HWND active) {
      return active == Main() && step(); };
  }
  // A step that checks the open message box and closes it with OK.
  Step ExpectMessage(const std::wstring& text, const std::wstring& caption) {
    return [this, text, caption](HWND active) {
      if (active == Main() || ClassOf(active) != L"#32770") return false;
      EXPECT_EQ(MessageText(active), text);
      EXPECT_EQ(WindowText(active), caption);
      return Command(active, IDOK);
    };
  }
  // Sets fields and saves, which reads the fields into the map first.
  Step SetAndSave(const std::vector<std::pair<int, const wchar_t*>>& texts) {
    return OnMain([this, texts] {
      for (const auto& [id, text] : texts) SetWindowTextW(Field(id), text);
      return Command(Main(), ID_FILE_SAVE);
    });
  }
  Step Close() {
    return OnMain([this] { return Post(Main(), WM_CLOSE); });
  }
  // Sets a field and then moves the focus on from the width field, which
  // reads the fields into the map.
  Step SetAndLeaveWidth(const std::vector<std::pair<int, const wchar_t*>>& texts) {
    return OnMain([this, texts] {
      for (const auto& [id, text] : texts) SetWindowTextW(Field(id), text);
      SetFocus(Field(IDC_WIDTH));
      return Post(Main(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Field(IDC_HEIGHT)), TRUE);
    });
  }

  PictureFolder folder;
  MapEditorDialog* dialog = nullptr;
  const std::wstring appName = ApplicationName();
};

TEST_F(EditorDialogs, FieldsStartEmptyAndValidateTheirRangesAndLengths) {
  struct Seen {
    std::wstring title, count, width, height, name;
  } seen;
  bool focusOnWidth = false, focusOnHeight = false, focusOnName = false, heightNotCopied = false;
  RunEditor({
      OnMain([&] {
        seen = {WindowText(Main()), FieldText(IDC_COUNT), FieldText(IDC_WIDTH), FieldText(IDC_HEIGHT),
                FieldText(IDC_NAME)};
        return true;
      }),
      SetAndLeaveWidth({{IDC_WIDTH, L"499"}}),
      ExpectMessage(kSizeRange, appName),
      OnMain([&] {
        focusOnWidth = GetFocus() == Field(IDC_WIDTH) && AllSelected(Field(IDC_WIDTH));
        return true;
      }),
      SetAndSave({{IDC_WIDTH, L"10001"}}),
      ExpectMessage(kSizeRange, appName),
      SetAndSave({{IDC_WIDTH, L"10000"}, {IDC_HEIGHT, L"abc"}}),
      ExpectMessage(L"整数を入力してください。", appName),
      OnMain([&] {
        focusOnHeight = GetFocus() == Field(IDC_HEIGHT);
        heightNotCopied = Map().width == 500;
        return true;
      }),
      SetAndSave({{IDC_HEIGHT, L"500"}, {IDC_NAME, L"ABCDEFGHIJK"}}),
      ExpectMessage(kNameLength, appName),
      OnMain([&] {
        focusOnName = GetFocus() == Field(IDC_NAME);
        return true;
      }),
      SetAndSave({{IDC_NAME, L"砂漠の嵐です"}}),
      ExpectMessage(kNameLength, appName),
      SetAndLeaveWidth({{IDC_NAME, L"砂漠の嵐"}, {IDC_WIDTH, L"10000"}, {IDC_HEIGHT, L"500"}}),
      OnMain([&] {
        if (Map().width != 10000) return false;
        // Enter and Escape change nothing.
        return Command(Main(), IDOK) && Command(Main(), IDCANCEL);
      }),
      Close(),
  });
  EXPECT_EQ(seen.title, kEmptyTitle);
  EXPECT_EQ(seen.count, L"0");
  EXPECT_EQ(seen.width, L"500");
  EXPECT_EQ(seen.height, L"500");
  EXPECT_EQ(seen.name, L"");
  EXPECT_TRUE(focusOnWidth) << "the failing field gets the focus with its text selected";
  EXPECT_TRUE(focusOnHeight);
  EXPECT_TRUE(heightNotCopied) << "a failing field keeps the valid ones from the map too";
  EXPECT_TRUE(focusOnName);
}

// A map in a folder with a Japanese name whose width is out of range and
// whose name is not valid Shift-JIS: the range message once, and the name's
// bytes saved as they were loaded.
TEST_F(EditorDialogs, ACommandLineMapWithABadWidthWarnsOnceAndKeepsItsNameBytes) {
  const std::filesystem::path folderPath = L"地図 フォルダ", path = folderPath / L"幅の狭い地図.mpd";
  std::filesystem::create_directories(folderPath);
  MapData map = MapOf(499, 700, {ObjectOver(ObjectKind::kObstacle, {10, 20, 60, 70}, 1, 0, 4)});
  const char name[kMapNameBytes] = {'\x81', '\x20', 'A', '\xFF', 'B', 0};
  std::memcpy(map.name, name, sizeof name);
  ASSERT_EQ(SaveMapFile(path, map), 1);
  int extraMessages = 0;
  std::wstring title;
  std::vector<uint8_t> saved;
  RunEditor({ExpectMessage(kSizeRange, appName),
             [&](HWND active) {
               // Timers come only when no posted message waits: with the
               // dialog active here, whatever the start posted has run.
               if (active == Main()) return true;
               ++extraMessages;
               Command(active, IDOK);
               return false;
             },
             SetAndSave({{IDC_WIDTH, L"500"}}),
             OnMain([&] {
               title = WindowText(Main());
               return ReadWholeFile(path, saved) && saved != SerializeMapFile(map);
             }),
             Close()},
            path.wstring());
  EXPECT_EQ(extraMessages, 0) << "the range message is shown once";
  EXPECT_EQ(title, L"Map Editer - Brakmor - [地図 フォルダ\\幅の狭い地図.mpd]");
  map.width = 500;
  EXPECT_EQ(saved, SerializeMapFile(map)) << "the name keeps its bytes";
  std::filesystem::remove_all(folderPath);
}

// Undo rewrites only the fields it changes: a name being typed stays; and
// after New, undo brings back the map, its file and its title.
TEST_F(EditorDialogs, UndoKeepsATypedNameAndBringsBackTheMapThatNewReplaced) {
  ASSERT_EQ(SaveMapFile("kept.mpd", MapOf(600, 600, {ObjectOver(ObjectKind::kObstacle, {40, 60, 140, 90}, 1, 0, 4)})),
            1);
  std::wstring typedName, widthAfterUndo, titleAfterNew, titleAfterUndo;
  size_t objectsAfterUndo = 0;
  RunEditor({SetAndLeaveWidth({{IDC_WIDTH, L"800"}}),
             OnMain([&] {
               if (Map().width != 800) return false;
               SetWindowTextW(Field(IDC_NAME), L"入力中");
               return Command(Main(), ID_EDIT_UNDO);
             }),
             OnMain([&] {
               if (Map().width != 600) return false;
               widthAfterUndo = FieldText(IDC_WIDTH);
               typedName = FieldText(IDC_NAME);
               return Command(Main(), ID_FILE_NEW);
             }),
             OnMain([&] {
               if (!Map().objects.empty()) return false;
               titleAfterNew = WindowText(Main());
               return Command(Main(), ID_EDIT_UNDO);
             }),
             OnMain([&] {
               objectsAfterUndo = Map().objects.size();
               titleAfterUndo = WindowText(Main());
               return objectsAfterUndo != 0;
             }),
             Close()},
            L"kept.mpd");
  EXPECT_EQ(widthAfterUndo, L"600") << "the field the step changed follows the map";
  EXPECT_EQ(typedName, L"入力中") << "the field it did not change keeps what is typed";
  EXPECT_EQ(titleAfterNew, kEmptyTitle);
  EXPECT_EQ(objectsAfterUndo, 1u);
  EXPECT_EQ(titleAfterUndo, L"Map Editer - Brakmor - [kept.mpd]");
  DeleteFileA("kept.mpd");
}

// A press in the view while the width field has the focus: the field is read
// as it loses the focus, and the drag the press began goes on.
TEST_F(EditorDialogs, ADragThatStartsInTheWidthFieldIsNotSwallowed) {
  ASSERT_EQ(SaveMapFile("drag.mpd", MapOf(600, 600, {ObjectOver(ObjectKind::kObstacle, {40, 60, 140, 90}, 1, 0, 4)})),
            1);
  Rect dragged{};
  int32_t width = 0;
  const auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); };
  RunEditor({OnMain([&] {
               SetFocus(Field(IDC_WIDTH));
               SetWindowTextW(Field(IDC_WIDTH), L"900");
               return Post(Field(IDC_MAP_VIEW), WM_LBUTTONDOWN, MK_LBUTTON, at(50, 70));
             }),
             OnMain([&] {
               if (Map().width != 900) return false;  // the field was read
               return Post(Field(IDC_MAP_VIEW), WM_MOUSEMOVE, MK_LBUTTON, at(80, 90)) &&
                      Post(Field(IDC_MAP_VIEW), WM_LBUTTONUP, 0, at(80, 90));
             }),
             OnMain([&] {
               dragged = ObjectRect(Map().objects[0]);
               width = Map().width;
               return true;
             }),
             Close()},
            L"drag.mpd");
  EXPECT_EQ(dragged, (Rect{70, 80, 170, 110}));
  EXPECT_EQ(width, 900);
  DeleteFileA("drag.mpd");
}

TEST_F(EditorDialogs, ACommandLineFileThatIsNotAMapLeavesTheEditorEmpty) {
  const std::string path = "not a map.mpd";
  ASSERT_TRUE(WriteWholeFile(path.c_str(), std::vector<uint8_t>(40, 'x')));
  std::wstring title;
  RunEditor({ExpectMessage(L"指定されたファイルの読み込みに失敗しました。", L"not a map.mpd"),
             OnMain([&] {
               title = WindowText(Main());
               return Map().objects.empty() && FieldText(IDC_COUNT) == L"0";
             }),
             Close()},
            L"not a map.mpd");
  EXPECT_EQ(title, kEmptyTitle);
  DeleteFileA(path.c_str());
}

TEST_F(EditorDialogs, ACommandLineMapOpensAndSaveWritesItBackWithoutAsking) {
  CreateDirectoryA("my maps", nullptr);
  const char* path = "my maps\\desert map.mpd";
  MapData map = MapOf(1200, 900, {ObjectOver(ObjectKind::kObstacle, {10, 20, 60, 70}, 1, 0, 4),
                                  ObjectOver(ObjectKind::kTeamBase, {300, 300, 350, 350}, 50, 0, 6)});
  map.SetName("砂漠");
  ASSERT_EQ(SaveMapFile(path, map), 1);
  std::wstring title, count, width, name, nameAfterUndo;
  std::vector<uint8_t> saved;
  RunEditor({OnMain([&] {
               title = WindowText(Main());
               count = FieldText(IDC_COUNT);
               width = FieldText(IDC_WIDTH);
               name = FieldText(IDC_NAME);
               SetWindowTextW(Field(IDC_NAME), L"オアシス");
               return Command(Main(), ID_FILE_SAVE);
             }),
             OnMain([&] { return ReadWholeFile(path, saved) && saved != SerializeMapFile(map) && Command(Main(), ID_EDIT_UNDO); }),
             OnMain([&] {
               nameAfterUndo = FieldText(IDC_NAME);
               return !nameAfterUndo.empty();
             }),
             Close()},
            WideFromCp932(path));
  EXPECT_EQ(title, L"Map Editer - Brakmor - [my maps\\desert map.mpd]");
  EXPECT_EQ(count, L"2");
  EXPECT_EQ(width, L"1200");
  EXPECT_EQ(name, L"砂漠");
  map.SetName("オアシス");
  EXPECT_EQ(saved, SerializeMapFile(map));
  EXPECT_EQ(nameAfterUndo, L"砂漠") << "the name's change is undone into its field";
  DeleteFileA(path);
  RemoveDirectoryA("my maps");
}

TEST_F(EditorDialogs, DroppedFilesLoadTheFirstOnlyAndANonMapChangesNothing) {
  ASSERT_EQ(SaveMapFile("first.mpd", MapOf(800, 600, {ObjectOver(ObjectKind::kHollow, {0, 0, 5, 5})})), 1);
  ASSERT_EQ(SaveMapFile("second.mpd", MapOf(900, 600)), 1);
  ASSERT_TRUE(WriteWholeFile("broken.mpd", std::vector<uint8_t>(27, 1)));
  std::wstring firstDir(MAX_PATH, L'\0');
  firstDir.resize(GetCurrentDirectoryW(MAX_PATH, firstDir.data()));
  const std::wstring first = firstDir + L"\\first.mpd";
  std::wstring title;
  int32_t width = 0;
  RunEditor({OnMain([&] {
               return Post(Main(), WM_DROPFILES,
                           reinterpret_cast<WPARAM>(DropOf({first, firstDir + L"\\second.mpd", L"missing.mpd"})));
             }),
             OnMain([&] {
               if (Map().width != 800) return false;
               return Post(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({L"broken.mpd"})));
             }),
             ExpectMessage(L"指定されたファイルの読み込みに失敗しました。", appName),
             OnMain([&] {
               title = WindowText(Main());
               width = Map().width;
               return true;
             }),
             Close()});
  EXPECT_EQ(title, L"Map Editer - Brakmor - [" + first + L"]");
  EXPECT_EQ(width, 800);
  for (const char* f : {"first.mpd", "second.mpd", "broken.mpd"}) DeleteFileA(f);
}

TEST_F(EditorDialogs, TheAboutBoxShowsTheVersionResourceFromTheMenuAndTheSystemMenu) {
  std::vector<std::wstring> lines;
  std::wstring systemItem;
  const auto readAbout = [&](int close) {
    return [&, close](HWND active) {
      if (WindowText(active) != L"BKM_MapEditerのﾊﾞｰｼﾞｮﾝ情報") return false;
      lines.push_back(WindowText(GetDlgItem(active, IDC_ABOUT_LINE1)));
      lines.push_back(WindowText(GetDlgItem(active, IDC_ABOUT_LINE2)));
      return Command(active, close);
    };
  };
  RunEditor({OnMain([&] {
               wchar_t text[128] = L"";
               GetMenuStringW(GetSystemMenu(Main(), FALSE), IDM_ABOUT_ITEM, text, 128, MF_BYCOMMAND);
               systemItem = text;
               return Command(Main(), ID_APP_ABOUT);
             }),
             readAbout(IDOK), OnMain([&] { return Post(Main(), WM_SYSCOMMAND, IDM_ABOUT_ITEM); }),
             readAbout(IDCANCEL), Close()});
  EXPECT_EQ(systemItem, L"BKM_MapEditer のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i : {0u, 2u}) EXPECT_EQ(lines[i], L"BKM Map Editer Version 1.21B");
  for (size_t i : {1u, 3u}) EXPECT_EQ(lines[i], L"Copyright (C) 2026 Brakmor");
}

TEST_F(EditorDialogs, TheMiniMapShowsTheWholeMapWithoutTeamAreasAtTheDialogsRightEdge) {
  // A white box (a missing picture) for an obstacle at the right, and one for
  // a team area at the left, which only the view shows.
  ASSERT_EQ(SaveMapFile("wide.mpd", MapOf(1000, 500, {ObjectOver(ObjectKind::kObstacle, {700, 100, 900, 400}, 1, 0, 99),
                                                      ObjectOver(ObjectKind::kTeamArea, {100, 100, 300, 400}, 1, 0, 99)})),
            1);
  RECT placed{}, dialogRect{}, placedAgain{}, dialogRectAgain{};
  bool hiddenByClose = false;
  Rgb top{}, obstacle{}, teamArea{}, viewTeamArea{}, viewFloor{};
  RunEditor({OnMain([&] {
               // Room on the screen at the dialog's right for the mini map.
               SetWindowPos(Main(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
               return Command(Main(), ID_VIEW_MINI_MAP);
             }),
             OnMain([&] {
               HWND mini = dialog->MiniMap();
               if (mini == nullptr || !IsWindowVisible(mini)) return false;
               GetWindowRect(mini, &placed);
               GetWindowRect(Main(), &dialogRect);
               RECT client;
               GetClientRect(mini, &client);
               const MapImageFit fit = FitMapImage(client.right, client.bottom, 1000, 500);
               const auto at = [&](int32_t x, int32_t y) {
                 return Point{fit.rect.left + int32_t(x * fit.scale), fit.rect.top + int32_t(y * fit.scale)};
               };
               const Canvas picture = Capture(mini);
               const Canvas view = Capture(GetDlgItem(Main(), IDC_MAP_VIEW));
               const Point o = at(800, 250), t = at(200, 250);
               // Until the new windows are on the display, they read back black.
               if (picture.At(o.x, o.y) == bkm::testing::kBlack || view.At(50, 50) == bkm::testing::kBlack) return false;
               top = picture.At(client.right / 2, 0);
               obstacle = picture.At(o.x, o.y);
               teamArea = picture.At(t.x, t.y);
               viewTeamArea = view.At(200, 250);
               viewFloor = view.At(50, 50);
               return Post(mini, WM_CLOSE);
             }),
             OnMain([&] {
               hiddenByClose = !IsWindowVisible(dialog->MiniMap());
               return Command(Main(), ID_VIEW_MINI_MAP);
             }),
             OnMain([&] {
               if (!IsWindowVisible(dialog->MiniMap())) return false;
               GetWindowRect(dialog->MiniMap(), &placedAgain);
               GetWindowRect(Main(), &dialogRectAgain);
               return true;
             }),
             Close()},
            L"wide.mpd");
  EXPECT_EQ(placed.left, dialogRect.right);
  EXPECT_EQ(placed.top, dialogRect.top);
  EXPECT_EQ(top, bkm::testing::kBlack) << "the wide map is centred between black bands";
  EXPECT_TRUE(Near(obstacle, bkm::testing::kWhite)) << obstacle;
  EXPECT_TRUE(Near(teamArea, kFloor)) << teamArea << ": team areas are not shown";
  EXPECT_EQ(viewTeamArea, bkm::testing::kWhite) << "the view shows team areas";
  EXPECT_EQ(viewFloor, kFloor);
  EXPECT_TRUE(hiddenByClose);
  EXPECT_EQ(placedAgain.left, dialogRectAgain.right);
  EXPECT_EQ(placedAgain.top, dialogRectAgain.top);
  DeleteFileA("wide.mpd");
}

TEST_F(EditorDialogs, AnEditConfirmedInTheDialogChangesTheObjectAndBecomesTheTemplate) {
  ASSERT_EQ(SaveMapFile("one.mpd", MapOf(600, 600, {ObjectOver(ObjectKind::kObstacle, {40, 60, 140, 90}, 1, 0, 0x8004)})), 1);
  MapObject edited{}, added{};
  size_t count = 0;
  RunEditor({OnMain([&] { return Post(Main(), kMsgEditObject, 0); }),
             [&](HWND active) {
               if (WindowText(active) != L"オブジェクト編集") return false;
               SendDlgItemMessageW(active, IDC_OBJECT_KIND, CB_SETCURSEL, 1, 0);
               SetDlgItemTextW(active, IDC_OBJECT_HP, L"77");
               CheckDlgButton(active, IDC_OBJECT_FRONT, BST_CHECKED);
               return Command(active, IDOK);
             },
             OnMain([&] {
               if (Map().objects[0].hp != 77) return false;
               return Command(Main(), ID_OBJECT_ADD);
             }),
             OnMain([&] {
               count = Map().objects.size();
               if (count < 2) return false;
               edited = Map().objects[0];
               added = Map().objects[1];
               return true;
             }),
             Close()},
            L"one.mpd");
  EXPECT_EQ(int{edited.kind}, 1);
  EXPECT_EQ(int{edited.front}, 1);
  EXPECT_EQ(int{edited.picture}, 0x8004);
  EXPECT_EQ(std::memcmp(&added.kind, &edited.kind, 6), 0) << "kind, hit points, picture, flags and team";
  EXPECT_EQ(ObjectRect(added), (Rect{0, 0, 100, 30})) << "the template's size at the view's corner";
  DeleteFileA("one.mpd");
}

TEST_F(EditorDialogs, TheViewScrollsBeyondTheMapAndItsKeysComeBeforeTheDialogs) {
  ASSERT_EQ(SaveMapFile("keys.mpd", MapOf(1000, 800, {ObjectOver(ObjectKind::kObstacle, {40, 60, 140, 90}, 1, 0, 4)})), 1);
  const auto view = [this] { return GetDlgItem(Main(), IDC_MAP_VIEW); };
  const auto rect = [this] { return ObjectRect(Map().objects.at(0)); };
  struct Seen {
    int top, bottom, expectedBottom, afterWheel;
    Rect afterKey;
    size_t afterDelete, afterUndo;
  } seen{};
  RunEditor({OnMain([&] {
               // A press and release on the object selects it.
               SetFocus(view());
               return Post(view(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 70)) && Post(view(), WM_LBUTTONUP, 0, MAKELPARAM(50, 70)) &&
                      Post(view(), WM_KEYDOWN, VK_RIGHT, 1);
             }),
             OnMain([&] {
               seen.afterKey = rect();
               return Post(view(), WM_KEYDOWN, VK_DELETE, 1);
             }),
             OnMain([&] {
               seen.afterDelete = Map().objects.size();
               return Command(Main(), ID_EDIT_UNDO);
             }),
             OnMain([&] {
               seen.afterUndo = Map().objects.size();
               SendMessageW(view(), WM_VSCROLL, SB_BOTTOM, 0);
               seen.bottom = GetScrollPos(view(), SB_VERT);
               RECT client;
               GetClientRect(view(), &client);
               seen.expectedBottom = 800 + 150 - client.bottom + 1;
               SendMessageW(view(), WM_VSCROLL, SB_TOP, 0);
               seen.top = GetScrollPos(view(), SB_VERT);
               SendMessageW(view(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
               seen.afterWheel = GetScrollPos(view(), SB_VERT);
               return true;
             }),
             Close()},
            L"keys.mpd");
  EXPECT_EQ(seen.afterKey, (Rect{50, 60, 150, 90})) << "the arrow key moved the selection by 10";
  EXPECT_EQ(seen.afterDelete, 0u);
  EXPECT_EQ(seen.afterUndo, 1u);
  EXPECT_EQ(seen.bottom, seen.expectedBottom) << "150 pixels below the map";
  EXPECT_EQ(seen.top, -150);
  EXPECT_EQ(seen.afterWheel, -70) << "two notches of 40 pixels";
  DeleteFileA("keys.mpd");
}

bool Grey(HWND dialog, int id) {
  HMENU menu = GetMenu(dialog);
  SendMessageW(dialog, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

TEST_F(EditorDialogs, ZoomGridMenusMiniMapAndSaveAsAsAMapMakerUsesThem) {
  ASSERT_EQ(SaveMapFile("shipped.mpd", MapOf(1000, 800, {ObjectOver(ObjectKind::kObstacle, {40, 60, 140, 90}, 1, 0, 4),
                                                           ObjectOver(ObjectKind::kObstacle, {400, 300, 450, 350}, 1, 0, 4)})),
            1);
  const std::vector<uint8_t> shipped = [] {
    std::vector<uint8_t> bytes;
    ReadWholeFile("shipped.mpd", bytes);
    return bytes;
  }();
  const auto view = [this] { return GetDlgItem(Main(), IDC_MAP_VIEW); };
  const auto rect = [this](size_t i) { return ObjectRect(Map().objects.at(i)); };
  struct Seen {
    bool pasteGrey, undoGrey, redoGrey, alignGrey, pasteAfterCopy, alignAfterSelectAll;
    Point heldBefore, heldAfter;
    int32_t zoom, bottom, expectedBottom;
    std::wstring status;
    Rect snapped, afterHeldKey, afterUndo, unsnapped;
    Point centred;
    Rgb frameEdge, insideFrame;
  } seen{};
  RunEditor({OnMain([&] {
               seen.pasteGrey = Grey(Main(), ID_OBJECT_PASTE);
               seen.redoGrey = Grey(Main(), ID_EDIT_REDO);
               seen.alignGrey = Grey(Main(), ID_OBJECT_ALIGN_LEFT);
               // Opening the map is the one step to undo.
               return Command(Main(), ID_EDIT_UNDO);
             }),
             OnMain([&] {
               if (!Map().objects.empty()) return false;
               seen.undoGrey = Grey(Main(), ID_EDIT_UNDO);
               return Command(Main(), ID_EDIT_REDO);
             }),
             OnMain([&] {
               return Map().objects.size() == 2 && Command(Main(), ID_EDIT_SELECT_ALL) && Command(Main(), ID_OBJECT_COPY);
             }),
             OnMain([&] {
               seen.pasteAfterCopy = !Grey(Main(), ID_OBJECT_PASTE);
               seen.alignAfterSelectAll = !Grey(Main(), ID_OBJECT_ALIGN_LEFT);
               // Ctrl and one notch of the wheel away from the user, over
               // view point (100, 120): 150 %, the map point there kept.
               seen.heldBefore = ViewToMap({100, 120}, dialog->View().Scroll());
               POINT screen{100, 120};
               ClientToScreen(view(), &screen);
               SendMessageW(view(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
               seen.zoom = dialog->View().Zoom();
               seen.heldAfter = ViewToMap({100, 120}, dialog->View().Scroll());
               seen.status = WindowText(GetDlgItem(Main(), IDC_STATUS));
               // The scroll range in map pixels: the page is what the view
               // shows of the map at 150 %.
               SendMessageW(view(), WM_VSCROLL, SB_BOTTOM, 0);
               RECT client;
               GetClientRect(view(), &client);
               seen.bottom = dialog->View().Scroll().y;
               seen.expectedBottom = 800 + 150 - client.bottom * 100 / 150 + 1;
               SendMessageW(view(), WM_VSCROLL, SB_TOP, 0);
               return Command(Main(), ID_VIEW_GRID);
             }),
             OnMain([&] {
               // The first object grabbed at map point (50, 70) and dragged
               // to about (113, 172): on the grid of 50, its corner at (100, 150).
               const auto at = [&](int32_t mx, int32_t my) {
                 const Rect r = MapRectToView({mx, my, mx, my}, dialog->View().Scroll());
                 return MAKELPARAM(r.left, r.top);
               };
               Post(view(), WM_LBUTTONDOWN, MK_LBUTTON, at(50, 70));
               Post(view(), WM_MOUSEMOVE, MK_LBUTTON, at(80, 120));
               Post(view(), WM_MOUSEMOVE, MK_LBUTTON, at(113, 172));
               return Post(view(), WM_LBUTTONUP, 0, at(113, 172));
             }),
             OnMain([&] {
               seen.snapped = rect(0);
               // A held arrow key: a press and its repeats.
               SetFocus(view());
               for (int i = 0; i < 3; ++i) Post(view(), WM_KEYDOWN, VK_RIGHT, i == 0 ? 1 : 1 | (1 << 30));
               return true;
             }),
             OnMain([&] {
               seen.afterHeldKey = rect(0);
               return Command(Main(), ID_EDIT_UNDO);
             }),
             OnMain([&] {
               seen.afterUndo = rect(0);
               // Shift held during a drag lets go of the grid: moved by (13, 11) exactly.
               const auto at = [&](int32_t mx, int32_t my) {
                 const Rect r = MapRectToView({mx, my, mx, my}, dialog->View().Scroll());
                 return MAKELPARAM(r.left, r.top);
               };
               Post(view(), WM_LBUTTONDOWN, MK_LBUTTON, at(150, 160));
               Post(view(), WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(163, 171));
               return Post(view(), WM_LBUTTONUP, MK_SHIFT, at(163, 171));
             }),
             OnMain([&] {
               seen.unsnapped = rect(0);
               return Command(Main(), ID_EDIT_UNDO) && Command(Main(), ID_VIEW_MINI_MAP);
             }),
             OnMain([&] {
               // A click at the middle of the mini map's picture of the map.
               HWND mini = dialog->MiniMap();
               RECT client;
               GetClientRect(mini, &client);
               SendMessageW(mini, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right / 2, client.bottom / 2));
               RECT viewClient;
               GetClientRect(view(), &viewClient);
               seen.centred = ViewToMap({viewClient.right / 2, viewClient.bottom / 2}, dialog->View().Scroll());
               return true;
             }),
             OnMain([&] {
               // The mini map frames what the view shows, in white.
               HWND mini = dialog->MiniMap();
               RECT client;
               GetClientRect(mini, &client);
               const Rect frame = MapAreaToMiniMap(dialog->View().VisibleArea(),
                                                   FitMapImage(client.right, client.bottom, 1000, 800).rect, 1000, 800);
               const Canvas picture = Capture(mini);
               const int32_t middle = (frame.top + frame.bottom) / 2;
               // Until the window is on the display, it reads back black.
               if (picture.At(frame.left + 3, middle) == bkm::testing::kBlack) return false;
               seen.frameEdge = picture.At(frame.left, middle);
               seen.insideFrame = picture.At(frame.left + 3, middle);
               return Command(Main(), ID_FILE_SAVE_AS);
             }),
             [&](HWND active) {
               // The save dialog, for a name of its own.
               if (active == Main() || GetDlgItem(active, 1148) == nullptr) return false;
               SetDlgItemTextW(active, 1148, L"my copy.mpd");
               return Command(active, IDOK);
             },
             [&](HWND active) {
               // Should the dialog ask whether to make the new file: yes.
               if (active != Main()) return Command(active, IDYES) && false;
               return dialog->FilePath().ends_with(L"my copy.mpd");
             },
             Close()},
            L"shipped.mpd");
  EXPECT_TRUE(seen.pasteGrey) << "paste with an empty clipboard";
  EXPECT_TRUE(seen.undoGrey) << "undo with no history";
  EXPECT_TRUE(seen.redoGrey) << "redo with nothing undone";
  EXPECT_TRUE(seen.alignGrey) << "align with fewer than two objects";
  EXPECT_TRUE(seen.pasteAfterCopy);
  EXPECT_TRUE(seen.alignAfterSelectAll);
  EXPECT_EQ(seen.zoom, 150);
  EXPECT_EQ(seen.heldAfter, seen.heldBefore) << "zoomed around the pointer";
  EXPECT_EQ(seen.bottom, seen.expectedBottom) << "150 map pixels below the map at 150 %";
  EXPECT_NE(seen.status.find(L"150%"), std::wstring::npos) << "status: " << seen.status.size();
  EXPECT_NE(seen.status.find(L"選択 2: (40, 60) 410×290"), std::wstring::npos);
  EXPECT_EQ(seen.snapped, (Rect{100, 150, 200, 180}));
  EXPECT_EQ(seen.afterHeldKey, (Rect{130, 150, 230, 180})) << "three steps of 10 pixels";
  EXPECT_EQ(seen.afterUndo, seen.snapped) << "the held key undone in one step";
  EXPECT_EQ(seen.unsnapped, (Rect{113, 161, 213, 191})) << "Shift lets go of the grid";
  // The mini map's middle, within the rounding of its scale and the view's.
  EXPECT_NEAR(seen.centred.x, 500, 4) << "the view centred where the mini map was clicked";
  EXPECT_NEAR(seen.centred.y, 400, 4);
  EXPECT_EQ(seen.frameEdge, bkm::testing::kWhite) << "the view's area framed on the mini map";
  EXPECT_TRUE(Near(seen.insideFrame, kFloor)) << seen.insideFrame;
  std::vector<uint8_t> kept, copy;
  ASSERT_TRUE(ReadWholeFile("shipped.mpd", kept));
  EXPECT_EQ(kept, shipped) << "save as leaves the opened map as it was";
  ASSERT_TRUE(ReadWholeFile("my copy.mpd", copy));
  MapData saved;
  ASSERT_TRUE(ParseMapFile(copy, saved));
  EXPECT_EQ(ObjectRect(saved.objects.at(0)), seen.snapped);
  const EditorSettings settings = LoadEditorSettings();
  ASSERT_EQ(settings.recentFiles.size(), 2u);
  EXPECT_TRUE(settings.recentFiles[0].ends_with("my copy.mpd"));
  EXPECT_TRUE(settings.recentFiles[1].ends_with("shipped.mpd"));
  EXPECT_TRUE(settings.grid.on) << "the grid stays on for the next run";
  DeleteFileA("shipped.mpd");
  DeleteFileA("my copy.mpd");
}

TEST_F(EditorDialogs, TheGridsSpacingIsFiveToFiveHundredAndKeptForTheNextRun) {
  const auto gridDialog = [this](HWND active) { return active != Main() && GetDlgItem(active, IDC_GRID_SIZE) != nullptr; };
  std::wstring shown;
  RunEditor({OnMain([&] { return Command(Main(), ID_VIEW_GRID_SIZE); }),
             [&](HWND active) {
               if (!gridDialog(active)) return false;
               shown = WindowText(GetDlgItem(active, IDC_GRID_SIZE));
               SetDlgItemTextW(active, IDC_GRID_SIZE, L"4");
               return Command(active, IDOK);
             },
             ExpectMessage(L"5 から 500 までの整数を入力してください。", appName),
             [&](HWND active) {
               if (!gridDialog(active)) return false;
               SetDlgItemTextW(active, IDC_GRID_SIZE, L"25");
               return Command(active, IDOK);
             },
             OnMain([&] { return dialog->View().GetGrid().size == 25 && Command(Main(), ID_VIEW_GRID); }),
             OnMain([&] { return dialog->View().GetGrid().on; }),
             Close()});
  EXPECT_EQ(shown, L"50") << "the default spacing";
  const EditorSettings kept = LoadEditorSettings();
  EXPECT_EQ(kept.grid.size, 25);
  EXPECT_TRUE(kept.grid.on);
}

// --- the object edit dialog alone -----------------------------------------

class ObjectEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    bkm::testing::Bitmap green(4, 2, [](int32_t, int32_t) { return kFloor; });
    pictures.push_back(bkm::testing::TakePicture(green));
  }
  // Runs the dialog on `object` with the steps; true when it ended with OK.
  bool Run(const MapObject& object, std::vector<Step> steps, ObjectFields* fields = nullptr) {
    ObjectEditDialog dialog(GetModuleHandleW(nullptr), pictures, object);
    DialogScript script;
    script.steps = std::move(steps);
    const bool ok = RunScripted(script, [&] { return dialog.RunModal(nullptr) == IDOK; });
    if (fields != nullptr) *fields = dialog.Fields();
    return ok;
  }
  static Step OnEdit(std::function<bool(HWND)> step) {
    return [step](HWND active) { return WindowText(active) == L"オブジェクト編集" && step(active); };
  }
  static Step ExpectMessage(const std::wstring& text) {
    return [text](HWND active) {
      if (WindowText(active) == L"オブジェクト編集") return false;
      EXPECT_EQ(MessageText(active), text);
      return Command(active, IDOK);
    };
  }
  // The preview rectangle's centre, in the dialog's client coordinates.
  static POINT PreviewCentre(HWND d) {
    RECT r;
    GetWindowRect(GetDlgItem(d, IDC_OBJECT_PREVIEW), &r);
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  PictureList pictures;
  const MapObject tiled12 = ObjectOver(ObjectKind::kDestructible, {0, 0, 10, 10}, 30, 0, 0x8000 | 12, 1);
};

TEST_F(ObjectEdit, FieldsStartFromTheObjectAndOkStoresThem) {
  std::vector<std::wstring> kinds;
  struct Seen {
    LRESULT kind;
    std::wstring hp, picture;
    bool tile, front;
  } seen{};
  ObjectFields fields{};
  EXPECT_TRUE(Run(tiled12,
                  {OnEdit([&](HWND d) {
                     for (int i = 0; i < SendDlgItemMessageW(d, IDC_OBJECT_KIND, CB_GETCOUNT, 0, 0); ++i) {
                       wchar_t text[64] = L"";
                       SendDlgItemMessageW(d, IDC_OBJECT_KIND, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                       kinds.push_back(text);
                     }
                     seen = {SendDlgItemMessageW(d, IDC_OBJECT_KIND, CB_GETCURSEL, 0, 0),
                             WindowText(GetDlgItem(d, IDC_OBJECT_HP)), WindowText(GetDlgItem(d, IDC_OBJECT_PICTURE)),
                             IsDlgButtonChecked(d, IDC_OBJECT_TILE) == BST_CHECKED,
                             IsDlgButtonChecked(d, IDC_OBJECT_FRONT) == BST_CHECKED};
                     CheckDlgButton(d, IDC_OBJECT_TILE, BST_UNCHECKED);
                     return Command(d, IDOK);
                   })},
                  &fields));
  EXPECT_EQ(kinds, (std::vector<std::wstring>{L"障害物", L"障害物(破壊可)", L"窪み", L"地形", L"背景", L"チームエリア",
                                              L"チーム拠点"}));
  EXPECT_EQ(seen.kind, 1);
  EXPECT_EQ(seen.hp, L"30");
  EXPECT_EQ(seen.picture, L"12");
  EXPECT_TRUE(seen.tile);
  EXPECT_TRUE(seen.front);
  EXPECT_EQ(fields.picture, 12) << "unchecked: bit 15 cleared";
  EXPECT_EQ(fields.kind, 1);
  EXPECT_EQ(fields.hp, 30);
  EXPECT_EQ(fields.front, 1);
}

TEST_F(ObjectEdit, HitPointsAndPictureNumbersOutOfRangeCannotBeConfirmed) {
  // The picture field is checked as it is typed as well, so its bad value
  // shows the message once when typed and once on OK.
  struct Case {
    int field;
    const wchar_t* bad;
    const wchar_t* message;
    int messages;
    const wchar_t* good;
    uint8_t hp;
    uint16_t picture;
  } cases[] = {
      {IDC_OBJECT_HP, L"0", L"1 から 255 までの整数を入力してください。", 1, L"1", 1, 0x8000 | 12},
      {IDC_OBJECT_HP, L"256", L"1 から 255 までの整数を入力してください。", 1, L"255", 255, 0x8000 | 12},
      {IDC_OBJECT_PICTURE, L"32768", L"0 から 32767 までの整数を入力してください。", 2, L"32767", 30, 0xFFFF},
  };
  for (const Case& c : cases) {
    bool stayedOpen = false, focused = false;
    ObjectFields fields{};
    std::vector<Step> steps{OnEdit([&](HWND d) {
      SetDlgItemTextW(d, c.field, c.bad);
      return Command(d, IDOK);
    })};
    for (int i = 0; i < c.messages; ++i) steps.push_back(ExpectMessage(c.message));
    steps.push_back(OnEdit([&](HWND d) {
      stayedOpen = true;
      focused = GetFocus() == GetDlgItem(d, c.field);
      SetDlgItemTextW(d, c.field, c.good);
      return Command(d, IDOK);
    }));
    EXPECT_TRUE(Run(tiled12, steps, &fields)) << c.bad;
    EXPECT_TRUE(stayedOpen && focused) << c.bad;
    EXPECT_EQ(fields.hp, c.hp) << c.good;
    EXPECT_EQ(fields.picture, c.picture) << c.good;
  }
}

TEST_F(ObjectEdit, CancelAfterChangingEverythingLeavesTheObject) {
  ObjectFields fields{};
  EXPECT_FALSE(Run(tiled12,
                   {OnEdit([&](HWND d) {
                      SendDlgItemMessageW(d, IDC_OBJECT_KIND, CB_SETCURSEL, 4, 0);
                      SetDlgItemTextW(d, IDC_OBJECT_HP, L"9");
                      CheckDlgButton(d, IDC_OBJECT_FRONT, BST_UNCHECKED);
                      return Command(d, IDCANCEL);
                    })},
                   &fields));
  EXPECT_EQ(fields.kind, 1);
  EXPECT_EQ(fields.hp, 30);
  EXPECT_EQ(fields.picture, 0x8000 | 12);
  EXPECT_EQ(fields.front, 1);
}

TEST_F(ObjectEdit, AKindTheListDoesNotHoldIsKeptUnlessAnotherIsChosen) {
  MapObject unknown = tiled12;
  unknown.kind = 9;
  ObjectFields fields{};
  LRESULT shown = 0;
  EXPECT_TRUE(Run(unknown,
                  {OnEdit([&](HWND d) {
                     shown = SendDlgItemMessageW(d, IDC_OBJECT_KIND, CB_GETCURSEL, 0, 0);
                     return Command(d, IDOK);
                   })},
                  &fields));
  EXPECT_EQ(shown, CB_ERR);
  EXPECT_EQ(fields.kind, 9);
}

TEST_F(ObjectEdit, ThePreviewFollowsThePictureNumberAsItIsTyped) {
  MapObject first = tiled12;
  first.picture = 0x8000;  // picture 0, tiled, which is loaded
  Rgb withPicture{}, beyondList{}, face{};
  std::wstring message;
  EXPECT_FALSE(Run(first, {OnEdit([&](HWND d) {
                             const POINT c = PreviewCentre(d);
                             const Canvas first = Capture(d);
                             // Until the new window is on the display, it reads back black.
                             if (first.At(2, 2) == bkm::testing::kBlack) return false;
                             withPicture = first.At(c.x, c.y);
                             SetDlgItemTextW(d, IDC_OBJECT_PICTURE, L"5");
                             return true;
                           }),
                           OnEdit([&](HWND d) {
                             const POINT c = PreviewCentre(d);
                             const Canvas after = Capture(d);
                             beyondList = after.At(c.x, c.y);
                             face = after.At(2, 2);
                             // Out of range while typing: the message comes at once.
                             SetDlgItemTextW(d, IDC_OBJECT_PICTURE, L"40000");
                             return true;
                           }),
                           [&](HWND active) {
                             if (WindowText(active) == L"オブジェクト編集") return false;
                             message = MessageText(active);
                             return Command(active, IDOK);
                           },
                           OnEdit([&](HWND d) { return Command(d, IDCANCEL); })}));
  EXPECT_EQ(withPicture, kFloor);
  EXPECT_EQ(beyondList, face) << "a picture beyond the list leaves the erased background";
  EXPECT_EQ(message, L"0 から 32767 までの整数を入力してください。");
}

}  // namespace
}  // namespace bkm::editor
