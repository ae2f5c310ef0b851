// Sixel frames: the images are decoded by a small sixel reader onto a terminal's pixel canvas
// and compared with the screen scaled up, for whole frames, updates of changed rows, palette
// changes and placement on the cell grid.
#include "sixel_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

// The pixels of a terminal's text area, as colour register contents (percent RGB packed) or
// kUnset where nothing was painted. Reads cursor positions (CSI row;col H) and sixel images.
struct Canvas {
  static constexpr uint32_t kUnset = 0xFFFFFFFF;
  int w, h, cell_w, cell_h;
  std::vector<uint32_t> px;
  int images = 0;
  std::vector<int> image_rows;  // the text row each image started at (from 0)

  Canvas(int width, int height, int cw, int ch)
      : w(width), h(height), cell_w(cw), cell_h(ch), px(static_cast<size_t>(w) * h, kUnset) {}

  static int number(const std::string& s, size_t& i) {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  }

  void play(const std::string& s) {
    int row = 0, col = 0;
    for (size_t i = 0; i < s.size();) {
      if (s.compare(i, 2, "\033[") == 0) {
        i += 2;
        const int r = number(s, i);
        ASSERT_LT(i, s.size());
        ASSERT_EQ(s[i], ';') << "only cursor moves are expected";
        ++i;
        const int c = number(s, i);
        ASSERT_EQ(s[i], 'H');
        ++i;
        row = r - 1;
        col = c - 1;
      } else if (s.compare(i, 2, "\033P") == 0) {
        const size_t end = s.find("\033\\", i);
        ASSERT_NE(end, std::string::npos) << "image without its end";
        image(s.substr(i + 2, end - i - 2), col * cell_w, row * cell_h);
        image_rows.push_back(row);
        i = end + 2;
      } else {
        FAIL() << "unexpected byte " << int(s[i]) << " at " << i;
      }
    }
  }

  void image(const std::string& d, int x0, int y0) {
    ++images;
    size_t i = 0;
    // P1;P2;P3 q: P2 must be 1 (zero bits transparent).
    const int p1 = number(d, i);
    (void)p1;
    ASSERT_EQ(d[i++], ';');
    EXPECT_EQ(number(d, i), 1) << "zero bits are to be left alone";
    ASSERT_EQ(d[i++], ';');
    number(d, i);
    ASSERT_EQ(d[i++], 'q');
    uint32_t regs[256] = {};
    int colour = 0, x = 0, band = 0;
    int raster_h = -1;
    while (i < d.size()) {
      const char c = d[i];
      if (c == '"') {
        ++i;
        EXPECT_EQ(number(d, i), 1);
        ++i;
        EXPECT_EQ(number(d, i), 1) << "square pixels";
        ++i;
        number(d, i);
        ++i;
        raster_h = number(d, i);
      } else if (c == '#') {
        ++i;
        colour = number(d, i);
        if (i < d.size() && d[i] == ';') {
          ++i;
          EXPECT_EQ(number(d, i), 2) << "RGB";
          ++i;
          const int r = number(d, i);
          ++i;
          const int g = number(d, i);
          ++i;
          const int b = number(d, i);
          regs[colour & 255] = static_cast<uint32_t>(r << 16 | g << 8 | b);
        }
      } else if (c == '$') {
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        ++band;
        ++i;
      } else if (c == '!') {
        ++i;
        const int n = number(d, i);
        paint(d[i++], n, x, band, x0, y0, regs[colour & 255], raster_h);
      } else if (c >= '?' && c <= '~') {
        paint(c, 1, x, band, x0, y0, regs[colour & 255], raster_h);
        ++i;
      } else {
        FAIL() << "unexpected sixel byte " << int(c);
      }
    }
  }

  void paint(char c, int n, int& x, int band, int x0, int y0, uint32_t rgb, int raster_h) {
    const int bits = c - '?';
    for (int k = 0; k < n; ++k, ++x) {
      for (int b = 0; b < 6; ++b) {
        if (!(bits & (1 << b))) continue;
        const int dy = band * 6 + b;
        if (raster_h >= 0) {
          EXPECT_LT(dy, raster_h) << "a pixel below the image's height";
        }
        const int px_x = x0 + x, px_y = y0 + dy;
        ASSERT_TRUE(px_x >= 0 && px_x < w && px_y >= 0 && px_y < h)
            << "outside the terminal at " << px_x << "," << px_y;
        px[static_cast<size_t>(px_y) * w + px_x] = rgb;
      }
    }
  }
};

