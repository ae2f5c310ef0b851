// Tests of the screen model: drawing (line styles, write modes, clipping, origin, world
// coordinates), text output (scrolling, wrapping, cutting, raw output), modes and palette.
#include "model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx.h"
#include "platform/screen.h"

namespace {

using platform::screen;

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(gfx::setvideomode(gfx::kMaxResMode), 0); }
  void TearDown() override { gfx::setvideomode(gfx::kDefaultMode); }
  static int px(int x, int y) { return screen().pixels[size_t(y) * 640 + size_t(x)]; }
};

TEST_F(Graphics, LineStyleMaskRunsPixelByPixel) {
  gfx::setcolor(5);
  gfx::setlinestyle(0xAAAA);
  gfx::moveto(10, 20);
  EXPECT_NE(gfx::lineto(41, 20), 0);
  for (int x = 10; x <= 41; ++x) EXPECT_EQ(px(x, 20), (x - 10) % 2 == 0 ? 5 : 0) << x;
  gfx::setlinestyle(0xFF00);  // eight on, eight off, along a vertical line too
  gfx::moveto(100, 0);
  gfx::lineto(100, 31);
  for (int y = 0; y <= 31; ++y) EXPECT_EQ(px(100, y), (y % 16) < 8 ? 5 : 0) << y;
  const gfx::XY pos = gfx::getcurrentposition();
  EXPECT_EQ(pos.xcoord, 100);
  EXPECT_EQ(pos.ycoord, 31);
}

TEST_F(Graphics, ExclusiveOrDrawsAndUndrawsLinesAndOutlines) {
  gfx::setcolor(3);
  gfx::setpixel(50, 50);
  gfx::setcolor(6);
  gfx::setwritemode(gfx::kGXor);
  for (int pass = 0; pass < 2; ++pass) {
    gfx::moveto(40, 50);
    gfx::lineto(60, 50);
    gfx::rectangle(gfx::kBorder, 100, 100, 120, 110);
    if (pass == 0) {
      EXPECT_EQ(px(50, 50), 3 ^ 6);
      EXPECT_EQ(px(100, 100), 6);  // corners once only
      EXPECT_EQ(px(120, 110), 6);
      EXPECT_EQ(px(110, 105), 0);
    }
  }
  EXPECT_EQ(px(50, 50), 3);
  EXPECT_EQ(px(40, 50), 0);
  for (int x = 100; x <= 120; ++x) EXPECT_EQ(px(x, 100) | px(x, 110), 0);
  EXPECT_EQ(px(100, 105) | px(120, 105), 0);
}

TEST_F(Graphics, ClipRegionAndViewportOriginBoundEverything) {
  gfx::setviewport(100, 100, 199, 149);
  gfx::setcolor(9);
  EXPECT_EQ(gfx::setpixel(0, 0), 0);
  EXPECT_EQ(px(100, 100), 9);
  EXPECT_EQ(gfx::setpixel(100, 0), -1);  // physical 200: outside
  EXPECT_EQ(gfx::getpixel(-1, 0), -1);
  gfx::moveto(-50, 10);
  EXPECT_NE(gfx::lineto(500, 10), 0);
  EXPECT_EQ(px(99, 110), 0);
  EXPECT_EQ(px(100, 110), 9);
  EXPECT_EQ(px(199, 110), 9);
  EXPECT_EQ(px(200, 110), 0);
  gfx::moveto(-10, -10);
  EXPECT_EQ(gfx::lineto(-10, 300), 0);  // wholly outside: nothing drawn
  EXPECT_EQ(gfx::rectangle(gfx::kFillInterior, 90, 40, 300, 300), 1);
  EXPECT_EQ(px(199, 149), 9);
  EXPECT_EQ(px(199, 150), 0);
  // A clip region leaves the origin where it is.
  gfx::setcliprgn(0, 0, 639, 479);
  EXPECT_EQ(gfx::setpixel(-100, -100), 0);
  EXPECT_EQ(px(0, 0), 9);
  const gfx::XY view = gfx::getviewcoord(150, 120);
  EXPECT_EQ(view.xcoord, 50);
  EXPECT_EQ(view.ycoord, 20);
  const gfx::XY phys = gfx::getphyscoord(50, 20);
  EXPECT_EQ(phys.xcoord, 150);
  EXPECT_EQ(phys.ycoord, 120);
}

