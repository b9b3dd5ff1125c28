#include "editor/win32/main_dialog.h"

#include <commdlg.h>

#include <cstring>
#include <utility>
#include <vector>

#include "common/win32/current_directory.h"
#include "common/win32/wide_text.h"
#include "editor/resources/resource.h"
#include "editor/win32/about_dialog.h"
#include "editor/win32/editor_messages.h"
#include "editor/win32/grid_dialog.h"
#include "editor/win32/object_edit_dialog.h"
#include "editor/win32/settings_file.h"

namespace bkm::editor {

namespace {

constexpr const wchar_t* kTitle = L"Map Editer - Brakmor -";
constexpr const char* kCommandLineLoadFailed = "指定されたファイルの読み込みに失敗しました。";
constexpr const char* kOpenFailed = "選択したファイルの読み込みに失敗しました。";
constexpr const char* kDropFailed = "指定されたファイルの読み込みに失敗しました。";
constexpr const char* kSaveFailed = "ファイルへの保存に失敗しました。";
// The open and save dialogs' filter: "Map Data Files(%s)|%s|All Files(%s)|%s||"
// with *.mpd and *.*.
constexpr wchar_t kFileFilter[] = L"Map Data Files(*.mpd)\0*.mpd\0All Files(*.*)\0*.*\0";
constexpr size_t kDroppedPathCharacters = 260;
constexpr size_t kChosenPathCharacters = 1024;

// The object commands of the menus, by command id.
struct ObjectCommandId {
  int id;
  ObjectCommand command;
};
constexpr ObjectCommandId kObjectCommands[] = {
    {ID_OBJECT_ADD, ObjectCommand::kAdd},
    {ID_OBJECT_DELETE, ObjectCommand::kDelete},
    {ID_OBJECT_COPY, ObjectCommand::kCopy},
    {ID_OBJECT_PASTE, ObjectCommand::kPaste},
    {ID_OBJECT_PASTE_HERE, ObjectCommand::kPasteAtClick},
    {ID_OBJECT_TO_FRONT, ObjectCommand::kToFront},
    {ID_OBJECT_TO_BACK, ObjectCommand::kToBack},
    {ID_OBJECT_ALIGN_LEFT, ObjectCommand::kAlignLeft},
    {ID_OBJECT_ALIGN_RIGHT, ObjectCommand::kAlignRight},
    {ID_OBJECT_ALIGN_TOP, ObjectCommand::kAlignTop},
    {ID_OBJECT_ALIGN_BOTTOM, ObjectCommand::kAlignBottom},
    {ID_OBJECT_SPACE_HORIZONTAL, ObjectCommand::kSpaceHorizontally},
    {ID_OBJECT_SPACE_VERTICAL, ObjectCommand::kSpaceVertically},
    {ID_OBJECT_SAME_WIDTH, ObjectCommand::kSameWidth},
    {ID_OBJECT_SAME_HEIGHT, ObjectCommand::kSameHeight},
    {ID_OBJECT_SAME_SIZE, ObjectCommand::kSameSize},
    {ID_OBJECT_PICTURE_SIZE, ObjectCommand::kPictureSize},
};

// The zoom levels of the zoom menu, by command id.
struct ZoomCommandId {
  int id;
  int32_t zoom;
};
constexpr ZoomCommandId kZoomCommands[] = {
    {ID_VIEW_ZOOM_25, 25}, {ID_VIEW_ZOOM_50, 50}, {ID_VIEW_ZOOM_100, 100}, {ID_VIEW_ZOOM_200, 200}, {ID_VIEW_ZOOM_400, 400},
};

// A menu item's text shows an ampersand only when it is doubled.
std::wstring MenuText(size_t number, const std::wstring& path) {
  std::wstring text = L"&" + std::to_wstring(number) + L" ";
  for (wchar_t c : path) {
    if (c == L'&') text += L'&';
    text += c;
  }
  return text;
}

OPENFILENAMEW FileDialog(HWND owner, std::vector<wchar_t>& file) {
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFileFilter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = L".\\";
  ofn.lpstrDefExt = L"mpd";
  return ofn;
}

// Runs the system's open or save dialog, which may change the current
// directory as the user browses: maps named relative to it keep their place.
bool ChooseFile(BOOL(WINAPI* show)(LPOPENFILENAMEW), OPENFILENAMEW& ofn) {
  const KeptCurrentDirectory kept;
  return show(&ofn) != 0;
}

std::vector<wchar_t> PathBuffer(const std::wstring& initial) {
  std::vector<wchar_t> file(kChosenPathCharacters, L'\0');
  if (initial.size() < file.size()) std::copy(initial.begin(), initial.end(), file.begin());
  return file;
}

}  // namespace

MapEditorDialog::MapEditorDialog(HINSTANCE instance, std::wstring mapPath)
    : Dialog(instance, IDD_MAIN), mapPathArgument_(std::move(mapPath)) {
  miniMapSource_ = {&editor_.Map(), &pictures_};
}

MapEditorDialog::~MapEditorDialog() {
  // The view's window goes with the dialog's; the view must not outlive it.
  if (Window() != nullptr) DestroyWindow(Window());
  view_.reset();
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

bool MapEditorDialog::PreTranslate(MSG& msg) {
  if (Window() == nullptr) return false;
  if (view_ && view_->PreTranslate(msg)) return true;
  // A disabled item takes no accelerator: its state must be that of now.
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) UpdateMenuStates(GetMenu(Window()));
  // Before the fields see them: Ctrl+C and Ctrl+V copy and paste objects
  // even while a field has the focus.
  if (accelerators_ != nullptr && TranslateAcceleratorW(Window(), accelerators_, &msg)) return true;
  return IsDialogMessageW(Window(), &msg) != 0;
}

void MapEditorDialog::OnInit() {
  HMENU system = GetSystemMenu(Window(), FALSE);
  wchar_t aboutItem[128] = L"";
  if (system != nullptr && LoadStringW(Instance(), IDS_ABOUT_ITEM, aboutItem, 128) > 0) {
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, IDM_ABOUT_ITEM, aboutItem);
  }
  SendMessageW(Window(), WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconW(Instance(), MAKEINTRESOURCEW(IDI_EDITOR))));
  smallIcon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_EDITOR), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

  LoadObjectPictures(&pictures_);
  settings_ = LoadEditorSettings();
  CreateView();
  view_->SetGrid(settings_.grid);
  ShowRecentMaps();
  accelerators_ = LoadAcceleratorsW(Instance(), MAKEINTRESOURCEW(IDA_MAIN));
  SendDlgItemMessageW(Window(), IDC_NAME, EM_LIMITTEXT, kMapNameMaxBytes, 0);
  SyncFields(false);
  OpenCommandLineMap();
}

