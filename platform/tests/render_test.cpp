// Tests of the renderer and the console cell glyphs: code page 437 characters that labels and
// frames need come from the fonts, and missing fonts give visible boxes instead of failing.
#include <gtest/gtest.h>

#include "consolefont.h"
#include "platform/gfx.h"
#include "png_writer.h"
#include "platform/screen.h"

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