TEST_F(Graphics, WorldWindowGrowsUpwardAndOrdersCorners) {
  gfx::setviewport(0, 0, 100, 200);
  for (bool swapped : {false, true}) {
    ASSERT_EQ(
        swapped ? gfx::setwindow(true, 50, 20, -50, -20) : gfx::setwindow(true, -50, -20, 50, 20),
        1);
    gfx::XY v = gfx::getviewcoord_w(-50, 20);
    EXPECT_EQ(v.xcoord, 0);
    EXPECT_EQ(v.ycoord, 0);
    v = gfx::getviewcoord_w(50, -20);
    EXPECT_EQ(v.xcoord, 100);
    EXPECT_EQ(v.ycoord, 200);
    v = gfx::getviewcoord_wxy({0, 0});
    EXPECT_EQ(v.xcoord, 50);
    EXPECT_EQ(v.ycoord, 100);
    const gfx::WXY w = gfx::getwindowcoord(25, 150);
    EXPECT_DOUBLE_EQ(w.wx, -25);
    EXPECT_DOUBLE_EQ(w.wy, -10);
  }
  EXPECT_EQ(gfx::setwindow(true, 1, 1, 1, 5), 0);  // empty window refused
  gfx::setcolor(2);
  gfx::moveto_w(-50, 0);
  gfx::lineto_w(50, 0);
  EXPECT_EQ(px(0, 100), 2);
  EXPECT_EQ(px(100, 100), 2);
  const gfx::WXY cur = gfx::getcurrentposition_w();
  EXPECT_DOUBLE_EQ(cur.wx, 50);
  EXPECT_DOUBLE_EQ(cur.wy, 0);
  // Values far outside the 16-bit range clip instead of wrapping around.
  EXPECT_EQ(gfx::getviewcoord_w(1e12, 0).xcoord, 32767);
}

TEST_F(Graphics, WorldCoordinatesRoundHalfAwayFromZeroAndClipToSixteenBits) {
  // One world unit a pixel from 0: the view x is the world x rounded.
  gfx::setviewport(0, 0, 100, 100);
  ASSERT_EQ(gfx::setwindow(false, 0, 0, 100, 100), 1);
  const double nan = std::nan("");
  const struct {
    double wx;
    int x;
  } cases[] = {{0.49999999999999994, 0},
               {0.5, 1},
               {1.5, 2},
               {2.5, 3},
               {-0.5, -1},
               {-0.49999999999999994, 0},
               {-2.5, -3},
               {-0.0, 0},
               {7.0, 7},
               {32766.5, 32767},
               {32767.49, 32767},
               {32767.5, 32767},
               {-32767.5, -32768},
               {-32768.5, -32768},
               {-1e300, -32768},
               {1e300, 32767},
               {nan, 0},
               {HUGE_VAL, 32767},
               {-HUGE_VAL, -32768}};
  for (const auto& c : cases) EXPECT_EQ(gfx::getviewcoord_w(c.wx, 0).xcoord, c.x) << c.wx;
}

TEST_F(Graphics, TextIsDrawnAsGlyphsOverBackgroundAndRecordedInCells) {
  gfx::setcolor(12);
  gfx::rectangle(gfx::kFillInterior, 0, 0, 639, 479);
  gfx::settextwindow(2, 3, 2, 10);
  gfx::settextcolor(14);
  gfx::outtext("\xDB");  // full block: the whole cell in the text colour
  EXPECT_EQ(px(16, 16), 14);
  EXPECT_EQ(px(23, 31), 14);
  gfx::outtext(" ");
  EXPECT_EQ(px(24, 16), 0);  // a blank is background (pixel value 0)
  EXPECT_EQ(screen().cell(1, 2).ch, 0xDB);
  gfx::clearscreen(gfx::kClearWindow);
  EXPECT_EQ(screen().cell(1, 2).ch, ' ');
  EXPECT_EQ(px(16, 16), 0);
  EXPECT_EQ(px(15, 16), 12);  // outside the window untouched
  // The graphics background is palette entry 0.
  EXPECT_EQ(gfx::setbkcolor(0x2A0000), 0);
  EXPECT_EQ(platform::palette_rgb(screen(), 0), 0x0000AAu);
  EXPECT_EQ(gfx::getbkcolor(), 0x2A0000);
}

