// Echoes on one page of the echo window: every row of every echo, polar rows and wrapped lines
// included, fits the window's text area.
#include <gtest/gtest.h>

#include "pulsview.h"

namespace pvtest {
namespace {

TEST(EchoPages, SizedForTheRowsShown) {
  struct Case {
    int receivers, pulses;
    bool polar;
    int rows, cols, expected;
  };
  // 37 x 77 is the echo window of the 50-row screen, 47 x 77 that of a 60-row area.
  const Case cases[] = {
      {2, 2, false, 37, 77, 7},  // 1 + 7 x 5 rows
      {2, 2, true, 37, 77, 5},   // 1 + 5 x 7 rows
      {4, 2, false, 37, 77, 3},  // 1 + 3 x 10 rows
      {4, 2, true, 37, 77, 2},   // 1 + 2 x 14 rows
      {2, 4, true, 47, 77, 6},   // 1 + 6 x 7 rows
      {2, 4, false, 36, 77, 7},  // exactly full: 1 + 7 x 5 rows
      {2, 4, false, 35, 77, 6},  // one row short of seven echoes
      {2, 8, false, 37, 77, 3},  // every line wraps once: 10 rows an echo
      {2, 8, true, 37, 77, 2},   // 14 rows an echo
      {2, 0, true, 37, 77, 5},   // labels only
      {2, 2, true, 3, 77, 1},    // too small a window still shows one echo
      {2, 2, true, -5, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pv::echoes_per_page(c.receivers, c.pulses, c.polar, c.rows, c.cols), c.expected)
        << c.receivers << " receivers, " << c.pulses << " pulses, polar " << c.polar << ", "
        << c.rows << " x " << c.cols;
}

}  // namespace
}  // namespace pvtest
