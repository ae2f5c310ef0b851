// Font option parsing, font file search, selection rules and text extents with the fonts-wine
// bitmap faces, and the placing of text in each direction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "font_files.h"
#include "font_layout.h"
#include "font_options.h"
#include "font_registry.h"
#include "pcf_header.h"
#include "platform/font_paths.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using fonts::FontRegistry;
using fonts::FontRequest;

namespace {

// The code page 437 characters the tests use; the rest as a replacement character.
char32_t test_cp437(uint8_t ch) {
  if (ch < 0x80) return ch;
  switch (ch) {
    case 0xF8:
      return 0x00B0;  // degree sign
    case 0xE6:
      return 0x00B5;  // micro sign
    case 0xC4:
      return 0x2500;  // box drawing
  }
  return 0xFFFD;
}
char32_t latin1(uint8_t ch) {
  return ch;
}

std::string wine_fonts() {
  return fonts::default_font_directory();
}

bool have_wine_fonts() {
  return fs::exists(fs::path(wine_fonts()) / "coure.fon");
}

struct TempDir {
  testsupport::ScratchDir scratch{"font_test"};
  const fs::path& path = scratch.path();
};

std::set<std::pair<int, int>> pixels(FontRegistry& reg, std::string_view text) {
  std::set<std::pair<int, int>> out;
  reg.draw(text, [&](int u, int v) { out.insert({u, v}); });
  return out;
}

}  // namespace

TEST(FontOptions, ReadsTheLibraryOptionTexts) {
  struct Case {
    const char* text;
    std::optional<std::string> face;
    std::optional<int> h, w;
    std::optional<bool> fixed;
    bool best;
    std::optional<int> number;
  };
  const Case cases[] = {
      {"b h10 t'courier'", "courier", 10, {}, {}, true, {}},
      {"'t'helv'h10", "helv", 10, {}, {}, false, {}},
      {" h8 w5 t'modern'", "modern", 8, 5, {}, false, {}},
      {"f h15 w12 b t'courier'", "courier", 15, 12, true, true, {}},
      {"T'Tms Rmn'H12PB", "Tms Rmn", 12, {}, false, true, {}},
      {"t 'helv' h 12", "helv", 12, {}, {}, false, {}},
      {"n3", {}, {}, {}, {}, false, 3},
      {"", {}, {}, {}, {}, false, {}},
      {"t''h", {}, {}, {}, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FontRequest r = fonts::parse_font_options(c.text);
    EXPECT_EQ(r.typeface, c.face);
    EXPECT_EQ(r.height, c.h);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.fixed, c.fixed);
    EXPECT_EQ(r.best_fit, c.best);
    EXPECT_EQ(r.number, c.number);
  }
  const FontRequest vr = fonts::parse_font_options("vR");
  EXPECT_EQ(vr.vector, false);  // the last of v and r counts
}

TEST(FontFiles, DosWildcardsIgnoreCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.FON", "coure.fon", true},
      {"*.FON", "coure.fonx", false},
      {"*.fon", "x.ttf", false},
      {"courb.FON", "COURB.fon", true},
      {"*.*", "README", true},
      {"c?ure.fon", "coure.fon", true},
      {"c?ure.fon", "cure.fon", false},
      {"*e*.fon", "coure.fon", true},
      {"*", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fonts::dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FontFiles, FindsRegularFilesSorted) {
  TempDir dir;
  for (const char* name : {"b.FON", "a.fon", "c.ttf"}) std::ofstream(dir.path / name) << "x";
  fs::create_directory(dir.path / "d.fon");
  const auto found = fonts::find_font_files(dir.path.string() + "/*.FON");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], dir.path.string() + "/a.fon");
  EXPECT_EQ(found[1], dir.path.string() + "/b.FON");
  EXPECT_TRUE(fonts::find_font_files("/no/such/dir/*.FON").empty());
}