TEST(Modes, RowsConfigurationAndFailures) {
  struct Case {
    int16_t mode, rows, result, cols, pixels_x;
  } cases[] = {
      {gfx::kTextC80, gfx::kMaxTextRows, 50, 80, 0},
      {gfx::kTextC80, 43, 43, 80, 0},
      {gfx::kTextC80, 37, 0, 0, 0},
      {gfx::kVRes16Color, 30, 30, 80, 640},
      {gfx::kMaxResMode, gfx::kMaxTextRows, 60, 80, 640},
      {gfx::kVRes16Color, 25, 0, 0, 0},
  };
  for (const Case& c : cases) {
    gfx::setvideomode(gfx::kDefaultMode);
    EXPECT_EQ(gfx::setvideomoderows(c.mode, c.rows), c.result) << c.mode << " " << c.rows;
    if (c.result == 0) continue;
    const gfx::VideoConfig v = gfx::getvideoconfig();
    EXPECT_EQ(v.numtextrows, c.result);
    EXPECT_EQ(v.numtextcols, c.cols);
    EXPECT_EQ(v.numxpixels, c.pixels_x);
    EXPECT_EQ(v.adapter, gfx::kAdapterVGA);
  }
  gfx::setvideomode(gfx::kDefaultMode);
  EXPECT_EQ(gfx::getvideoconfig().numtextrows, 25);
  EXPECT_EQ(screen().display_height(), 400);
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::setvideomode(gfx::kDefaultMode);
    gfx::settextwindow(5, 11, 7, 15);  // 3 rows of 5 columns
  }
  static std::string row(int r) {
    std::string s;
    for (int c = 10; c < 15; ++c) s += char(screen().cell(r - 1, c).ch);
    return s;
  }
};

TEST_F(Text, NewLineAndScrollingStayInsideTheWindow) {
  gfx::outtext("one\ntwo\nthree\nfour");
  EXPECT_EQ(row(5), "two  ");
  EXPECT_EQ(row(6), "three");
  EXPECT_EQ(row(7), "four ");
  EXPECT_EQ(screen().cell(4, 9).ch, ' ');  // left of the window untouched
  const gfx::RowCol rc = gfx::gettextposition();
  EXPECT_EQ(rc.row, 3);
  EXPECT_EQ(rc.col, 5);
}

TEST_F(Text, WrapOnWrapsAndWrapOffCuts) {
  gfx::outtext("abcdefg");
  EXPECT_EQ(row(5), "abcde");
  EXPECT_EQ(row(6), "fg   ");
  gfx::clearscreen(gfx::kClearWindow);
  EXPECT_EQ(gfx::wrapon(gfx::kWrapOff), gfx::kWrapOn);
  gfx::outtext("abcdefg\nxy");
  EXPECT_EQ(row(5), "abcde");
  EXPECT_EQ(row(6), "xy   ");
  // Filling the last cell of the last row does not scroll.
  gfx::settextposition(3, 1);
  gfx::outtext("12345");
  EXPECT_EQ(row(5), "abcde");
  EXPECT_EQ(row(7), "12345");
}

TEST_F(Text, RawOutputInterpretsNothingAndPositionsClamp) {
  gfx::outmem("a\nb\0c", 5);
  EXPECT_EQ(row(5), std::string("a\nb\0c", 5));
  EXPECT_EQ(gfx::settextposition(99, -4).col, 5);
  const gfx::RowCol rc = gfx::gettextposition();
  EXPECT_EQ(rc.row, 3);
  EXPECT_EQ(rc.col, 1);
  EXPECT_EQ(screen().cursor_row, 6);
  EXPECT_EQ(screen().cursor_col, 10);
}

TEST_F(Text, ColoursBlinkAndBackgroundOfWrittenAndClearedCells) {
  gfx::settextcolor(14 + 16);
  gfx::setbkcolor(1);
  gfx::outtext("x");
  const platform::Cell& c = screen().cell(4, 10);
  EXPECT_EQ(c.fg, 14);
  EXPECT_EQ(c.bg, 1);
  EXPECT_TRUE(c.blink);
  gfx::setbkcolor(4);
  gfx::clearscreen(gfx::kClearWindow);
  EXPECT_EQ(screen().cell(6, 14).bg, 4);
  EXPECT_EQ(screen().cell(6, 15).bg, 0);
  // A palette entry changes everywhere at once, text mode too.
  const auto before = screen().generation;
  EXPECT_EQ(gfx::remappalette(4, 0x00003F), 0x00002A);
  EXPECT_EQ(platform::palette_rgb(screen(), 4), 0xFF0000u);
  EXPECT_GT(screen().generation, before);
  EXPECT_EQ(gfx::remappalette(16, 0), -1);
}

TEST_F(Text, CursorShapeAndVisibility) {
  EXPECT_EQ(gfx::settextcursor(gfx::kCursorHidden), gfx::kCursorUnderline);
  EXPECT_FALSE(screen().cursor_visible);
  gfx::settextcursor(gfx::kCursorUnderline);
  EXPECT_TRUE(screen().cursor_visible);
  EXPECT_EQ(gfx::displaycursor(gfx::kCursorOff), gfx::kCursorOn);
  EXPECT_FALSE(screen().cursor_visible);
  gfx::displaycursor(gfx::kCursorOn);
}

}  // namespace
