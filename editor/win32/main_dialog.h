// The editor's main dialog: the map's name and size fields, the object
// count, the map view, the file commands (new, open, save, the command line
// and dropped files, save as, the recent maps), the window title, the status
// line, and the routing of every command of its menu, its accelerators and
// the view's popup menu, whose items are greyed while they can do nothing.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/win32/pictures.h"
#include "editor/editor_settings.h"
#include "editor/map_editor.h"
#include "editor/win32/dialog.h"
#include "editor/win32/map_view.h"
#include "editor/win32/mini_map.h"

namespace bkm::editor {

class MapEditorDialog : public Dialog {
 public:
  // `mapPath` is the map file named on the command line, or empty.
  MapEditorDialog(HINSTANCE instance, std::wstring mapPath);
  ~MapEditorDialog() override;

  // The accelerators and the view's keys for a message of the program's
  // loop, then the dialog's own keyboard handling: true when taken.
  bool PreTranslate(MSG& msg);

  const MapEditor& Editor() const { return editor_; }
  std::wstring FilePath() const { return editor_.File().wstring(); }
  HWND MiniMap() const { return miniMap_; }
  const MapView& View() const { return *view_; }
  const EditorSettings& Settings() const { return settings_; }

 protected:
  void OnInit() override;
  void Exchange(DataExchange& exchange) override;
  bool OnCommand(int id, int code) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  // Enter and Escape change nothing: the dialog ends only by the exit
  // command or by being closed.
  void OnOk() override {}
  void OnCancel() override {}
  // Leaving the width or the height reads the fields into the map.
  void OnFocusLeft() override { SyncFields(true); }

 private:
  // The values of the name and size fields, which reach the map with each
  // successful exchange from the controls.
  struct HeadFields {
    int32_t width = 500;
    int32_t height = 500;
    std::string name;
  };
  // Which fields an exchange to the controls writes.
  struct HeadFieldSet {
    bool width = true;
    bool height = true;
    bool name = true;
  };

  // To the controls, or from them into the map (with the view's scroll
  // ranges and the mini map following); false when a field was invalid.
  bool SyncFields(bool fromControls);
  void UpdateTitle();
  void CreateView();
  void OpenCommandLineMap();

  void NewMap();
  void OpenMap();
  // Asks for a file when `choose` or when the map has none yet.
  void SaveMap(bool choose);
  void OpenRecentMap(size_t index);
  // The path first in the recent maps, in the menu and in the settings file.
  void RememberRecent(const std::wstring& path);
  void ShowRecentMaps();
  void SaveSettings();
  // Greys what can do nothing now, and checks the zoom and the grid.
  void UpdateMenuStates(HMENU menu);
  bool OnViewCommand(int id);
  void ChooseGridSize();
  void OnDropFiles(HDROP drop);
  // Loads the file and makes it the document; false (and nothing changed)
  // when it is not a map.
  bool LoadMap(const std::wstring& path);
  // The fields and the title follow a map just made or loaded.
  void FollowNewDocument();
  // The fields that the undone or redone step changed follow the map; what
  // the user is typing in the others stays.
  void AfterHistoryStep();

  void ToggleMiniMap();
  void RebuildMiniMap();
  void ToggleSelectionMarks();
  void EditObject(size_t index);

  std::wstring mapPathArgument_;
  MapEditor editor_;
  HeadFields fields_;
  HeadFieldSet written_;
  // The fields' reading belongs to the map just made or loaded.
  bool readingNewDocument_ = false;
  PictureList pictures_;
  std::unique_ptr<MapView> view_;
  MiniMapSource miniMapSource_{};
  HWND miniMap_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HICON smallIcon_ = nullptr;
  EditorSettings settings_;
};

}  // namespace bkm::editor
