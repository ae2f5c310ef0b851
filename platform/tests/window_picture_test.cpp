// Placement of the picture in the window, mouse positions, the text cursor's scan lines and the
// arrow pointer.
#include "window_picture.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(WindowPicture, ChangedAreasAreRunsOfRowsAsWideAsTheirChanges) {
  constexpr int w = 10, h = 8;
  const std::vector<uint32_t> before(w * h, 1);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // (x, y) of the pixels that differ
    std::vector<PixelArea> want;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{3, 4}}, {{3, 4, 4, 5}}},
      {"a run of rows, widest change counts", {{2, 1}, {7, 2}, {4, 3}}, {{2, 1, 8, 4}}},
      {"two runs", {{0, 0}, {9, 6}, {5, 7}}, {{0, 0, 1, 1}, {5, 6, 10, 8}}},
      {"corners", {{0, 0}, {9, 7}}, {{0, 0, 1, 1}, {9, 7, 10, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> after = before;
    for (auto [x, y] : c.changed) after[size_t(y * w + x)] = 2;
    EXPECT_EQ(changed_areas(before, after, w, h), c.want) << c.what;
  }
  // Too many runs: one area over them all.
  std::vector<uint32_t> striped = before;
  for (int y = 0; y < h; y += 2) striped[size_t(y * w + y)] = 2;
  EXPECT_EQ(changed_areas(before, striped, w, h, 2), (std::vector<PixelArea>{{0, 0, 7, 7}}));
  // A picture of another size (nothing shown yet): all of it.
  EXPECT_EQ(changed_areas({}, before, w, h), (std::vector<PixelArea>{{0, 0, w, h}}));
}

TEST(WindowPicture, ScaledAreasMatchTheWholePictureScaled) {
  // A picture of distinct pixels, scaled whole and area by area into targets of the same place:
  // every area lands where the whole picture put those pixels, and only there.
  constexpr int pw = 12, ph = 9;
  std::vector<uint32_t> pic(pw * ph);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint32_t(0x100 + i);
  struct Case {
    int tw, th;
  };
  for (const Case c : {Case{24, 18}, Case{30, 20}, Case{7, 5}, Case{12, 9}, Case{40, 9}}) {
    SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th);
    const PictureRect r = fit_picture(c.tw, c.th, pw, ph);
    std::vector<uint32_t> whole(size_t(c.tw * c.th), 0);
    const PictureRect all =
        scale_area(pic, pw, ph, r, {0, 0, pw, ph}, whole.data(), c.tw, c.tw, c.th);
    EXPECT_EQ(all, r);
    for (const PixelArea a : {PixelArea{0, 0, 1, 1}, PixelArea{3, 2, 8, 5}, PixelArea{11, 8, 12, 9},
                              PixelArea{5, 0, 6, ph}, PixelArea{-4, -4, 40, 40}}) {
      std::vector<uint32_t> part(size_t(c.tw * c.th), 0);
      const PictureRect done = scale_area(pic, pw, ph, r, a, part.data(), c.tw, c.tw, c.th);
      for (int y = 0; y < c.th; ++y)
        for (int x = 0; x < c.tw; ++x) {
          const uint32_t v = part[size_t(y * c.tw + x)];
          const bool inside =
              x >= done.x && x < done.x + done.w && y >= done.y && y < done.y + done.h;
          if (inside) {
            ASSERT_EQ(v, whole[size_t(y * c.tw + x)]) << x << "," << y;
            const int i = int(v) - 0x100;
            ASSERT_TRUE(i % pw >= a.x0 && i % pw < a.x1 && i / pw >= a.y0 && i / pw < a.y1);
          } else {
            ASSERT_EQ(v, 0u) << x << "," << y;
          }
        }
      // Every pixel of the area that the whole picture shows is in the written rectangle.
      for (int y = 0; y < c.th; ++y)
        for (int x = 0; x < c.tw; ++x) {
          const uint32_t v = whole[size_t(y * c.tw + x)];
          if (v == 0) continue;
          const int i = int(v) - 0x100;
          if (i % pw >= a.x0 && i % pw < a.x1 && i / pw >= a.y0 && i / pw < a.y1) {
            ASSERT_EQ(part[size_t(y * c.tw + x)], v) << x << "," << y;
          }
        }
    }
  }
}

}  // namespace
}  // namespace platform