void MapEditorDialog::CreateView() {
  // Below the view's label by the label's height and 5 pixels, as wide as
  // the client area leaves with the label's margin on both sides, down to
  // the status line.
  const auto rectOf = [this](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(Window(), id), &r);
    MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT label = rectOf(IDC_VIEW_LABEL), status = rectOf(IDC_STATUS);
  const LONG top = label.bottom + 5;
  RECT client;
  GetClientRect(Window(), &client);
  const RECT rect{label.left, top, client.right - label.left, status.top - 3};
  view_ = std::make_unique<MapView>(editor_, pictures_);
  view_->Create(Instance(), Window(), rect, IDC_MAP_VIEW);
  view_->SetStatusLine(GetDlgItem(Window(), IDC_STATUS));
  miniMapSource_.viewArea = view_->VisibleArea();
}

void MapEditorDialog::OpenCommandLineMap() {
  if (mapPathArgument_.empty()) {
    UpdateTitle();
    return;
  }
  if (!LoadMap(mapPathArgument_)) {
    ShowMessage(Window(), kCommandLineLoadFailed, mapPathArgument_.c_str(), MB_OK);
    UpdateTitle();
  }
}

void MapEditorDialog::Exchange(DataExchange& exchange) {
  HeadFields f = fields_;
  const bool reading = exchange.Reading();
  if (reading || written_.width) exchange.Integer(IDC_WIDTH, f.width, kMapSizeRange);
  if (reading || written_.height) exchange.Integer(IDC_HEIGHT, f.height, kMapSizeRange);
  if (reading || written_.name) exchange.Text(IDC_NAME, f.name, kMapNameMaxBytes);
  if (exchange.Reading() && exchange.Ok()) fields_ = std::move(f);
}

