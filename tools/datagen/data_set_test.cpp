#include "tools/datagen/data_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>

#include "common/bytes.h"
#include "common/file_bytes.h"
#include "common/map_file.h"
#include "common/picture_rules.h"
#include "game/sound/wav_file.h"
#include "tools/datagen/object_pictures.h"
#include "tools/mpdtool/map_check.h"
#include "tools/mpdtool/map_text.h"

namespace bkm::datagen {
namespace {

namespace fs = std::filesystem;

// The tests read the data set as the build wrote it (the target bkm_data, one
// run of bkm-datagen), the way the game reads it; making it costs seconds under
// the sanitizers, and CTest runs every test in a process of its own. Only
// TwoRunsGiveTheSameBytes makes it again, and compares.
class DataSetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(BKM_GENERATED_DATA);
    files_ = new std::vector<DataFile>;
    ASSERT_TRUE(fs::exists(*root_ / ".generated")) << *root_ << " holds no data set: build the target bkm_data";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(*root_)) {
      if (!e.is_regular_file() || e.path().filename() == ".generated") continue;
      DataFile f;
      f.path = e.path().lexically_relative(*root_).generic_string();
      ASSERT_TRUE(ReadWholeFile(e.path().string().c_str(), f.bytes)) << e.path();
      files_->push_back(std::move(f));
    }
  }
  static void TearDownTestSuite() {
    delete root_;
    delete files_;
  }

  // Reads a file by the game's relative name ("PIC\3.bmp").
  static bool Read(const std::string& windows_path, std::vector<uint8_t>& bytes) {
    std::string path = windows_path;
    for (char& c : path)
      if (c == '\\') c = '/';
    return ReadWholeFile((*root_ / path).string().c_str(), bytes);
  }

  // A picture "loads" when its file reads as an uncompressed 24-bit BMP.
  static bool LoadBmp(const std::string& path, BmpInfo& info) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Read(path, bytes)) return false;
    EXPECT_TRUE(ReadBmpInfo(bytes, info, &error)) << path << ": " << error;
    EXPECT_EQ(info.bits_per_pixel, 24) << path;
    EXPECT_TRUE(info.bottom_up) << path;
    return true;
  }

  struct Pixels {
    BmpInfo info;
    std::vector<uint8_t> bytes;
    // Red, green and blue of (x, y), y from the top, as the rows are stored
    // bottom-up.
    std::array<int, 3> At(int x, int y) const {
      const size_t stride = (info.width * 3 + 3) & ~3u;
      const uint8_t* p = &bytes[info.pixel_offset + (info.height - 1 - y) * stride + x * 3];
      return {p[2], p[1], p[0]};
    }
  };
  static Pixels Load(const std::string& path) {
    Pixels p;
    EXPECT_TRUE(Read(path, p.bytes) && ReadBmpInfo(p.bytes, p.info)) << path;
    return p;
  }

  // The picture is black wherever the mask is white, and the mask holds only
  // black and white: the transparency convention of the drawing code.
  static void ExpectPictureAndMask(PictureKind kind, int n) {
    std::vector<uint8_t> picture, mask;
    BmpInfo p, m;
    ASSERT_TRUE(Read(PicturePath(kind, n), picture) && ReadBmpInfo(picture, p));
    ASSERT_TRUE(Read(MaskPath(kind, n), mask) && ReadBmpInfo(mask, m)) << MaskPath(kind, n);
    ASSERT_EQ(m.width, p.width) << MaskPath(kind, n);
    ASSERT_EQ(m.height, p.height) << MaskPath(kind, n);
    ASSERT_EQ(m.bits_per_pixel, 24);
    const size_t stride = (p.width * 3 + 3) & ~3u;
    int opaque = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* mp = &mask[m.pixel_offset + y * stride + x * 3];
        const uint8_t* pp = &picture[p.pixel_offset + y * stride + x * 3];
        const bool white = mp[0] == 255 && mp[1] == 255 && mp[2] == 255;
        const bool black = mp[0] == 0 && mp[1] == 0 && mp[2] == 0;
        ASSERT_TRUE(white || black) << MaskPath(kind, n) << " at " << x << "," << y;
        if (white) {
          ASSERT_TRUE(pp[0] == 0 && pp[1] == 0 && pp[2] == 0) << PicturePath(kind, n) << " at " << x << "," << y;
        }
        opaque += black;
      }
    }
    EXPECT_GT(opaque, 0) << PicturePath(kind, n) << " is wholly transparent";
  }

  static std::vector<DataFile>* files_;
  static fs::path* root_;
};