TEST(FontRegistry, RegistrationCountsFacesAndRejectsWhatItCannotOpen) {
  TempDir dir;
  std::ofstream(dir.path / "broken.fon") << "MZ not really a font";
  FontRegistry reg(test_cp437);
  EXPECT_LT(reg.register_pattern(dir.path.string() + "/*.FON"), 0);
  EXPECT_LT(reg.register_pattern("/no/such/dir/*.FON"), 0);
  EXPECT_LT(reg.select("b h10"), 0);  // nothing registered

  if (!have_wine_fonts()) GTEST_SKIP() << "fonts-wine is not installed";
  const int n = reg.register_pattern(wine_fonts() + "*.FON");
  EXPECT_GT(n, 10);
  EXPECT_EQ(static_cast<size_t>(n), reg.size());
  EXPECT_EQ(reg.register_pattern(wine_fonts() + "*.fon"), n);  // same files: not loaded twice
  EXPECT_EQ(reg.size(), static_cast<size_t>(n));
  // Every size of a multi-size file is a font of its own.
  FontRegistry one(test_cp437);
  EXPECT_EQ(one.register_pattern(wine_fonts() + "SSERIFE.FON"), 3);
  reg.clear();
  EXPECT_EQ(reg.size(), 0u);
  EXPECT_FALSE(reg.has_selection());
}

class WineFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_wine_fonts()) GTEST_SKIP() << "fonts-wine is not installed";
    ASSERT_GT(reg.register_pattern(wine_fonts() + "*.FON"), 0);
  }
  FontRegistry reg{test_cp437};
};

struct Expected {
  const char* family;  // nullptr: the selection fails
  int height;
  bool fixed;
};

void expect_selection(FontRegistry& reg, const char* options, const Expected& want) {
  SCOPED_TRACE(options);
  const int index = reg.select(options);
  if (!want.family) {
    EXPECT_LT(index, 0);
    return;
  }
  ASSERT_GE(index, 0);
  const fonts::FaceInfo& f = reg.info(index);
  EXPECT_EQ(f.family, want.family);
  EXPECT_EQ(f.height, want.height);
  EXPECT_EQ(f.fixed, want.fixed);
  EXPECT_EQ(reg.selected_height(), want.height);
}

bool have_x11_bitmap_fonts() {
  for (const std::string& dir : fonts::stand_in_font_directories())
    if (!fs::exists(fs::path(dir) / "courR10.pcf.gz")) return false;
  return true;
}

TEST(X11BitmapFonts, AreInstalled) {
  EXPECT_TRUE(have_x11_bitmap_fonts()) << "xfonts-75dpi and xfonts-100dpi (scripts/setup)";
}

// The stand-ins are offered from their headers and opened only when selected: what the header
// tells must be what FreeType makes of the whole face, for every installed regular face.
TEST(X11BitmapFonts, HeadersTellWhatTheOpenedFacesDo) {
  ASSERT_TRUE(have_x11_bitmap_fonts());
  int compared = 0;
  for (const std::string& dir : fonts::stand_in_font_directories())
    for (const char* pattern : {"helvR*.pcf.gz", "timR*.pcf.gz", "courR*.pcf.gz", "helvB*.pcf.gz"})
      for (const std::string& path : fonts::find_font_files(dir + pattern)) {
        const auto header = fonts::read_pcf_header(path);
        ASSERT_TRUE(header) << path;
        FontRegistry reg(test_cp437);
        ASSERT_EQ(reg.register_pattern(path), 1) << path;
        const fonts::FaceInfo& f = reg.info(0);
        EXPECT_EQ(header->family, f.family) << path;
        EXPECT_EQ(header->height, f.height) << path;
        EXPECT_EQ(header->width, f.width) << path;
        EXPECT_EQ(header->fixed, f.fixed) << path;
        EXPECT_EQ(header->unicode, path.find("-ISO8859-") == std::string::npos ||
                                       path.find("-ISO8859-1.") != std::string::npos)
            << path;
        ++compared;
      }
  EXPECT_GT(compared, 100);
}

