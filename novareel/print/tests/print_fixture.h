// A drawn screen as the viewer sets it up (headless platform, 640 x 480 mode, message, main and
// legend windows) with the printer port on a file, for the printing tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display.h"

namespace print_test {

// The viewer context of the printing tests, one for the test program, so the printing state
// (current palette, the side of the next small print) runs on from test to test as in a run.
nr::ViewerContext& viewer();

class PrintFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the headless platform with an input script and opens the viewer's windows.
  void start(const char* script, bool mouse = true);
  // Fills the screen with pattern() and writes text into the message and legend windows.
  void draw_pattern();
  // Colours 0 to 15 in bands with a sprinkling of single pixels, so bit order shows.
  static int pattern(int x, int y);
  // The pattern as a print reads it: the message window and the legend blanked.
  int expected_colour(int x, int y) const;
  // Text of the message window's two rows inside its frame, each ending in '\n', blanks
  // trimmed at the right.
  static std::string message_text();

  // Presses a print key. The small prints of a run alternate left and right from the left,
  // so the fixture counts those that found the printer ready, whichever test made them.
  static int16_t press(uint16_t key);
  static bool next_small_print_at_left() { return small_prints_ % 2 == 0; }
  static int small_prints_;

  std::string printed() const;  // what reached the printer file
  std::filesystem::path printer_file_;
  bool mouse_ = true;
  int cell_width_ = 8, cell_height_ = 16, rows_ = 30;
};

}  // namespace print_test