std::vector<DataFile>* DataSetTest::files_ = nullptr;
fs::path* DataSetTest::root_ = nullptr;

// The build's run, in a process of its own, is the first; this is the second.
// A file that differs, or one only one run makes, fails the test. (Stale data
// fails it too: the test binary's build brings the data up to date.)
TEST_F(DataSetTest, TwoRunsGiveTheSameBytes) {
  std::vector<DataFile> again;
  std::string error;
  ASSERT_TRUE(GenerateDataSet({BKM_MAP_SOURCES}, again, error)) << error;
  std::map<std::string, const std::vector<uint8_t>*> built;
  for (const DataFile& f : *files_) built[f.path] = &f.bytes;
  for (const DataFile& f : again) {
    const auto it = built.find(f.path);
    if (it == built.end()) {
      ADD_FAILURE() << f.path << " is not in the build's data set";
      continue;
    }
    EXPECT_TRUE(*it->second == f.bytes) << f.path;
    built.erase(it);
  }
  for (const auto& [path, bytes] : built) ADD_FAILURE() << path << " is only in the build's data set";
}

// In a scratch folder, never in the build's data set, which other tests read
// at the same time.
TEST_F(DataSetTest, RewritingRemovesFilesOfEarlierRuns) {
  const fs::path scratch = fs::temp_directory_path() / ("bkm-datagen-test-" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  std::string error;
  ASSERT_TRUE(WriteDataSet(scratch.string(), *files_, error)) << error;
  const fs::path stale = scratch / "PIC" / "99.bmp", kept = scratch / "notes.txt";
  ASSERT_TRUE(WriteWholeFile(stale.string().c_str(), {1}));
  ASSERT_TRUE(WriteWholeFile(kept.string().c_str(), {1}));
  ASSERT_TRUE(WriteDataSet(scratch.string(), *files_, error)) << error;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(scratch / "PIC" / "0.bmp"));
  fs::remove_all(scratch);
}

TEST_F(DataSetTest, ObjectPicturesAreOneUnbrokenRunWithMasksOfTheirSize) {
  BmpInfo info;
  const int count = CountPictureRun([&](int n) { return LoadBmp(ObjectPicturePath(n), info); });
  EXPECT_EQ(count, kObjectPictureCount);
  // No file lies beyond the run, where the loader would never look.
  EXPECT_FALSE(fs::exists(*root_ / "PIC" / (std::to_string(count + 1) + ".bmp")));
  for (int n = 0; n < count; ++n) ExpectPictureAndMask(PictureKind::kObject, n);

  const std::map<int, std::pair<int, int>> sizes = {
      {kFloor, {128, 128}}, {kSurroundings, {64, 64}}, {kShell, {5, 5}}, {kSniperShell, {10, 10}}, {kTeamBase, {64, 64}}};
  for (auto [n, size] : sizes) {
    ASSERT_TRUE(LoadBmp(ObjectPicturePath(n), info));
    EXPECT_EQ(std::pair(info.width, info.height), size) << n;
  }
}

// Across the seam where a tile of a natural texture meets its next copy,
// colours change no more than between neighbouring columns (rows) inside the
// tile. (Bricks, slabs, paving and sandbags have their joints there on purpose.)
TEST_F(DataSetTest, TexturesRepeatWithoutASeam) {
  for (int n : {kFloor, kSurroundings, kSand, kGrass, kShallowWater}) {
    Pixels p = Load(ObjectPicturePath(n));
    const int w = p.info.width, h = p.info.height;
    auto step = [&](int x0, int y0, int x1, int y1) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(p.At(x0, y0)[c] - p.At(x1, y1)[c]);
      return d;
    };
    double seam_x = 0, seam_y = 0, inside_x = 0, inside_y = 0;
    for (int y = 0; y < h; ++y) {
      seam_x += step(w - 1, y, 0, y);
      for (int x = 0; x + 1 < w; ++x) inside_x += step(x, y, x + 1, y) / double(w - 1);
    }
    for (int x = 0; x < w; ++x) {
      seam_y += step(x, h - 1, x, 0);
      for (int y = 0; y + 1 < h; ++y) inside_y += step(x, y, x, y + 1) / double(h - 1);
    }
    EXPECT_LT(seam_x, 2.0 * inside_x + w) << "picture " << n << " shows a seam between columns";
    EXPECT_LT(seam_y, 2.0 * inside_y + h) << "picture " << n << " shows a seam between rows";
  }
}

