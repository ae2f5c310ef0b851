// Checks of printed pages read back as pictures: the page colour of a printer palette entry, and
// every dot of a page against where the screen's pixels go.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "pcl_page.h"
#include "pcl_rules.h"
#include "support/png.h"

namespace print_test {

inline uint32_t page_rgb(const print_rules::Palette& p, int index) {
  return pcl::palette_rgb(p[size_t(index)][0], p[size_t(index)][1], p[size_t(index)][2]);
}

// Compares every dot of a page with want(x, y), white where no picture lies; the first few
// that differ are reported.
template <class Want>
void expect_page(const testsupport::Image& page, Want want) {
  int wrong = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.at(x, y) != want(x, y) && ++wrong < 5) ADD_FAILURE() << "page " << x << "," << y;
  EXPECT_EQ(wrong, 0);
}

}  // namespace print_test
