#include "tools/mpdtool/map_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace bkm::maptools {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKindNames[] = {"obstacle", "destructible", "hollow", "terrain", "background", "team area", "team base"};

std::optional<std::string> Convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || src_left != 0) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

std::string Hex(const char* bytes, size_t n) {
  std::string s;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<uint8_t>(bytes[i]));
    s += two;
  }
  return s;
}

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FromHex(const std::string& hex, char* out, size_t n) {
  if (hex.size() != 2 * n) return false;
  for (size_t i = 0; i < n; ++i) {
    int high = Nibble(hex[2 * i]), low = Nibble(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<char>(high * 16 + low);
  }
  return true;
}

Json ObjectToJson(const MapObject& o) {
  Json j;
  if (auto name = KindName(o.kind))
    j["kind"] = *name;
  else
    j["kind"] = o.kind;
  j["hp"] = o.hp;
  j["picture"] = o.PictureNumber();
  j["tile"] = o.Tiled();
  if (o.front <= 1)
    j["front"] = o.front == 1;
  else
    j["front"] = o.front;
  j["team"] = o.team;
  // Copies: the record is packed, so its fields cannot be bound by reference.
  const int32_t left = o.left, top = o.top, right = o.right, bottom = o.bottom;
  j["rect"] = {left, top, right, bottom};
  return j;
}

// Reads one JSON value into an integer field, checking its range.
class FieldReader {
 public:
  FieldReader(const Json& j, std::string where, std::string& error) : j_(j), where_(std::move(where)), error_(error) {}

  bool Integer(const char* key, int64_t lo, int64_t hi, int64_t& out, std::optional<int64_t> fallback = std::nullopt) {
    if (!j_.contains(key)) {
      if (fallback) {
        out = *fallback;
        return true;
      }
      return Fail(std::string("\"") + key + "\" is missing");
    }
    return Value(j_.at(key), key, lo, hi, out);
  }

  bool Value(const Json& v, const std::string& what, int64_t lo, int64_t hi, int64_t& out) {
    if (!v.is_number_integer())
      return Fail("\"" + what + "\" must be a whole number");
    int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())
                    ? std::numeric_limits<int64_t>::max()
                    : v.get<int64_t>();
    if (n < lo || n > hi)
      return Fail("\"" + what + "\" is " + v.dump() + ", must be " + std::to_string(lo) + " to " + std::to_string(hi));
    out = n;
    return true;
  }

  bool Fail(const std::string& why) {
    error_ = where_.empty() ? why : where_ + ": " + why;
    return false;
  }

 private:
  const Json& j_;
  std::string where_;
  std::string& error_;
};

bool CheckKeys(const Json& j, std::initializer_list<const char*> allowed, FieldReader& r) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : allowed) known = known || it.key() == k;
    if (!known) return r.Fail("unknown field \"" + it.key() + "\"");
  }
  return true;
}

bool ObjectFromJson(const Json& j, size_t index, MapObject& o, std::string& error) {
  FieldReader r(j, "object " + std::to_string(index), error);
  if (!j.is_object()) return r.Fail("must be a JSON object");
  if (!CheckKeys(j, {"kind", "hp", "picture", "tile", "front", "team", "rect"}, r)) return false;
  int64_t kind = 0, hp = 0, picture = 0, front = 0, team = 0;
  if (!j.contains("kind")) return r.Fail("\"kind\" is missing");
  const Json& k = j.at("kind");
  if (k.is_string()) {
    auto code = KindFromName(k.get<std::string>());
    if (!code) return r.Fail("unknown kind " + k.dump());
    kind = *code;
  } else if (!r.Value(k, "kind", 0, 255, kind)) {
    return false;
  }
  if (!r.Integer("hp", 0, 255, hp, 1) || !r.Integer("picture", 0, kPictureNumberMask, picture) ||
      !r.Integer("team", 0, 255, team, 0))
    return false;
  bool tile = false;
  if (j.contains("tile")) {
    if (!j.at("tile").is_boolean()) return r.Fail("\"tile\" must be true or false");
    tile = j.at("tile").get<bool>();
  }
  if (j.contains("front") && j.at("front").is_boolean()) {
    front = j.at("front").get<bool>() ? 1 : 0;
  } else if (!r.Integer("front", 0, 255, front, 0)) {
    return false;
  }
  if (!j.contains("rect")) return r.Fail("\"rect\" is missing");
  const Json& rect = j.at("rect");
  if (!rect.is_array() || rect.size() != 4) return r.Fail("\"rect\" must be [left, top, right, bottom]");
  int64_t edge[4];
  const char* names[] = {"rect left", "rect top", "rect right", "rect bottom"};
  for (int i = 0; i < 4; ++i)
    if (!r.Value(rect[i], names[i], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), edge[i]))
      return false;
  o.kind = static_cast<uint8_t>(kind);
  o.hp = static_cast<uint8_t>(hp);
  o.picture = static_cast<uint16_t>(picture | (tile ? kTileFlag : 0));
  o.front = static_cast<uint8_t>(front);
  o.team = static_cast<uint8_t>(team);
  o.left = static_cast<int32_t>(edge[0]);
  o.top = static_cast<int32_t>(edge[1]);
  o.right = static_cast<int32_t>(edge[2]);
  o.bottom = static_cast<int32_t>(edge[3]);
  return true;
}

