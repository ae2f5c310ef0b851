// The printing tests' screen: the viewer's window layout over a known picture.
#include "print_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "print.h"
#include "sndgio.h"
#include "viewer.h"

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
  snd::wcloseall();
  gfx::setvideomode(gfx::kDefaultMode);
  platform::runtime::install(nullptr);
  fs::remove(printer_file_);
}

void PrintFixture::start(const char* script, bool mouse) {
  std::string error;
  ASSERT_TRUE(platform::install_headless(script, mouse, error)) << error;
  mouse_ = mouse;
  snd::mouse = {};
  snd::init_mouse();
  const gfx::VideoConfig text = gfx::getvideoconfig();
  ASSERT_GT(gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows), 0);
  const gfx::VideoConfig v = gfx::getvideoconfig();
  nr::ScreenInfo& s = nr::screen_info();
  s = {};
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  s.pixels_x = v.numxpixels;
  s.pixels_y = v.numypixels;
  s.text_cols = v.numtextcols;
  s.text_rows = v.numtextrows;
  s.cell_width = int16_t(v.numxpixels / v.numtextcols);
  s.cell_height = int16_t(v.numypixels / v.numtextrows);
  s.mouse_present = mouse;
  cell_width_ = s.cell_width;
  cell_height_ = s.cell_height;
  rows_ = s.text_rows;
  const int16_t r = s.text_rows;
  s.windows[nr::kMessageWindow] = {1, 1, 4, 80, 3, 7, 0, "NOVAREEL 3.01 "};
  s.windows[nr::kMainWindow] = {5, 1, r, int16_t(mouse ? 74 : 80), 0, 7, 0, ""};
  if (mouse) s.windows[nr::kLegendWindow] = {5, 75, r, 80, 0, 7, 0, ""};
  snd::wopen(nr::kMessageWindow, &s.windows[nr::kMessageWindow]);
  snd::wopen(nr::kMainWindow, &s.windows[nr::kMainWindow]);
  if (mouse) snd::wopen(nr::kLegendWindow, &s.windows[nr::kLegendWindow]);
}

int PrintFixture::small_prints_ = 0;

int16_t PrintFixture::press(uint16_t key) {
  if (key == nr::key::kF7 && nr::printer_status() == 0) ++small_prints_;
  return nr::print_screen(key);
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
  const platform::Screen& s = platform::screen();
  std::string text;
  for (int row = 1; row < 3; ++row) {  // inside the frame
    std::string line;
    for (int col = 1; col < s.text_cols - 1; ++col) line += char(s.cell(row, col).ch);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

std::string PrintFixture::printed() const {
  std::ifstream in(printer_file_, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace print_test