TEST(X11BitmapFonts, AHeaderThatIsNoPcfOrIsCutShortIsNotRead) {
  testsupport::ScratchDir dir("pcf_header");
  const std::string bytes =
      testsupport::read_file(fonts::stand_in_font_directories()[0] + "courR10.pcf.gz");
  ASSERT_FALSE(bytes.empty());
  const std::string cases[] = {"", "not a font at all", bytes.substr(0, 40)};
  for (const std::string& content : cases) {
    const std::string path = dir / "face.pcf.gz";
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_FALSE(fonts::read_pcf_header(path)) << content.size();
  }
  EXPECT_FALSE(fonts::read_pcf_header(dir / "absent.pcf.gz"));
}

// A stand-in whose header reads but whose face is cut short is found out when first selected:
// the selection takes the next nearest face instead, every time.
TEST(X11BitmapFonts, AFaceCutShortBehindAGoodHeaderIsPassedOver) {
  ASSERT_TRUE(have_x11_bitmap_fonts());
  testsupport::ScratchDir dir("pcf_cut");
  const std::string from = fonts::stand_in_font_directories()[0];
  const std::string cut = testsupport::read_file(from + "courR10.pcf.gz");
  std::ofstream(dir / "courR10.pcf.gz", std::ios::binary) << cut.substr(0, cut.size() / 8);
  std::ofstream(dir / "courR12.pcf.gz", std::ios::binary)
      << testsupport::read_file(from + "courR12.pcf.gz");
  ASSERT_TRUE(fonts::read_pcf_header(dir / "courR10.pcf.gz"));
  FontRegistry reg{test_cp437};
  reg.set_stand_in_directories({dir.path().string() + "/"});
  reg.register_pattern("/nonexistent/*.FON");
  for (int i = 0; i < 2; ++i) {
    const int index = reg.select("b h10 t'courier'");
    ASSERT_GE(index, 0);
    EXPECT_EQ(reg.info(size_t(index)).file, (dir / "courR12.pcf.gz").string());
  }
}

TEST_F(WineFonts, SelectionRules) {
  ASSERT_TRUE(have_x11_bitmap_fonts());
  struct Case {
    const char* options;
    Expected with_x11;     // the X11 Helvetica, Times and Courier faces installed
    Expected without_x11;  // only the registered fonts-wine faces
  };
  const Case cases[] = {
      // The classic typefaces: a registered face of the name at the exact size, else the X11
      // face of the same design at the nearest height (ties to the smaller), best fit or not.
      {"b h10 t'courier'", {"Courier", 10, true}, {"Courier", 13, true}},
      {"h10 t'courier'", {"Courier", 10, true}, {nullptr, 0, false}},
      {"h13 t'COURIER'", {"Courier", 13, true}, {"Courier", 13, true}},
      {"f h15 w12 b t'courier'", {"Courier", 15, true}, {"Courier", 13, true}},
      {"f h12 w9 b t'courier'", {"Courier", 13, true}, {"Courier", 13, true}},
      {"h13 w9 t'courier'", {"Courier", 13, true}, {nullptr, 0, false}},
      {"'t'helv'h10", {"Helvetica", 10, false}, {"MS Sans Serif", 13, false}},
      {"'t'helv'h15", {"Helvetica", 14, false}, {"MS Sans Serif", 16, false}},
      {"'t'helv'h18", {"Helvetica", 18, false}, {"MS Sans Serif", 16, false}},
      {"'t'helv'h28", {"Helvetica", 27, false}, {"MS Sans Serif", 20, false}},
      {"t'tms rmn'h12", {"Times", 12, false}, {"Small Fonts", 11, false}},
      {" h8 w5 t'modern'", {"Helvetica", 10, false}, {"Small Fonts", 11, false}},
      {"t'roman'h20", {"Times", 20, false}, {"MS Sans Serif", 20, false}},
      {"t'script'h20", {"Times", 20, false}, {"MS Sans Serif", 20, false}},
      // Other registered faces by their own names, exact unless best fit.
      {"h16 t'system'", {"System", 16, false}, {"System", 16, false}},
      // Unknown typefaces: only best fit finds something.
      {"t'nosuch'h13", {nullptr, 0, false}, {nullptr, 0, false}},
      {"n0", {nullptr, 0, false}, {nullptr, 0, false}},
      {"n100000", {nullptr, 0, false}, {nullptr, 0, false}},
  };
  for (const Case& c : cases) expect_selection(reg, c.options, c.with_x11);
  EXPECT_GE(reg.select("b t'nosuch'h13"), 0);
  EXPECT_EQ(reg.select("n1"), 0);
  // Of the same face in several character sets the Windows one is taken.
  const int courier = reg.select("h13 t'courier'");
  ASSERT_GE(courier, 0);
  EXPECT_EQ(fs::path(reg.info(courier).file).filename(), "coure.fon");
  // A failed selection keeps the font selected before.
  EXPECT_LT(reg.select("h99 t'system'"), 0);
  EXPECT_EQ(reg.selected_height(), 13);

  reg.set_stand_in_directories({});
  for (const Case& c : cases) expect_selection(reg, c.options, c.without_x11);
}