bool MapEditorDialog::SyncFields(bool fromControls) {
  if (!UpdateData(fromControls)) return false;
  if (!fromControls) return true;
  char name[kMapNameBytes] = {};
  std::memcpy(name, fields_.name.data(), std::min(fields_.name.size(), kMapNameBytes - 1));
  editor_.SetHead(name, fields_.width, fields_.height, readingNewDocument_ ? HeadStep::kJoinsReplacement : HeadStep::kOwn);
  view_->Refresh();
  RebuildMiniMap();
  return true;
}

void MapEditorDialog::UpdateTitle() {
  const std::wstring file = FilePath();
  const std::wstring title = file.empty() ? kTitle : std::wstring(kTitle) + L" [" + file + L"]";
  SetWindowTextW(Window(), title.c_str());
  SetDlgItemTextW(Window(), IDC_COUNT, std::to_wstring(editor_.Map().objects.size()).c_str());
}

bool MapEditorDialog::OnCommand(int id, int code) {
  for (const ObjectCommandId& entry : kObjectCommands) {
    if (entry.id == id) {
      view_->Run(entry.command);
      return true;
    }
  }
  switch (id) {
    case IDC_WIDTH:
    case IDC_HEIGHT:
      if (code == EN_KILLFOCUS) FollowFocusLoss(id);
      return true;
    case ID_FILE_NEW: NewMap(); return true;
    case ID_FILE_OPEN: OpenMap(); return true;
    case ID_FILE_SAVE: SaveMap(false); return true;
    case ID_FILE_SAVE_AS: SaveMap(true); return true;
    case ID_FILE_RECENT_FIRST:
    case ID_FILE_RECENT_FIRST + 1:
    case ID_FILE_RECENT_FIRST + 2:
    case ID_FILE_RECENT_FIRST + 3: OpenRecentMap(static_cast<size_t>(id - ID_FILE_RECENT_FIRST)); return true;
    case ID_EDIT_CUT: view_->Cut(); return true;
    case ID_OBJECT_DUPLICATE: view_->Duplicate(); return true;
    case ID_EDIT_SELECT_ALL: view_->SelectAll(); return true;
    case ID_EDIT_UNDO:
      if (view_->Undo()) AfterHistoryStep();
      return true;
    case ID_EDIT_REDO:
      if (view_->Redo()) AfterHistoryStep();
      return true;
    case ID_APP_EXIT: End(0); return true;
    case ID_VIEW_MINI_MAP: ToggleMiniMap(); return true;
    case ID_VIEW_HIDE_SELECTION: ToggleSelectionMarks(); return true;
    case ID_APP_ABOUT: ShowAboutBox(Instance(), Window()); return true;
    default: return OnViewCommand(id);
  }
}

bool MapEditorDialog::OnViewCommand(int id) {
  for (const ZoomCommandId& entry : kZoomCommands) {
    if (entry.id == id) {
      view_->ZoomTo(entry.zoom);
      return true;
    }
  }
  switch (id) {
    case ID_VIEW_ZOOM_IN: view_->ZoomBy(1); return true;
    case ID_VIEW_ZOOM_OUT: view_->ZoomBy(-1); return true;
    case ID_VIEW_GRID:
      settings_.grid.on = !settings_.grid.on;
      view_->SetGrid(settings_.grid);
      SaveSettings();
      return true;
    case ID_VIEW_GRID_SIZE: ChooseGridSize(); return true;
    default: return false;
  }
}

void MapEditorDialog::ChooseGridSize() {
  GridSizeDialog dialog(Instance(), settings_.grid.size);
  if (dialog.RunModal(Window()) != IDOK) return;
  settings_.grid.size = dialog.Size();
  view_->SetGrid(settings_.grid);
  SaveSettings();
}