constexpr Rgb6 kVga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

uint32_t pct_rgb(const Rgb6& c) {
  auto p = [](int v) { return static_cast<uint32_t>(std::lround(v * 100.0 / 63)); };
  return p(c.r) << 16 | p(c.g) << 8 | p(c.b);
}

Screen graphics_screen() {
  Screen s;
  s.graphics = true;
  s.text_rows = 30;
  s.pixels.assign(static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight, 0);
  std::copy(std::begin(kVga), std::end(kVga), s.palette.begin());
  // Every colour somewhere: stripes, a diagonal and single pixels at the corners.
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) {
      uint8_t c = static_cast<uint8_t>((x / 37 + y / 23) % 16);
      if (x == y) c = 15;
      s.pixels[static_cast<size_t>(y) * kGraphicsWidth + x] = c;
    }
  s.pixels[0] = 1;
  s.pixels[kGraphicsWidth - 1] = 2;
  s.pixels[s.pixels.size() - 1] = 3;
  return s;
}

// Expects the canvas to show the screen at the placement, every pixel scale x scale.
void expect_shows(const Canvas& cv, const Screen& s, const SixelPlacement& p) {
  int wrong = 0;
  for (int y = 0; y < kGraphicsHeight * p.scale && wrong < 5; ++y)
    for (int x = 0; x < kGraphicsWidth * p.scale && wrong < 5; ++x) {
      const uint8_t idx = s.pixels[static_cast<size_t>(y / p.scale) * kGraphicsWidth + x / p.scale];
      const uint32_t want = pct_rgb(s.palette[idx & 15]);
      const uint32_t got = cv.px[static_cast<size_t>(p.y + y) * cv.w + p.x + x];
      if (got != want) {
        ADD_FAILURE() << "pixel " << x << "," << y << " of the picture: " << std::hex << got
                      << " instead of " << want;
        ++wrong;
      }
    }
}

TEST(SixelPlacement, LargestWholeScaleCentredOnTheCellGridWithTheLastRowFree) {
  struct Case {
    SixelGeometry g;
    bool fits;
    int scale, col, row;
  } cases[] = {
      // 120 x 45 cells of 6 x 13: 720 x 585, 1x; (720-640)/2/6 = 6, (585-480)/2/13 = 4.
      {{120, 45, 6, 13, 0, 0}, true, 1, 6, 4},
      // 214 x 75 cells of 6 x 13: 1284 x 975, 2x needs 960 rows above the last: 74 * 13 = 962.
      {{214, 75, 6, 13, 0, 0}, true, 2, 0, 0},
      // Two rows short of 2x with the last row kept free.
      {{214, 74, 6, 13, 0, 0}, true, 1, 53, 18},
      // The terminal's image limit keeps it at 1x.
      {{214, 75, 6, 13, 1000, 1000}, true, 1, 53, 19},
      // Exactly 480 rows with one row to spare: 31 rows of 16, at the top.
      {{80, 31, 8, 16, 0, 0}, true, 1, 0, 0},
      // 640 x 480 exactly but no row to spare, too narrow, too low, no cell size, no rows.
      {{80, 30, 8, 16, 0, 0}, false, 0, 0, 0},
      {{106, 45, 6, 13, 0, 0}, false, 0, 0, 0},
      {{120, 37, 6, 13, 0, 0}, false, 0, 0, 0},
      {{120, 45, 0, 13, 0, 0}, false, 0, 0, 0},
      {{120, 1, 6, 500, 0, 0}, false, 0, 0, 0},
      {{200, 60, 10, 20, 600, 0}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.g.cols << "x" << c.g.rows << " cells of " << c.g.cell_w << "x" << c.g.cell_h
                 << " limit " << c.g.max_w << "x" << c.g.max_h);
    const auto p = place_sixel(c.g);
    ASSERT_EQ(p.has_value(), c.fits);
    if (!p) continue;
    EXPECT_EQ(p->scale, c.scale);
    EXPECT_EQ(p->col, c.col);
    EXPECT_EQ(p->row, c.row);
    EXPECT_EQ(p->x, c.col * c.g.cell_w);
    EXPECT_EQ(p->y, c.row * c.g.cell_h);
    EXPECT_LE(p->y + kGraphicsHeight * p->scale, (c.g.rows - 1) * c.g.cell_h);
    EXPECT_LE(p->x + kGraphicsWidth * p->scale, c.g.cols * c.g.cell_w);
  }
}

