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
#include "editor/win32/object_edit_dialog.h"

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
  CreateView();
  accelerators_ = LoadAcceleratorsW(Instance(), MAKEINTRESOURCEW(IDA_MAIN));
  SendDlgItemMessageW(Window(), IDC_NAME, EM_LIMITTEXT, kMapNameMaxBytes, 0);
  SyncFields(false);
  OpenCommandLineMap();
}

void MapEditorDialog::CreateView() {
  // Below the view's label by the label's height and 5 pixels, as wide as
  // the client area leaves with the label's margin on both sides.
  RECT label;
  GetWindowRect(GetDlgItem(Window(), IDC_VIEW_LABEL), &label);
  MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&label), 2);
  const LONG top = label.bottom + 5;
  RECT client;
  GetClientRect(Window(), &client);
  const RECT rect{label.left, top, client.right - label.left, client.bottom - 10};
  view_ = std::make_unique<MapView>(editor_, pictures_);
  view_->Create(Instance(), Window(), rect, IDC_MAP_VIEW);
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
    case ID_FILE_SAVE: SaveMap(); return true;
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
    default: return false;
  }
}

bool MapEditorDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
  result = 0;
  switch (message) {
    case kMsgEditObject:
      EditObject(static_cast<size_t>(wParam));
      return true;
    case kMsgObjectsChanged:
      UpdateTitle();
      RebuildMiniMap();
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

void MapEditorDialog::SaveMap() {
  if (!SyncFields(true)) return;
  std::wstring path = FilePath();
  if (path.empty()) {
    std::vector<wchar_t> file = PathBuffer(L"");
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
