// Prints of a drawn ionogram turned back into pictures by pcl2png: each matches the screen
// through the printer's palette, colour map and dither; the dither of colours 6 and 8 and the
// colour map of colour 6 seen on the page.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "page_check.h"
#include "pcl_page.h"
#include "pcl_rules.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "platform/screen.h"
#include "print.h"
#include "print_fixture.h"
#include "sndgio.h"
#include "support/png.h"
#include "support/run.h"
#include "viewer.h"
#include "viewer_harness.h"

namespace fs = std::filesystem;

namespace print_test {
namespace {

using print_rules::kDither;
using print_rules::kEightColour;
using print_rules::kHalfSize;
using print_rules::kSmallMap;

int screen_colour(int x, int y) {
  return nr::testing::screen_pixel(x, y);
}

using Picture = testsupport::Image;

class Pictures : public PrintFixture {
 protected:
  // An ionogram's look: frame, dotted grid, labels, echo traces in the phase colours, and the
  // legend's buttons.
  void draw_ionogram() {
    gfx::setviewport(0, 0, 639, 479);
    gfx::setcolor(7);
    gfx::rectangle(gfx::kBorder, 50, 80, 580, 440);
    gfx::setlinestyle(0xAAAA);
    gfx::setcolor(8);
    for (int x = 100; x < 580; x += 50) {
      gfx::moveto(int16_t(x), 81);
      gfx::lineto(int16_t(x), 439);
    }
    gfx::setlinestyle(0xFFFF);
    const int colours[] = {6, 4, 12, 14, 2, 9, 10, 13, 11, 3, 5, 15, 1};
    for (int f = 0; f < 520; ++f) {
      const int y = 420 - int(150 * std::sqrt(f / 520.0)) - (f > 300 ? (f - 300) / 2 : 0);
      gfx::setcolor(int16_t(colours[f % 13]));
      gfx::setpixel(int16_t(55 + f), int16_t(y));
      gfx::setpixel(int16_t(55 + f), int16_t(y - 40));
    }
    snd::wselect(nr::kMainWindow);
    gfx::settextposition(int16_t(rows_ - 5), 20);
    snd::wprintf("Frequency (MHz)");
    snd::wselect(nr::kMessageWindow);
    snd::wprintf("Ionogram drawn");
    gfx::setcolor(9);
    gfx::rectangle(gfx::kFillInterior, 602, 90, 636, 120);
  }