TEST(X11BitmapFonts, StandInWithoutAnyRegisteredFont) {
  ASSERT_TRUE(have_x11_bitmap_fonts());
  FontRegistry reg{test_cp437};
  EXPECT_EQ(reg.register_pattern("/nonexistent/*.FON"), -1);
  expect_selection(reg, "b h10 t'courier'", {"Courier", 10, true});
  expect_selection(reg, "t'helv'h22", {"Helvetica", 21, false});
  EXPECT_EQ(reg.size(), 0u);  // stand-ins are not registered fonts
  EXPECT_LT(reg.select("n1"), 0);
  // Code page 437 text through the faces' Unicode maps: the degree sign has a glyph.
  ASSERT_GE(reg.select("b h10 t'courier'"), 0);
  EXPECT_EQ(reg.text_width("10\xF8"), 3 * 6);
  EXPECT_FALSE(pixels(reg, "\xF8").empty());
}

TEST_F(WineFonts, TextExtents) {
  ASSERT_GE(reg.select("h13 t'courier'"), 0);
  EXPECT_EQ(reg.text_width("Spotgrid  V 3.01"), 16 * 8);
  EXPECT_EQ(reg.text_width(""), 0);
  ASSERT_GE(reg.select("'t'helv'h10"), 0);
  EXPECT_LT(reg.text_width("iiii"), reg.text_width("WWWW"));
  EXPECT_EQ(reg.text_width("ab") + reg.text_width("cd"), reg.text_width("abcd"));
  EXPECT_GT(reg.text_width("\xF8"), 0);  // degree sign
}

TEST_F(WineFonts, GlyphsStayInTheirCellAndMapThroughUnicode) {
  ASSERT_GE(reg.select("'t'helv'h10"), 0);
  const int width = reg.text_width("Hg\xE6");
  const auto set = pixels(reg, "Hg\xE6");
  ASSERT_FALSE(set.empty());
  for (auto [u, v] : set) {
    EXPECT_GE(u, 0);
    EXPECT_LT(u, width);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 13);
  }
  // Code page 437 degree and micro signs are the face's Windows-1252 characters 0xB0, 0xB5.
  FontRegistry raw(latin1);
  ASSERT_GT(raw.register_pattern(wine_fonts() + "sserife.fon"), 0);
  ASSERT_GE(raw.select("'t'helv'h10"), 0);
  EXPECT_EQ(pixels(reg, "\xF8"), pixels(raw, "\xB0"));
  EXPECT_EQ(pixels(reg, "\xE6"), pixels(raw, "\xB5"));
  EXPECT_NE(pixels(reg, "\xF8"), pixels(raw, "\xF8"));
}

