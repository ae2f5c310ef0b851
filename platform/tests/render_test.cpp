// Tests of the renderer and the console cell glyphs: code page 437 characters that labels and
// frames need come from the fonts, and missing fonts give visible boxes instead of failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "consolefont.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "png_writer.h"

namespace {

bool is_box(const uint8_t* rows, int h) {
  return rows[1] == 0x7E && rows[h - 2] == 0x7E && rows[h / 2] == 0x42;
}

TEST(ConsoleFont, SignsAndFramesComeFromEveryFontSize) {
  // Frames, degree, micro, delta, phi, square root, superscript two, arrows, blocks.
  const uint8_t chars[] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xF8, 0xE6,
                           0xEB, 0xED, 0xFB, 0xFD, 0x18, 0x1A, 0xDB, 'A'};
  for (int h : {8, 14, 16}) {
    for (uint8_t ch : chars) {
      uint8_t rows[16] = {};
      platform::consolefont::glyph(ch, h, rows);
      EXPECT_FALSE(is_box(rows, h)) << int(ch) << " at " << h;
      int bits = 0;
      for (int y = 0; y < h; ++y) bits += __builtin_popcount(rows[y]);
      EXPECT_GT(bits, 0) << int(ch) << " at " << h;
    }
  }
  uint8_t rows[16];
  platform::consolefont::glyph(0xC4, 16, rows);  // horizontal edge: one full-width row
  EXPECT_NE(std::find(rows, rows + 16, 0xFF), rows + 16);
}

// How far an 8-line glyph is from a 14-line one: the fewest differing pixels over every way of
// keeping 8 of the 14 rows in order, with the 14-line glyph shifted by up to one column. Two
// drawings of the same character come out close even where their designs differ a little.
int reduction_distance(const uint8_t* g8, const uint8_t* g14) {
  int best = 1 << 20;
  for (int dx = -1; dx <= 1; ++dx) {
    uint8_t src[14];
    for (int y = 0; y < 14; ++y) src[y] = uint8_t(dx >= 0 ? g14[y] >> dx : g14[y] << -dx);
    // cost[y][s]: rows 0..y-1 matched to source rows before s.
    int cost[9][15];
    for (int s = 0; s <= 14; ++s) cost[0][s] = 0;
    for (int y = 0; y < 8; ++y) {
      cost[y + 1][0] = 1 << 20;
      for (int s = 1; s <= 14; ++s)
        cost[y + 1][s] =
            std::min(cost[y + 1][s - 1], cost[y][s - 1] + __builtin_popcount(g8[y] ^ src[s - 1]));
    }
    best = std::min(best, cost[8][14]);
  }
  return best;
}

struct Glyph14 {
  uint8_t ch;
  uint8_t rows[16];
};

std::vector<Glyph14> drawn_glyphs14() {
  std::vector<Glyph14> out;
  for (int ch = 1; ch < 256; ++ch) {
    Glyph14 g{uint8_t(ch), {}};
    platform::consolefont::glyph(g.ch, 14, g.rows);
    if (std::any_of(g.rows, g.rows + 14, [](uint8_t r) { return r != 0; })) out.push_back(g);
  }
  return out;
}

// The 8-line glyph is plainly another character when it is far from the 14-line shape of ch
// and clearly nearer to the 14-line shape of some other character.
std::string plainly_other(const uint8_t* g8, uint8_t ch, const std::vector<Glyph14>& all) {
  const auto own = std::find_if(all.begin(), all.end(), [&](auto& g) { return g.ch == ch; });
  if (own == all.end()) return "no 14-line glyph";
  const int own_distance = reduction_distance(g8, own->rows);
  if (own_distance < 10) return "";
  for (const Glyph14& other : all) {
    if (std::equal(other.rows, other.rows + 14, own->rows)) continue;
    if (own_distance - reduction_distance(g8, other.rows) >= 5) {
      char text[64];
      std::snprintf(text, sizeof text, "looks like 0x%02X", other.ch);
      return text;
    }
  }
  return "";
}

