// Base fixture of the in-process display tests: the headless screen as novareel's start-up
// leaves it (graphics mode, screen record, fonts, message and main windows open) and readers of
// the pixels and text drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx.h"
#include "platform/screen.h"
#include "viewer.h"
#include "viewer_harness.h"

namespace nr::testing {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(start_viewer_screen(error)) << error;
    ASSERT_TRUE(register_viewer_fonts(error)) << error;
    rows_ = screen_info().text_rows;
    message_ = screen_info().windows[kMessageWindow];
    main_ = screen_info().windows[kMainWindow];
    open_viewer_windows();
  }
  void TearDown() override { stop_viewer_screen(); }

  static int pixel(int x, int y) { return screen_pixel(x, y); }
  // Pixels of a colour inside a screen rectangle (bounds included).
  static int count(int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
    return n;
  }
  static std::string text_row(int row) { return screen_row(row); }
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
  snd::winspec message_, main_;  // the records of the message and main windows
};

}  // namespace nr::testing
