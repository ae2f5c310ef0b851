// Prints made by the novareel program itself: the full page of a drawn ionogram written to a
// file and turned back into a page by pcl2png, and a small print of the map sent through a
// pipe, each matching the program's own screenshot taken before the key.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "page_check.h"
#include "pcl_rules.h"
#include "session.h"
#include "support/run.h"
#include "support/scratch.h"

namespace print_test {
namespace {

namespace fs = std::filesystem;
using nr::testing::Image;
using nr::testing::read_png;

// The screen palette as the viewer sets it: the VGA colours with 4, 6 and 8 changed
// (6-bit values).
constexpr int kViewerPalette[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {63, 0, 30},  {42, 0, 42},  {0, 55, 45},  {42, 42, 42},
                                       {63, 35, 0},  {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The palette index of a screenshot colour: the nearest palette entry, -1 when none is close.
int palette_index(uint32_t rgb) {
  int best = -1, best_distance = 3 * 6 * 6 + 1;
  for (int i = 0; i < 16; ++i) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int shot = int(rgb >> (16 - 8 * c)) & 0xFF;
      const int d = shot - kViewerPalette[i][c] * 255 / 63;
      distance += d * d;
    }
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// The screen colours a print reads: the screenshot's, with the message window (text rows 1 to 4
// of 8 pixels) blanked to 0 as the print does; without a mouse there is no legend to blank.
std::vector<int> printed_screen(const Image& shot) {
  std::vector<int> colours(640 * 480, 0);
  if (shot.width != 640 || shot.height != 480) {
    ADD_FAILURE() << "screenshot of " << shot.width << " x " << shot.height;
    return colours;
  }
  for (int y = 32; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int index = palette_index(shot.at(x, y));
      if (index < 0) ADD_FAILURE() << "no palette colour at " << x << "," << y;
      colours[size_t(y) * 640 + size_t(x)] = index < 0 ? 0 : index;
    }
  return colours;
}

class ProgramPrints : public nr::testing::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    // One I-mode sounding, so that the first file of the list is the one drawn.
    write_samples({"95123000.SND"});
  }
};

TEST_F(ProgramPrints, FullPageOfTheIonogramToAFileIsTheScreen) {
  const fs::path pcl = dir_ / "ionogram.pcl", page_png = dir_ / "ionogram-page.png";
  const nr::testing::Outcome r = run("Enter Enter" + shot("ionogram") + "F6 wait(100000) Esc y",
                                     {"SNDMOUSE=0", "LPT1=" + pcl.string()});
  ASSERT_EQ(r.status, 2) << r.err;
  const std::vector<int> screen = printed_screen(read_png(dir_ / "ionogram.png"));

  const testsupport::RunResult converted =
      testsupport::run_program(testsupport::bin_path("pcl2png"), {pcl.string(), page_png.string()});
  ASSERT_EQ(converted.status, 0) << converted.err;
  const Image page = read_png(page_png);
  ASSERT_EQ(page.width, 1488);
  ASSERT_EQ(page.height, 2104);
  // A quarter turn, 3 x 3 dots per screen pixel through the dither: page dot (x, y) shows
  // screen pixel (y / 3, 479 - x / 3); beyond the picture the page is white.
  expect_page(page, [&screen](int x, int y) -> uint32_t {
    if (x >= 1440 || y >= 1920) return 0xFFFFFF;
    const int colour = screen[size_t(479 - x / 3) * 640 + size_t(y / 3)];
    return page_rgb(print_rules::kEightColour, print_rules::kDither[colour][y % 3][x % 3]);
  });
}

TEST_F(ProgramPrints, SmallPrintOfTheMapThroughAPipeIsTheScreen) {
  const fs::path pcl = dir_ / "map.pcl";
  const nr::testing::Outcome r = run("Enter Enter F3" + shot("map") + "F7 wait(100000) Esc y",
                                     {"SNDMOUSE=0", "LPT1=|cat > '" + pcl.string() + "'"});
  ASSERT_EQ(r.status, 2) << r.err;
  const std::vector<int> screen = printed_screen(read_png(dir_ / "map.png"));
  // The run's first small print goes to the left of the page.
  const std::string want = print_rules::small_print(
      [&screen](int x, int y) { return screen[size_t(y) * 640 + size_t(x)]; }, true);
  const std::string got = testsupport::read_file(pcl);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "the bytes differ";
}

}  // namespace
}  // namespace print_test