TEST(FontLayout, EachDirectionStartsAtTheTextsUpperLeft) {
  using fonts::Point;
  const Point o{100, 200};
  const struct {
    Point dir;
    Point first;      // pixel (u=0, v=0)
    Point along;      // pixel (u=5, v=0)
    Point down;       // pixel (u=0, v=3)
    Point after_ten;  // position after a text of width 10
  } cases[] = {
      {{1, 0}, {100, 200}, {105, 200}, {100, 203}, {110, 200}},
      {{0, 1}, {100, 200}, {100, 195}, {103, 200}, {100, 190}},  // reading upward
      {{0, -1}, {100, 200}, {100, 205}, {97, 200}, {100, 210}},  // reading downward
      {{-1, 0}, {100, 200}, {95, 200}, {100, 197}, {90, 200}},   // upside down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir.x << "," << c.dir.y);
    EXPECT_EQ(fonts::text_pixel(o, c.dir, 0, 0), c.first);
    EXPECT_EQ(fonts::text_pixel(o, c.dir, 5, 0), c.along);
    EXPECT_EQ(fonts::text_pixel(o, c.dir, 0, 3), c.down);
    EXPECT_EQ(fonts::after_text(o, c.dir, 10), c.after_ten);
  }
}

TEST(FontRegistry, DamagedFontFilesNeverCrash) {
  if (!have_wine_fonts()) GTEST_SKIP() << "fonts-wine is not installed";
  const std::string good = testsupport::read_file(wine_fonts() + "sserife.fon");
  ASSERT_GT(good.size(), 4096u);
  TempDir dir;
  // Cut short at several places, and overwritten with a byte pattern in the middle.
  int n = 0;
  for (size_t cut : {64ul, 512ul, good.size() / 3, good.size() / 2, good.size() - 7})
    std::ofstream(dir.path / ("cut" + std::to_string(n++) + ".fon"), std::ios::binary)
        << good.substr(0, cut);
  for (size_t at : {0x40ul, 0x100ul, good.size() / 4, good.size() / 2}) {
    std::string bad = good;
    for (size_t i = at; i < at + 64 && i < bad.size(); ++i) bad[i] = static_cast<char>(0xFF - i);
    std::ofstream(dir.path / ("bad" + std::to_string(n++) + ".fon"), std::ios::binary) << bad;
  }
  FontRegistry reg(test_cp437);
  reg.register_pattern(dir.path.string() + "/*.fon");
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (size_t i = 0; i < reg.size(); ++i) {
    if (reg.select("n" + std::to_string(i + 1)) < 0) continue;
    const int width = reg.text_width(all);
    EXPECT_GE(width, 0);
    reg.draw(all, [](int, int) {});
  }
}

TEST(FontRegistry, ScalableFacesTakeAnyHeight) {
  if (!fs::exists(fs::path(wine_fonts()) / "tahoma.ttf")) GTEST_SKIP() << "no tahoma.ttf";
  FontRegistry reg(test_cp437);
  ASSERT_GT(reg.register_pattern(wine_fonts() + "tahoma.ttf"), 1);  // its bitmap sizes and outline
  const int at12 = reg.select("t'tahoma'h12");
  ASSERT_GE(at12, 0);
  EXPECT_FALSE(reg.info(at12).scalable);  // an exact bitmap size first
  const int at23 = reg.select("t'tahoma'h23");
  ASSERT_GE(at23, 0);
  EXPECT_TRUE(reg.info(at23).scalable);
  EXPECT_EQ(reg.selected_height(), 23);
  const int wide = reg.text_width("Tahoma");
  for (auto [u, v] : pixels(reg, "Tahoma")) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 23);
    EXPECT_LT(u, wide + 2);
  }
  EXPECT_LT(reg.select("t'tahoma'r h40"), 0);  // raster only: no such size
  EXPECT_GE(reg.select("t'tahoma'v h40"), 0);
}
