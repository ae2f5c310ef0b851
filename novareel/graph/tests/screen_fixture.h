// Test fixture of the drawing tests: a headless 640 x 480 screen with the viewer's fonts
// registered and its text windows open, and readers of the pixels and text drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "font_paths.h"
#include "gfx.h"
#include "headless.h"
#include "runtime.h"
#include "screen.h"
#include "sndgio.h"

namespace nr::testing {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(platform::install_headless("", false, error)) << error;
    ASSERT_GT(gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows), 0);
    ASSERT_GT(gfx::registerfonts((fonts::default_font_directory() + "*.FON").c_str()), 0);
    rows_ = gfx::getvideoconfig().numtextrows;
    // The viewer's message window (1) and main window (2) without a mouse.
    message_ = {1, 1, 4, 80, 3, 7, 0, "NOVAREEL 3.01 "};
    main_ = {5, 1, rows_, 80, 0, 7, 0, ""};
    ASSERT_GE(snd::wopen(1, &message_), 0);
    ASSERT_GE(snd::wopen(2, &main_), 0);
  }
  void TearDown() override {
    snd::wcloseall();
    gfx::unregisterfonts();
    gfx::setvideomode(gfx::kDefaultMode);
    platform::runtime::install(nullptr);
  }

  // Screen pixel colour, whatever the view origin and clip region.
  static int pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= platform::kGraphicsWidth || y >= platform::kGraphicsHeight)
      return -1;
    return platform::screen().pixels[size_t(y) * platform::kGraphicsWidth + x];
  }
  // Pixels of a colour inside a screen rectangle (bounds included).
  static int count(int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
    return n;
  }
  // The characters of a text row (from 1) of the screen.
  static std::string text_row(int row) {
    const auto& s = platform::screen();
    std::string out;
    for (int c = 0; c < s.text_cols; ++c) out += char(s.cell(row - 1, c).ch);
    return out;
  }
  static std::string all_text() {
    std::string out;
    for (int r = 1; r <= platform::screen().text_rows; ++r) out += text_row(r) + "\n";
    return out;
  }
  // Fills the whole screen with one colour, to see what a routine erases.
  static void fill(int colour) {
    gfx::setvieworg(0, 0);
    gfx::setcliprgn(0, 0, 639, 479);
    gfx::setcolor(int16_t(colour));
    gfx::rectangle(gfx::kFillInterior, 0, 0, 639, 479);
  }

  int16_t rows_ = 0;
  snd::winspec message_, main_;
};

}  // namespace nr::testing
