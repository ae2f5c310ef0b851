// Placement of the picture in the window, mouse positions, the text cursor's scan lines and the
// arrow pointer.
#include <gtest/gtest.h>

#include <vector>

#include "window_picture.h"

namespace platform {
namespace {

TEST(WindowPicture, FitsWholeMultiplesCentredElseScalesDown) {
  struct Case {
    int aw, ah, pw, ph;
    PictureRect want;
  };
  const Case cases[] = {
      {1280, 960, 640, 480, {0, 0, 1280, 960}},
      {1280, 960, 640, 400, {0, 80, 1280, 800}},
      {1000, 1000, 640, 480, {180, 260, 640, 480}},  // 1.5x room: stays 1x
      {1920, 1080, 640, 480, {320, 60, 1280, 960}},
      {320, 480, 640, 480, {0, 120, 320, 240}},  // too small: fractional, aspect kept
      {640, 100, 640, 400, {240, 0, 160, 100}},
      {0, 480, 640, 480, {}},
      {640, 480, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aw << "x" << c.ah << " " << c.pw << "x" << c.ph);
    EXPECT_EQ(fit_picture(c.aw, c.ah, c.pw, c.ph), c.want);
  }
}

TEST(WindowPicture, MousePositionsMapBothWaysAndClamp) {
  const PictureRect r = fit_picture(1280, 960, 640, 400);  // 2x, 80 lines of border above
  int px, py;
  area_to_picture(r, 640, 400, 0, 80, px, py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  area_to_picture(r, 640, 400, 1279, 879, px, py);
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 399);
  area_to_picture(r, 640, 400, -5, 10, px, py);  // above and left of the picture
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  area_to_picture(r, 640, 400, 5000, 5000, px, py);
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 399);
  for (int x : {0, 1, 320, 639}) {
    int ax, ay;
    picture_to_area(r, 640, 400, x, 200, ax, ay);
    area_to_picture(r, 640, 400, ax, ay, px, py);
    EXPECT_EQ(px, x);
    EXPECT_EQ(py, 200);
  }
  area_to_picture(PictureRect{}, 640, 400, 10, 10, px, py);  // no picture yet
  EXPECT_EQ(px, 0);
}

TEST(WindowPicture, CursorScanLinesScaleToTheCell) {
  struct Case {
    uint16_t shape;
    int cell_height;
    std::optional<std::pair<int, int>> want;
  };
  const Case cases[] = {
      {0x0707, 8, std::pair{7, 7}},    {0x0707, 16, std::pair{14, 15}},
      {0x0607, 16, std::pair{12, 15}}, {0x0007, 16, std::pair{0, 15}},
      {0x0707, 14, std::pair{12, 13}}, {0x001F, 8, std::pair{0, 7}},  // past the cell: cut
      {0x2000, 16, std::nullopt},      {0x2707, 16, std::nullopt},
      {0x0703, 16, std::nullopt},  // start below the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.shape << " " << std::dec << c.cell_height);
    EXPECT_EQ(cursor_lines(c.shape, c.cell_height), c.want);
  }
}

TEST(WindowPicture, CursorAndPointerDrawClipped) {
  constexpr int w = 16, h = 16;
  std::vector<uint32_t> pic(w * h, 0x123456);
  draw_cursor(pic, w, h, 8, 8, 8, {6, 7}, 0xAAAAAA);
  EXPECT_EQ(pic[14 * w + 8], 0xAAAAAAu);
  EXPECT_EQ(pic[15 * w + 15], 0xAAAAAAu);
  EXPECT_EQ(pic[13 * w + 8], 0x123456u);

  std::fill(pic.begin(), pic.end(), 0x123456);
  draw_pointer(pic, w, h, 2, 3);
  EXPECT_EQ(pic[3 * w + 2], 0x000000u);  // the tip: black edge
  EXPECT_EQ(pic[6 * w + 4], 0xFFFFFFu);  // inside: white
  EXPECT_EQ(pic[3 * w + 3], 0x123456u);  // beside the tip: untouched

  // Partly and wholly off the picture: only the pixels inside change.
  for (auto [x, y] : {std::pair{14, 14}, std::pair{-5, -10}, std::pair{100, 100}}) {
    draw_pointer(pic, w, h, x, y);
    draw_cursor(pic, w, h, x, y, 8, {0, 15}, 0);
  }
  EXPECT_EQ(pic[14 * w + 14], 0x000000u);
}

}  // namespace
}  // namespace platform