TEST(SixelFrame, WholeFrameShowsEveryPixelAtEveryScale) {
  const Screen s = graphics_screen();
  // Cell heights that do and do not divide the 6-row bands and the scaled rows.
  const SixelGeometry geometries[] = {{120, 45, 6, 13, 0, 0},
                                      {214, 75, 6, 13, 0, 0},
                                      {100, 40, 8, 16, 0, 0},
                                      {300, 95, 7, 17, 0, 0},
                                      {200, 100, 10, 20, 0, 0}};
  for (const SixelGeometry& g : geometries) {
    const auto p = place_sixel(g);
    ASSERT_TRUE(p);
    SCOPED_TRACE(testing::Message()
                 << "scale " << p->scale << ", cells " << g.cell_w << "x" << g.cell_h);
    SixelFrame frame;
    Canvas cv(g.cols * g.cell_w, g.rows * g.cell_h, g.cell_w, g.cell_h);
    cv.play(frame.update(s, *p));
    EXPECT_EQ(cv.images, 1);
    expect_shows(cv, s, *p);
    // Nothing outside the picture was painted.
    for (int y = 0; y < cv.h; ++y)
      for (int x = 0; x < cv.w; ++x) {
        const bool inside = x >= p->x && x < p->x + kGraphicsWidth * p->scale && y >= p->y &&
                            y < p->y + kGraphicsHeight * p->scale;
        if (!inside) {
          ASSERT_EQ(cv.px[static_cast<size_t>(y) * cv.w + x], Canvas::kUnset);
        }
      }
    EXPECT_TRUE(frame.update(s, *p).empty()) << "an unchanged frame is sent again";
  }
}

TEST(SixelFrame, ChangesResendOnlyTheRowsOfCellsTheyTouch) {
  const SixelGeometry g{214, 75, 6, 13, 0, 0};  // 2x, cells 13 rows high
  const auto p = place_sixel(g);
  ASSERT_TRUE(p && p->scale == 2);
  struct Change {
    const char* what;
    int y1, y2;  // source rows changed
    std::vector<int> image_rows;
  } changes[] = {
      {"one pixel row", 100, 100, {15}},  // device rows 200-201: cell row 15 (195-207)
      {"rows across a cell boundary", 103, 104, {15}},  // 206-209: rows 15 and 16, one image
      {"the first row", 0, 0, {0}},
      {"the last row", 479, 479, {73}},  // 958-959: row 73 (949-961)
      {"two places", 10, 10, {1, 56}},   // row 10 -> 20-21: row 1; row 370 -> 740: row 56
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Screen s = graphics_screen();
    SixelFrame frame;
    Canvas cv(g.cols * g.cell_w, g.rows * g.cell_h, g.cell_w, g.cell_h);
    cv.play(frame.update(s, *p));
    auto paint_row = [&](int y) {
      for (int x = 0; x < kGraphicsWidth; ++x)
        s.pixels[static_cast<size_t>(y) * kGraphicsWidth + x] = static_cast<uint8_t>(x % 3 + 12);
    };
    for (int y = c.y1; y <= c.y2; ++y) paint_row(y);
    if (std::string(c.what) == "two places") paint_row(370);
    ++s.generation;
    cv.image_rows.clear();
    cv.images = 0;
    const std::string update = frame.update(s, *p);
    cv.play(update);
    EXPECT_EQ(cv.image_rows, c.image_rows);
    expect_shows(cv, s, *p);
  }
}

