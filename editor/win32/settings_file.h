// The editor's settings file, "BKMME.ini" beside the program: read at start,
// and replaced whole after every change (written as every file of ours is, a
// new file that then takes the name), so that a failure leaves the old one.
#pragma once

#include <string>

#include "editor/editor_settings.h"

namespace bkm::editor {

std::wstring EditorSettingsPath();
// The defaults when the file is missing or unreadable.
EditorSettings LoadEditorSettings();
bool SaveEditorSettings(const EditorSettings& settings);

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace bkm::editor