TEST(ConsoleFont, EightLineGlyphsAreTheShapesOfTheFourteenLineOnes) {
  const std::vector<Glyph14> all = drawn_glyphs14();
  ASSERT_GT(all.size(), 200u) << "the 14-line console font is needed";
  ASSERT_FALSE(is_box(all[0].rows, 14));
  // The measure tells characters apart that the 8-line fonts confuse.
  uint8_t sigma[8], divide[8];
  platform::consolefont::glyph(0xE4, 8, sigma);
  platform::consolefont::glyph(0xF6, 8, divide);
  EXPECT_NE(plainly_other(sigma, 0xEB, all), "") << "a Sigma drawn for delta";
  EXPECT_NE(plainly_other(divide, 0xED, all), "") << "a division sign drawn for phi";

  for (const Glyph14& g : all) {
    uint8_t rows[8];
    platform::consolefont::glyph(g.ch, 8, rows);
    EXPECT_EQ(plainly_other(rows, g.ch, all), "") << "8-line glyph of 0x" << std::hex << int(g.ch);
  }
  // Every character has a glyph of its own at every height: none is the box for a missing one.
  for (int h : {8, 14, 16}) {
    for (int ch = 1; ch < 256; ++ch) {
      uint8_t rows[16] = {};
      platform::consolefont::glyph(uint8_t(ch), h, rows);
      EXPECT_FALSE(is_box(rows, h)) << "0x" << std::hex << ch << " at " << std::dec << h;
    }
  }
}

TEST(ConsoleFont, AbsentFontsGiveBoxesForNonBlankCells) {
  platform::consolefont::set_font_dir("/nonexistent");
  uint8_t rows[16];
  platform::consolefont::glyph('A', 16, rows);
  EXPECT_TRUE(is_box(rows, 16));
  platform::consolefont::glyph(' ', 16, rows);
  EXPECT_EQ(std::count(rows, rows + 16, 0), 16);
  platform::consolefont::set_font_dir("/usr/share/consolefonts");
  platform::consolefont::glyph('A', 16, rows);
  EXPECT_FALSE(is_box(rows, 16));
}

TEST(Cp437, MapsBothWays) {
  struct Case {
    uint8_t byte;
    char32_t uni;
  } cases[] = {{0xDA, U'┌'}, {0xF8, U'°'}, {0xE6, U'µ'}, {0xEB, U'δ'}, {0xED, U'φ'},
               {0xFB, U'√'}, {0xFD, U'²'}, {0x01, U'☺'}, {'a', U'a'},  {0x7F, U'⌂'}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::cp437_to_unicode(c.byte), c.uni) << int(c.byte);
    EXPECT_EQ(platform::unicode_to_cp437(c.uni), c.byte) << int(c.byte);
  }
  EXPECT_EQ(platform::cp437_to_unicode(0), U' ');
  EXPECT_EQ(platform::unicode_to_cp437(U'€'), -1);
}

TEST(Render, TextModeUsesCellFontColoursAndBlinkPhase) {
  gfx::setvideomode(gfx::kDefaultMode);
  gfx::settextcolor(15 + 16);
  gfx::setbkcolor(1);
  gfx::outtext("\xDB");
  const platform::Screen& s = platform::screen();
  std::vector<uint32_t> out;
  platform::render(s, true, out);
  ASSERT_EQ(out.size(), 640u * 400u);
  EXPECT_EQ(out[8 * 640 + 4], 0xFFFFFFu);
  platform::render(s, false, out);
  EXPECT_EQ(out[8 * 640 + 4], 0x0000AAu);  // blink phase off: background
  EXPECT_EQ(out[8 * 640 + 12], 0x000000u);
  EXPECT_EQ(platform::screen_text(s).substr(0, 6), "█   ");  // three bytes, then blanks
}

}  // namespace