TEST(SixelFrame, PaletteChangeOrNewPlacementSendsTheWholePicture) {
  const SixelGeometry g{120, 45, 6, 13, 0, 0};
  const auto p = place_sixel(g);
  ASSERT_TRUE(p);
  Screen s = graphics_screen();
  SixelFrame frame;
  Canvas cv(g.cols * g.cell_w, g.rows * g.cell_h, g.cell_w, g.cell_h);
  cv.play(frame.update(s, *p));
  s.palette[3] = Rgb6{63, 0, 0};
  cv.image_rows.clear();
  cv.play(frame.update(s, *p));
  EXPECT_EQ(cv.image_rows, std::vector<int>{p->row});
  expect_shows(cv, s, *p);

  const SixelGeometry wider{140, 45, 6, 13, 0, 0};
  const auto q = place_sixel(wider);
  ASSERT_TRUE(q && q->col != p->col);
  Canvas moved(wider.cols * wider.cell_w, wider.rows * wider.cell_h, 6, 13);
  moved.play(frame.update(s, *q));
  expect_shows(moved, s, *q);

  frame.invalidate();
  Canvas again(g.cols * g.cell_w, g.rows * g.cell_h, 6, 13);
  again.play(frame.update(s, *p));
  expect_shows(again, s, *p);
}

TEST(SixelFrame, DamagedScreensSendNothingAndIndicesAboveFifteenAreBlack) {
  const auto p = place_sixel({120, 45, 6, 13, 0, 0});
  ASSERT_TRUE(p);
  SixelFrame frame;
  Screen text;  // text mode: no pixels
  EXPECT_TRUE(frame.update(text, *p).empty());
  Screen short_frame = graphics_screen();
  short_frame.pixels.resize(100);
  EXPECT_TRUE(frame.update(short_frame, *p).empty());
  SixelPlacement broken = *p;
  broken.cell_h = 0;
  EXPECT_TRUE(frame.update(graphics_screen(), broken).empty());

  Screen s = graphics_screen();
  for (size_t i = 0; i < 640; ++i) s.pixels[i] = 0xF7;
  Canvas cv(720, 585, 6, 13);
  cv.play(frame.update(s, *p));
  Screen want = s;
  for (size_t i = 0; i < 640; ++i) want.pixels[i] = 0;
  expect_shows(cv, want, *p);
}

TEST(SixelMouse, ReportsMapThroughScaleAndOffsetOrToCells) {
  // 2x at column 3, row 2 of 6 x 13 cells: the picture starts at pixel (18, 26).
  SixelPlacement two;
  two.scale = 2;
  two.col = 3;
  two.row = 2;
  two.x = 18;
  two.y = 26;
  two.cell_w = 6;
  two.cell_h = 13;
  struct Case {
    const char* what;
    int x, y;
    bool pixels;
    const SixelPlacement* graphics;
    ScreenPoint want;
  } cases[] = {
      {"picture's first pixel", 19, 27, true, &two, {0, 0}},
      {"second device pixel of the first picture pixel", 20, 28, true, &two, {0, 0}},
      {"next picture pixel", 21, 29, true, &two, {1, 1}},
      {"inside", 18 + 2 * 100 + 1, 26 + 2 * 250 + 1, true, &two, {100, 250}},
      {"left of and above the picture", 1, 1, true, &two, {0, 0}},
      {"right of and below the picture", 2000, 2000, true, &two, {639, 479}},
      {"cells: the middle of cell (10, 5)", 11, 6, false, &two, {(63 - 18) / 2, (71 - 26) / 2}},
      {"text: pixel to cell to display", 6 * 7 + 1, 13 * 4 + 1, true, nullptr, {56, 64}},
      {"text: last pixel of a cell", 6 * 8, 13 * 5, true, nullptr, {56, 64}},
      {"text: cell reports", 8, 5, false, nullptr, {56, 64}},
      {"text: beyond the display", 900, 900, false, nullptr, {639, 399}},
      {"zero and negative reports", 0, -5, true, nullptr, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sgr_mouse_point(c.x, c.y, c.pixels, 6, 13, c.graphics, 8, 16, 640, 400), c.want);
  }
  // No cell size known: taken as one pixel, never a division by zero.
  EXPECT_EQ(sgr_mouse_point(5, 5, false, 0, 0, nullptr, 8, 16, 640, 400), (ScreenPoint{32, 64}));
}

TEST(SixelPalette, PercentOfEachSixBitPart) {
  std::array<Rgb6, 16> pal{};
  pal[0] = {0, 0, 0};
  pal[1] = {63, 42, 21};
  pal[15] = {70, 1, 62};  // out of range parts are taken as full
  const std::string s = sixel_palette(pal);
  EXPECT_NE(s.find("#0;2;0;0;0#1;2;100;67;33"), std::string::npos) << s;
  EXPECT_NE(s.find("#15;2;100;2;98"), std::string::npos) << s;
}

}  // namespace
}  // namespace platform
