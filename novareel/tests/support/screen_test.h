// Base fixture of the in-process display tests: a viewer context of its own and the headless
// screen as novareel's start-up leaves it (graphics mode, screen record, fonts, message and main
// windows open), the context's records under short names, and readers of the pixels and text
// drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "viewer.h"
#include "viewer_harness.h"

namespace nr::testing {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(start_viewer_screen(ctx_, error)) << error;
    ASSERT_TRUE(register_viewer_fonts(error)) << error;
    rows_ = screen_info().text_rows;
    message_ = screen_info().windows[kMessageWindow];
    main_ = screen_info().windows[kMainWindow];
    open_viewer_windows(ctx_);
  }
  void TearDown() override { stop_viewer_screen(); }

  // The context's records.
  ScreenInfo& screen_info() { return ctx_.screen; }
  CurrentFile& current_file() { return ctx_.current_file; }
  IonoState& iono_state() { return ctx_.iono.state; }
  EchoPlotState& echo_plot_state() { return ctx_.iono.plots; }
  MapSettings& map_settings() { return ctx_.map.settings; }
  const MapLayout& map_layout_info() { return ctx_.map.layout; }
  TextRect main_window_rect() { return nr::main_window_rect(ctx_.screen); }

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

  ViewerContext ctx_;
  int16_t rows_ = 0;
  snd::winspec message_, main_;  // the records of the message and main windows
};

}  // namespace nr::testing
