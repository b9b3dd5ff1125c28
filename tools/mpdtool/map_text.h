// The readable text form of a map file, for review and version control: JSON
// with the head fields and one object per line.
//
//   {
//     "name": "beta",
//     "width": 1500,
//     "height": 1500,
//     "objects": [
//       {"kind": "obstacle", "hp": 1, "picture": 4, "tile": true, "front": false, "team": 0, "rect": [0, 0, 1500, 32]},
//       ...
//     ]
//   }
//
// "kind" is one of the names below or a number 0 to 255; "rect" is left, top,
// right and bottom (right and bottom exclusive). "name" is UTF-8 text; the file
// holds it in Shift-JIS, at most 10 bytes. When the 11 name bytes of a file do
// not come back from that text exactly (bytes after the terminator, or bytes
// that are not Shift-JIS), "name_bytes" holds all 11 in hex and wins over
// "name", so that every map file converts to text and back byte for byte.
// Sources may carry // comments; in hand-written sources "hp" (1), "tile",
// "front" (false) and "team" (0) may be left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/map_file.h"

namespace bkm::maptools {

// "obstacle", "destructible", "hollow", "terrain", "background", "team area",
// "team base"; none for codes above 6.
std::optional<std::string> KindName(uint8_t kind);
std::optional<uint8_t> KindFromName(std::string_view name);

std::string MapToText(const MapData& map);
// Replaces `out` only on success; otherwise `error` says what is wrong and
// where ("object 12: \"hp\" is 300, must be 0 to 255").
bool MapFromText(std::string_view text, MapData& out, std::string& error);

// Shift-JIS (code page 932) to UTF-8 and back; nullopt when the bytes do not
// convert.
std::optional<std::string> ShiftJisToUtf8(std::string_view sjis);
std::optional<std::string> Utf8ToShiftJis(std::string_view utf8);

}  // namespace bkm::maptools
