// The printing tests' screen: the viewer's window layout over a known picture.
#include "print_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "print.h"
#include "sndgio.h"
#include "viewer.h"
#include "viewer_harness.h"

namespace fs = std::filesystem;

namespace print_test {

void PrintFixture::SetUp() {
  printer_file_ = fs::temp_directory_path() /
                  ("nr_print_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pcl");
  ::setenv("LPT1", printer_file_.c_str(), 1);
}

void PrintFixture::TearDown() {
  dos::printer_close();
  nr::testing::stop_viewer_screen();
  fs::remove(printer_file_);
}

void PrintFixture::start(const char* script, bool mouse) {
  std::string error;
  ASSERT_TRUE(nr::testing::start_viewer_screen(viewer(), error, script, mouse)) << error;
  mouse_ = mouse;
  const nr::ScreenInfo& s = viewer().screen;
  ASSERT_EQ(s.mouse_present, mouse);
  cell_width_ = s.cell_width;
  cell_height_ = s.cell_height;
  rows_ = s.text_rows;
  nr::testing::open_viewer_windows(viewer());
}

int PrintFixture::small_prints_ = 0;

nr::ViewerContext& viewer() {
  static nr::ViewerContext ctx;
  return ctx;
}

int16_t PrintFixture::press(uint16_t key) {
  if (key == nr::key::kF7 && nr::printer_status() == 0) ++small_prints_;
  return nr::print_screen(viewer(), viewer().print, key);
}

int PrintFixture::pattern(int x, int y) {
  return (x / 40 + (y / 30) * 3 + ((x * 7 + y * 3) % 11 == 0 ? 6 : 0)) % 16;
}

void PrintFixture::draw_pattern() {
  gfx::setviewport(0, 0, 639, 479);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      gfx::setcolor(int16_t(pattern(x, y)));
      gfx::setpixel(int16_t(x), int16_t(y));
    }
  snd::wselect(nr::kMessageWindow);
  snd::wprintf("A message before the print");
  if (mouse_) {
    snd::wselect(nr::kLegendWindow);
    snd::wprintf("<F1>");
  }
  snd::wselect(nr::kMainWindow);
}

int PrintFixture::expected_colour(int x, int y) const {
  const auto inside = [&](int top, int left, int bottom, int right) {
    return x >= (left - 1) * cell_width_ && x <= right * cell_width_ - 1 &&
           y >= (top - 1) * cell_height_ && y <= bottom * cell_height_ - 1;
  };
  if (inside(1, 1, 4, 80)) return 0;
  if (mouse_ && inside(5, 75, rows_, 80)) return 0;
  return pattern(x, y);
}

std::string PrintFixture::message_text() {
  return nr::testing::message_row(1) + "\n" + nr::testing::message_row(2) + "\n";
}

std::string PrintFixture::printed() const {
  std::ifstream in(printer_file_, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace print_test