// Hue in degrees and chroma (max - min) of a colour; no hue for a grey.
std::pair<double, int> HueAndChroma(const std::array<int, 3>& c) {
  const int r = c[0], g = c[1], b = c[2];
  const int high = std::max({r, g, b}), chroma = high - std::min({r, g, b});
  if (chroma == 0) return {-1, 0};
  double h = high == r ? std::fmod((g - b) / double(chroma) + 6, 6.0) : high == g ? (b - r) / double(chroma) + 2
                                                                                  : (r - g) / double(chroma) + 4;
  return {60 * h, chroma};
}

// Outside the vision cone the game ANDs every colour byte with 0xAA. There
// the floor, the roads, the grass and the water must look the same, a third
// darker: the mean hue shift of their pixels is small (weighted by chroma, as
// a grey has no hue to keep, and counting a colour that turns grey as turned
// half round) and their brightness drops by about a third.
TEST_F(DataSetTest, GroundTexturesDarkenInShadeWithoutTurningTheirHue) {
  for (int n : {kFloor, kSurroundings, kSand, kPaving, kGrass, kShallowWater}) {
    Pixels p = Load(ObjectPicturePath(n));
    double weighted = 0, weights = 0, lit = 0, shaded = 0;
    for (int y = 0; y < p.info.height; ++y) {
      for (int x = 0; x < p.info.width; ++x) {
        const std::array<int, 3> c = p.At(x, y), d = {c[0] & 0xAA, c[1] & 0xAA, c[2] & 0xAA};
        lit += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        shaded += 0.299 * d[0] + 0.587 * d[1] + 0.114 * d[2];
        const auto [hue, chroma] = HueAndChroma(c);
        if (chroma == 0) continue;
        const double after = HueAndChroma(d).first;
        const double turn = after < 0 ? 180 : std::min(std::fabs(hue - after), 360 - std::fabs(hue - after));
        weighted += chroma * turn;
        weights += chroma;
      }
    }
    const double shift = weights > 0 ? weighted / weights : 0;
    EXPECT_LT(shift, 5.0) << "picture " << n << " turns its hue in the shade by " << shift << " degrees";
    EXPECT_GT(shaded / lit, 0.6) << "picture " << n;
    EXPECT_LT(shaded / lit, 0.75) << "picture " << n;
  }
}

// The team colour is AND-ed over a tank: a good part of it must be light, or
// a team's colour hardly shows.
TEST_F(DataSetTest, TanksAreLightEnoughToTakeTheTeamColour) {
  const int types = CountTankTypes([](PictureKind kind, int n) {
    std::vector<uint8_t> bytes;
    return Read(PicturePath(kind, n), bytes);
  });
  ASSERT_GT(types, 0);
  for (int n = 0; n < types; ++n) {
    for (PictureKind kind : {PictureKind::kTankBody, PictureKind::kTankBarrel}) {
      Pixels p = Load(PicturePath(kind, n)), m = Load(MaskPath(kind, n));
      int opaque = 0, light = 0;
      for (int y = 0; y < p.info.height; ++y)
        for (int x = 0; x < p.info.width; ++x) {
          if (m.At(x, y)[0] != 0) continue;
          ++opaque;
          const auto c = p.At(x, y);
          light += std::min({c[0], c[1], c[2]}) >= 176;
        }
      EXPECT_GT(light, opaque / 3) << PicturePath(kind, n);
    }
  }
}