bool NameFromJson(const Json& j, MapData& map, FieldReader& r) {
  if (j.contains("name_bytes")) {
    const Json& hex = j.at("name_bytes");
    if (!hex.is_string() || !FromHex(hex.get<std::string>(), map.name, kMapNameBytes))
      return r.Fail("\"name_bytes\" must be 22 hex digits");
    return true;
  }
  if (!j.contains("name") || !j.at("name").is_string()) return r.Fail("\"name\" is missing or not text");
  auto sjis = Utf8ToShiftJis(j.at("name").get<std::string>());
  if (!sjis) return r.Fail("\"name\" cannot be written in Shift-JIS");
  if (sjis->size() > kMapNameBytes - 1)
    return r.Fail("\"name\" is " + std::to_string(sjis->size()) + " bytes in Shift-JIS, at most 10 fit");
  if (sjis->find('\0') != std::string::npos) return r.Fail("\"name\" holds a zero character");
  std::memset(map.name, 0, sizeof map.name);
  std::memcpy(map.name, sjis->data(), sjis->size());
  return true;
}

}  // namespace

std::optional<std::string> KindName(uint8_t kind) {
  if (kind < std::size(kKindNames)) return kKindNames[kind];
  return std::nullopt;
}

std::optional<uint8_t> KindFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kKindNames); ++i)
    if (name == kKindNames[i]) return static_cast<uint8_t>(i);
  return std::nullopt;
}

std::optional<std::string> ShiftJisToUtf8(std::string_view sjis) { return Convert(sjis, "UTF-8", "CP932"); }
std::optional<std::string> Utf8ToShiftJis(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8"); }

std::string MapToText(const MapData& map) {
  Json head;
  const std::string shown = map.Name();
  auto utf8 = ShiftJisToUtf8(shown);
  if (utf8) head["name"] = *utf8;
  // The name must come back as the same 11 bytes: the text, then zeros.
  MapData back;
  back.SetName("");
  bool exact = utf8 && shown.size() < kMapNameBytes;
  if (exact) {
    std::memcpy(back.name, shown.data(), shown.size());
    exact = std::memcmp(back.name, map.name, kMapNameBytes) == 0;
  }
  if (!exact) head["name_bytes"] = Hex(map.name, kMapNameBytes);
  head["width"] = map.width;
  head["height"] = map.height;

  // One object per line keeps reviews and diffs readable.
  std::string text = head.dump(2);
  text.erase(text.size() - 2);  // "\n}"
  text += ",\n  \"objects\": [";
  for (size_t i = 0; i < map.objects.size(); ++i) {
    text += i == 0 ? "\n    " : ",\n    ";
    std::string line = ObjectToJson(map.objects[i]).dump();
    // Spaces after separators, as a person would write it.
    std::string spaced;
    bool in_string = false;
    for (char c : line) {
      spaced += c;
      if (c == '"') in_string = !in_string;
      if (!in_string && (c == ',' || c == ':')) spaced += ' ';
    }
    text += spaced;
  }
  text += map.objects.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

bool MapFromText(std::string_view text, MapData& out, std::string& error) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  FieldReader r(j, "", error);
  if (j.is_discarded()) return r.Fail("not valid JSON");
  if (!j.is_object()) return r.Fail("the map must be a JSON object");
  if (!CheckKeys(j, {"name", "name_bytes", "width", "height", "objects"}, r)) return false;
  MapData map;
  int64_t width = 0, height = 0;
  if (!NameFromJson(j, map, r)) return false;
  if (!r.Integer("width", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), width) ||
      !r.Integer("height", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), height))
    return false;
  map.width = static_cast<int32_t>(width);
  map.height = static_cast<int32_t>(height);
  if (!j.contains("objects") || !j.at("objects").is_array()) return r.Fail("\"objects\" must be a list");
  const Json& objects = j.at("objects");
  map.objects.resize(objects.size());
  for (size_t i = 0; i < objects.size(); ++i)
    if (!ObjectFromJson(objects[i], i, map.objects[i], error)) return false;
  out = std::move(map);
  return true;
}

}  // namespace bkm::maptools