void MapEditorDialog::UpdateMenuStates(HMENU menu) {
  if (menu == nullptr) return;
  const auto enable = [menu](int id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  const auto check = [menu](int id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  for (const ObjectCommandId& entry : kObjectCommands) enable(entry.id, editor_.CanRun(entry.command));
  const bool selected = !editor_.Document().selection.empty();
  enable(ID_EDIT_UNDO, editor_.CanUndo());
  enable(ID_EDIT_REDO, editor_.CanRedo());
  enable(ID_EDIT_CUT, selected);
  enable(ID_OBJECT_DUPLICATE, selected);
  enable(ID_EDIT_SELECT_ALL, !editor_.Map().objects.empty());
  enable(ID_VIEW_ZOOM_IN, view_->Zoom() < kMaxZoom);
  enable(ID_VIEW_ZOOM_OUT, view_->Zoom() > kMinZoom);
  for (const ZoomCommandId& entry : kZoomCommands) check(entry.id, view_->Zoom() == entry.zoom);
  check(ID_VIEW_GRID, settings_.grid.on);
}

void MapEditorDialog::ShowRecentMaps() {
  HMENU menu = GetMenu(Window());
  HMENU file = menu != nullptr ? GetSubMenu(menu, 0) : nullptr;
  if (file == nullptr) return;
  for (int k = 0; k < static_cast<int>(EditorSettings::kRecentFiles); ++k) {
    DeleteMenu(file, ID_FILE_RECENT_FIRST + k, MF_BYCOMMAND);
  }
  // The list stands between the two separators above the exit item.
  int exit = GetMenuItemCount(file) - 1;
  while (exit > 0 && GetMenuItemID(file, exit) != ID_APP_EXIT) --exit;
  const UINT at = static_cast<UINT>(exit > 0 ? exit - 1 : 0);
  if (settings_.recentFiles.empty()) {
    InsertMenuW(file, at, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_RECENT_FIRST, L"最近使ったファイル");
    return;
  }
  for (size_t k = 0; k < settings_.recentFiles.size(); ++k) {
    const std::wstring text = MenuText(k + 1, WideFromUtf8(settings_.recentFiles[k]));
    InsertMenuW(file, at + static_cast<UINT>(k), MF_BYPOSITION | MF_STRING, ID_FILE_RECENT_FIRST + k, text.c_str());
  }
}

void MapEditorDialog::RememberRecent(const std::wstring& path) {
  // The full path: the list opens the map from wherever the editor starts.
  std::vector<wchar_t> full(kChosenPathCharacters, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  AddRecentFile(settings_, Utf8FromWide(length > 0 && length < full.size() ? std::wstring(full.data(), length) : path));
  ShowRecentMaps();
  SaveSettings();
}

void MapEditorDialog::SaveSettings() {
  // The settings are a convenience: a folder the editor may not write to
  // keeps them for this run only.
  SaveEditorSettings(settings_);
}

void MapEditorDialog::OpenRecentMap(size_t index) {
  if (index >= settings_.recentFiles.size()) return;
  const std::string path = settings_.recentFiles[index];
  if (LoadMap(WideFromUtf8(path))) return;
  RemoveRecentFile(settings_, path);
  ShowRecentMaps();
  SaveSettings();
  ShowMessage(Window(), kOpenFailed, ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool MapEditorDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  result = 0;
  switch (message) {
    case kMsgEditObject:
      EditObject(static_cast<size_t>(wParam));
      return true;
    case kMsgObjectsChanged:
      UpdateTitle();
      RebuildMiniMap();
      return true;
    case kMsgViewMoved:
      miniMapSource_.viewArea = view_->VisibleArea();
      if (miniMap_ != nullptr) InvalidateRect(miniMap_, nullptr, FALSE);
      return true;
    case kMsgShowMapPoint:
      view_->CentreOn({static_cast<int32_t>(static_cast<uint32_t>(wParam)), static_cast<int32_t>(lParam)});
      return true;
    case WM_INITMENUPOPUP:
      UpdateMenuStates(reinterpret_cast<HMENU>(wParam));
      return true;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return true;
    case WM_SYSCOMMAND:
      // The About item and the ids after it, 16 to 31; the rest as usual.
      if ((wParam & 0xFFF0) != IDM_ABOUT_ITEM) return false;
      ShowAboutBox(Instance(), Window());
      return true;
    case WM_CLOSE:
      End(0);
      return true;
    case WM_DESTROY:
      PostQuitMessage(0);
      return false;
    default:
      return false;
  }
}

bool MapEditorDialog::LoadMap(const std::wstring& path) {
  MapData loaded;
  if (path.empty() || LoadMapFile(std::filesystem::path(path), loaded) == 0) return false;
  editor_.ReplaceMap(std::move(loaded), path);
  FollowNewDocument();
  RememberRecent(path);
  return true;
}

void MapEditorDialog::NewMap() {
  editor_.NewMap();
  FollowNewDocument();
}

void MapEditorDialog::FollowNewDocument() {
  const MapData& map = editor_.Map();
  fields_ = {map.width, map.height, map.Name()};
  SyncFields(false);
  readingNewDocument_ = true;
  SyncFields(true);
  readingNewDocument_ = false;
  UpdateTitle();
}

void MapEditorDialog::OpenMap() {
  std::vector<wchar_t> file = PathBuffer(FilePath());
  OPENFILENAMEW ofn = FileDialog(Window(), file);
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!ChooseFile(GetOpenFileNameW, ofn)) return;
  if (!LoadMap(file.data())) ShowMessage(Window(), kOpenFailed, ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void MapEditorDialog::SaveMap(bool choose) {
  if (!SyncFields(true)) return;
  std::wstring path = FilePath();
  if (path.empty() || choose) {
    std::vector<wchar_t> file = PathBuffer(choose ? path : L"");
    OPENFILENAMEW ofn = FileDialog(Window(), file);
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT;
    if (!ChooseFile(GetSaveFileNameW, ofn)) return;
    path = file.data();
  }
  if (SaveMapFile(std::filesystem::path(path), editor_.Map()) == 0) {
    ShowMessage(Window(), kSaveFailed, ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  editor_.SavedAs(path);
  UpdateTitle();
  RememberRecent(path);
}

void MapEditorDialog::OnDropFiles(HDROP drop) {
  wchar_t path[kDroppedPathCharacters + 1] = L"";
  const UINT length = DragQueryFileW(drop, 0, path, kDroppedPathCharacters + 1);
  DragFinish(drop);
  if (length == 0 || !LoadMap(path)) {
    ShowMessage(Window(), kDropFailed, ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

void MapEditorDialog::AfterHistoryStep() {
  const MapData& map = editor_.Map();
  HeadFields now{map.width, map.height, map.Name()};
  written_ = {now.width != fields_.width, now.height != fields_.height, now.name != fields_.name};
  fields_ = std::move(now);
  SyncFields(false);
  written_ = {};
  view_->Refresh();
  UpdateTitle();
}

void MapEditorDialog::ToggleMiniMap() {
  if (miniMap_ == nullptr) {
    miniMap_ = CreateMiniMap(Instance(), Window(), &miniMapSource_);
    if (miniMap_ == nullptr) return;
    RebuildMiniMap();
  }
  if (IsWindowVisible(miniMap_)) {
    ShowWindow(miniMap_, SW_HIDE);
    return;
  }
  RECT dialog;
  GetWindowRect(Window(), &dialog);
  SetWindowPos(miniMap_, nullptr, dialog.right, dialog.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetFocus(Window());
}

void MapEditorDialog::RebuildMiniMap() {
  if (miniMap_ != nullptr) SendMessageW(miniMap_, kMsgRebuildMiniMap, 0, 0);
}

void MapEditorDialog::ToggleSelectionMarks() {
  const bool wereShown = view_->ToggleSelectionMarks();
  CheckMenuItem(GetMenu(Window()), ID_VIEW_HIDE_SELECTION, MF_BYCOMMAND | (wereShown ? MF_CHECKED : MF_UNCHECKED));
}

void MapEditorDialog::EditObject(size_t index) {
  if (index >= editor_.Map().objects.size()) return;
  // Nothing else may change the map while the dialog is open; should
  // anything have, the confirmed fields no longer belong to that object.
  const uint64_t revision = editor_.Revision();
  ObjectEditDialog dialog(Instance(), pictures_, editor_.Map().objects[index]);
  if (dialog.RunModal(Window()) != IDOK || editor_.Revision() != revision) return;
  editor_.EditObject(index, dialog.Fields());
  view_->Redraw();
  RebuildMiniMap();
}

}  // namespace bkm::editor