TEST_F(DataSetTest, TankTypesPairBodiesWithBarrels) {
  BmpInfo info;
  const int types = CountTankTypes([&](PictureKind kind, int n) { return LoadBmp(PicturePath(kind, n), info); });
  EXPECT_GE(types, 4);
  for (int n = 0; n < types; ++n) {
    ExpectPictureAndMask(PictureKind::kTankBody, n);
    ExpectPictureAndMask(PictureKind::kTankBarrel, n);
  }
}

TEST_F(DataSetTest, EveryEffectLoadsAsShortUnclippedMonoPcm) {
  for (int n = 0; n < kSoundEffectCount; ++n) {
    std::vector<uint8_t> bytes;
    WavSound sound;
    ASSERT_TRUE(Read(SoundEffectPath(n), bytes)) << n;
    ASSERT_TRUE(ParseWavFile(bytes, sound)) << n;
    EXPECT_EQ(sound.format.format_tag, 1) << n;
    EXPECT_EQ(sound.format.channels, 1) << n;
    EXPECT_EQ(sound.format.samples_per_second, 11025u) << n;
    EXPECT_EQ(sound.format.bits_per_sample, 16) << n;
    const double seconds = sound.data.size() / 2 / 11025.0;
    EXPECT_GT(seconds, 0.1) << n;
    EXPECT_LT(seconds, 2.5) << n;
    ByteReader r(sound.data);
    int peak = 0;
    for (uint16_t v; r.U16(v);) peak = std::max(peak, std::abs(static_cast<int16_t>(v)));
    EXPECT_GT(peak, 3000) << n << " is nearly silent";
    // Starting and ending near silence: no click when the mixer starts or
    // stops the effect.
    const auto sample = [&](size_t i) { return std::abs(static_cast<int16_t>(sound.data[2 * i] | sound.data[2 * i + 1] << 8)); };
    EXPECT_LT(sample(0), 100) << n;
    EXPECT_LT(sample(sound.data.size() / 2 - 1), 100) << n;
    EXPECT_LT(peak, 32767) << n << " clips";
  }
  EXPECT_FALSE(fs::exists(*root_ / "SE" / "22.wav"));
}

TEST_F(DataSetTest, MapsLoadPassTheChecksAndRoundTripThroughText) {
  int maps = 0;
  for (const DataFile& f : *files_) {
    if (fs::path(f.path).extension() != ".mpd") continue;
    ++maps;
    MapData map;
    ASSERT_EQ(LoadMapFile((*root_ / f.path).string().c_str(), map), 1) << f.path;
    std::vector<maptools::Finding> findings = maptools::CheckMap(map, {kObjectPictureCount});
    for (const maptools::Finding& finding : findings) ADD_FAILURE() << f.path << ": " << finding.text;

    // Byte for byte through the text form, and the text is the source as kept.
    const std::string text = maptools::MapToText(map);
    MapData back;
    std::string error;
    ASSERT_TRUE(maptools::MapFromText(text, back, error)) << error;
    EXPECT_TRUE(SerializeMapFile(back) == f.bytes) << f.path;
    std::vector<uint8_t> source;
    ASSERT_TRUE(ReadWholeFile((fs::path(BKM_MAP_SOURCES) / fs::path(f.path).replace_extension(".json")).string().c_str(), source));
    EXPECT_EQ(text, std::string(source.begin(), source.end())) << f.path << " differs from the form mpdtool writes";
  }
  EXPECT_GE(maps, 3);

  MapData beta;
  ASSERT_EQ(LoadMapFile((*root_ / "beta.mpd").string().c_str(), beta), 1);
  EXPECT_EQ(beta.Name(), "beta");
  EXPECT_EQ(beta.width, 1500);
}

TEST_F(DataSetTest, TitleAndIcons) {
  BmpInfo info;
  ASSERT_TRUE(LoadBmp("resources\\title.bmp", info));
  EXPECT_EQ(info.width, 480);
  EXPECT_EQ(info.height, 360);
  for (const char* icon : {"resources\\bkm.ico", "resources\\bkmme.ico"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Read(icon, bytes)) << icon;
    ByteReader r(bytes);
    uint16_t reserved = 1, type = 0, count = 0;
    r.U16(reserved);
    r.U16(type);
    r.U16(count);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(type, 1) << icon;
    EXPECT_EQ(count, 3) << icon;
  }
}

}  // namespace
}  // namespace bkm::datagen
