// Graphics text on the screen model: glyph pixels land in the text's box for each direction, in
// the drawing colour over an untouched background, clipped, and the position moves on.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/font_paths.h"
#include "platform/gfx.h"

namespace {

struct Box {
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  bool empty() const { return x2 < 0; }
};

constexpr int16_t kInk = 14;
constexpr int16_t kPaper = 2;

// Bounding box of the ink pixels; fails the test on any pixel neither ink nor paper.
Box ink_box() {
  Box b;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int c = gfx::getpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (c == kInk) {
        b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
      } else if (c != kPaper) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << c;
        return b;
      }
    }
  return b;
}

class FontDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(fonts::default_font_directory() + "coure.fon"))
      GTEST_SKIP() << "fonts-wine is not installed";
    ASSERT_NE(gfx::setvideomode(gfx::kVRes16Color), 0) << "no graphics mode";
    gfx::setviewport(0, 0, 639, 479);
    gfx::setcolor(5);
    gfx::setpixel(0, 0);
    ASSERT_EQ(gfx::getpixel(0, 0), 5) << "the screen model does not draw";
    ASSERT_GT(gfx::registerfonts((fonts::default_font_directory() + "*.FON").c_str()), 0);
    ASSERT_GE(gfx::setfont("h13 t'courier'"), 0);  // fonts-wine's Courier 8 x 13
  }
  void TearDown() override {
    gfx::setgtextvector(1, 0);
    gfx::unregisterfonts();
  }
  static void paper() {
    gfx::setviewport(0, 0, 639, 479);
    gfx::setcolor(kPaper);
    gfx::rectangle(gfx::kFillInterior, 0, 0, 639, 479);
    gfx::setcolor(kInk);
  }
};

TEST_F(FontDrawing, TextFillsItsBoxInEachDirection) {
  ASSERT_EQ(gfx::getgtextextent("HH"), 16);  // Courier 8 x 13
  const struct {
    int16_t dx, dy;
    Box limit;       // the text's cell box on the screen, inclusive
    int16_t nx, ny;  // position afterwards
  } cases[] = {
      {1, 0, {300, 200, 315, 212}, 316, 200},
      {0, 1, {300, 185, 312, 200}, 300, 184},   // reading upward: the top of the text at the left
      {0, -1, {288, 200, 300, 215}, 300, 216},  // reading downward: the top at the right
      {-1, 0, {285, 188, 300, 200}, 284, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    paper();
    gfx::setgtextvector(c.dx, c.dy);
    gfx::moveto(300, 200);
    gfx::outgtext("HH");
    const Box b = ink_box();
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x1, c.limit.x1);
    EXPECT_GE(b.y1, c.limit.y1);
    EXPECT_LE(b.x2, c.limit.x2);
    EXPECT_LE(b.y2, c.limit.y2);
    // An H's two stems run across the whole box the other way.
    if (c.dy == 0)
      EXPECT_GE(b.y2 - b.y1, 6);
    else
      EXPECT_GE(b.x2 - b.x1, 6);
    const gfx::XY at = gfx::getcurrentposition();
    EXPECT_EQ(at.xcoord, c.nx);
    EXPECT_EQ(at.ycoord, c.ny);
  }
}

TEST_F(FontDrawing, TextIsClippedAndFollowsTheViewOrigin) {
  paper();
  gfx::setviewport(100, 100, 107, 139);  // one character wide
  gfx::moveto(0, 0);
  gfx::outgtext("HHHH");
  gfx::setviewport(0, 0, 639, 479);
  const Box b = ink_box();
  ASSERT_FALSE(b.empty());
  EXPECT_GE(b.x1, 100);
  EXPECT_LE(b.x2, 107);
  EXPECT_GE(b.y1, 100);
  EXPECT_LE(b.y2, 112);
}

}  // namespace