  Picture print_and_convert(uint16_t key, const char* name) {
    ::setenv("LPT1", printer_file_.c_str(), 1);
    EXPECT_EQ(press(key), nr::EV_REDRAW_ALL);
    dos::printer_close();
    const fs::path png = printer_file_.string() + name + ".png";
    const testsupport::RunResult r = testsupport::run_program(
        testsupport::bin_path("pcl2png"), {printer_file_.string(), png.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    Picture p = testsupport::read_png(png);
    fs::remove(png);
    return p;
  }

  // The page of one print through the reader itself.
  pcl::Page print_and_render(uint16_t key) {
    ::setenv("LPT1", printer_file_.c_str(), 1);
    press(key);
    dos::printer_close();
    std::ifstream in(printer_file_, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::string error;
    const auto page = pcl::render(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(page) << error;
    return page ? *page : pcl::Page{};
  }
};

// Checks every page pixel of a print against where the screen pixels go.
TEST_F(Pictures, IonogramPrintsMatchTheScreen) {
  start("");
  draw_ionogram();

  {
    SCOPED_TRACE("F6 full page: a quarter turn, 3 x 3 dots per pixel, dithered");
    const Picture page = print_and_convert(nr::key::kF6, "full");
    ASSERT_EQ(page.width, 1488);
    ASSERT_EQ(page.height, 2104);
    expect_page(page, [](int x, int y) -> uint32_t {
      if (x >= 1440 || y >= 1920) return 0xFFFFFF;
      const int sx = y / 3, j = y % 3, sy = 479 - x / 3, k = x % 3;
      return page_rgb(kEightColour, kDither[screen_colour(sx, sy)][j][k]);
    });
  }
  {
    SCOPED_TRACE("F5 half size: 90 dpi at 320 decipoints");
    const Picture page = print_and_convert(nr::key::kF5, "half");
    ASSERT_EQ(page.width, 744);
    ASSERT_EQ(page.height, 1052);
    expect_page(page, [](int x, int y) -> uint32_t {
      if (x < 40 || x >= 680 || y >= 480) return 0xFFFFFF;
      return page_rgb(kHalfSize, screen_colour(x - 40, y));
    });
  }
  {
    SCOPED_TRACE(
        "F7 small: 180 dpi, at the left 160 decipoints across and 32 down, at the "
        "right 3040 across and back up 1920 to the top; colour map");
    const bool left = next_small_print_at_left();
    const int x0 = left ? 40 : 760, y0 = left ? 8 : 0;
    const Picture page = print_and_convert(nr::key::kF7, "small");
    ASSERT_EQ(page.width, 1488);
    expect_page(page, [x0, y0](int x, int y) -> uint32_t {
      if (x < x0 || x >= x0 + 640 || y < y0 || y >= y0 + 480) return 0xFFFFFF;
      return page_rgb(kEightColour, kSmallMap[size_t(screen_colour(x - x0, y - y0))]);
    });
  }
}

// Screen colour 6 prints as a diagonal of printer colours 1, 6, 4 and colour 8 as a
// checkerboard of 7 and 0 on the full page; colour 6 as printer colour 2 in the small print.
TEST_F(Pictures, DitherAndColourMapOnThePage) {
  start("");
  gfx::setviewport(0, 0, 639, 479);
  gfx::setcolor(6);
  gfx::rectangle(gfx::kFillInterior, 0, 100, 319, 479);
  gfx::setcolor(8);
  gfx::rectangle(gfx::kFillInterior, 320, 100, 639, 479);

  const pcl::Page full = print_and_render(nr::key::kF6);
  ASSERT_EQ(full.dots_per_inch, 180);
  const uint32_t c1 = page_rgb(kEightColour, 1), c6 = page_rgb(kEightColour, 6),
                 c4 = page_rgb(kEightColour, 4);
  const uint32_t c7 = page_rgb(kEightColour, 7), c0 = page_rgb(kEightColour, 0);
  const uint32_t six[3][3] = {{c1, c6, c4}, {c6, c4, c1}, {c4, c1, c6}};
  const uint32_t eight[3][3] = {{c7, c0, c7}, {c0, c7, c0}, {c7, c0, c7}};
  // Screen pixel (x, y) covers page dots from (3 (479 - y), 3 x).
  for (const auto& [sx, sy, block] : {std::tuple{10, 470, six}, std::tuple{200, 101, six},
                                      std::tuple{330, 479, eight}, std::tuple{580, 300, eight}})
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(full.at(3 * (479 - sy) + k, 3 * sx + j), block[j][k])
            << sx << "," << sy << " row " << j << " dot " << k;

  // The small print lies at (40, 8) dots at the left, (760, 0) at the right.
  const bool left = next_small_print_at_left();
  const int x0 = left ? 40 : 760, y0 = left ? 8 : 0;
  const pcl::Page small = print_and_render(nr::key::kF7);
  ASSERT_EQ(small.dots_per_inch, 180);
  EXPECT_EQ(small.at(x0 + 10, y0 + 200), page_rgb(kEightColour, 2)) << "colour 6";
  EXPECT_EQ(small.at(x0 + 400, y0 + 200), page_rgb(kEightColour, 6)) << "colour 8";
  EXPECT_EQ(small.at(x0 + 10, y0 + 50), page_rgb(kEightColour, 0)) << "colour 0";
}

}  // namespace
}  // namespace print_test
