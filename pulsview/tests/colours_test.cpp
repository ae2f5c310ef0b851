// Colours, in process on the headless screen: the header pages' labels green and values white,
// the key bar's keys white on the bar's green, and the reading warnings' blinking "WARNING".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixture.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "pulsview.h"
#include "support/scratch.h"

namespace pvtest {
namespace {

// Colour of the cell at (row, col) of the browse window's text area (50-row screen); cells
// are indexed from 0.
int page_fg(int row, int col) {
  return platform::screen().cell(row + 3, col).fg;
}

// Starts the headless screen once. The script accepts the directory question and picks the
// first file, for the browse passes of the warning tests (each runs in its own child process).
void start_platform() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("SNDVIDEO", "headless", 1);
  setenv("SNDKEYS", "Enter Enter", 1);
  platform::init("pulsview_colours", platform::Preference::TerminalFirst);
  gfx::settextrows(gfx::kMaxTextRows);
}

TEST(Colours, LabelsGreenValuesWhite) {
  start_platform();
  Sounding snd;
  snd.sct.hptx_status = 6;
  pv::pass.sct = snd.sct;
  pv::pass.npsets = 3;
  pv::layout({1, 1, 50, 80});
  pv::pass.browse.title = "";
  snd::wcloseall();
  snd::wopen(pv::kWinWhole, &pv::pass.whole);
  snd::wopen(pv::kWinBar, &pv::pass.titlebar);
  snd::wopen(pv::kWinEcho, &pv::pass.echo);
  snd::wopen(pv::kWinPage, &pv::pass.browse);

  struct Case {
    void (*page)();
    int row, col, fg;
  };
  const Case cases[] = {
      {pv::page_general, 2, 2, 2},      // "Created"
      {pv::page_general, 10, 28, 15},   // npsets
      {pv::page_general, 13, 27, 15},   // file name
      {pv::page_txrx, 2, 25, 15},       // hptx_status
      {pv::page_txrx, 2, 45, 15},       // ON
      {pv::page_txrx, 2, 32, 2},        // "High Volts"
      {pv::page_skytsg, 5, 12, 15},     // threshold
      {pv::page_skytsg, 9, 2, 2},       // ADC offset label
      {pv::page_skytsg, 9, 8, 15},      // ADC offset value
      {pv::page_receivers, 2, 24, 15},  // receivers
      {pv::page_receivers, 8, 5, 2},    // "Rx 1"
  };
  for (const Case& c : cases) {
    c.page();
    EXPECT_EQ(page_fg(c.row, c.col), c.fg) << "(" << c.row << ", " << c.col << ")";
  }
  pv::keybar();
  EXPECT_EQ(platform::screen().cell(1, 2).fg, 2);    // "<"
  EXPECT_EQ(platform::screen().cell(1, 3).fg, 15);   // "E" of ESC
  EXPECT_EQ(platform::screen().cell(1, 62).fg, 15);  // "A" of Any
}

// At exit (the script is used up while the warning waits for its key): writes the colours of
// "WARNING" and of the text after it to stderr.
void report_warning_colours() {
  const platform::Screen& sc = platform::screen();
  for (int r = 0; r < sc.text_rows; ++r) {
    std::string row;
    for (int c = 0; c < sc.text_cols; ++c) row += static_cast<char>(sc.cell(r, c).ch);
    const size_t at = row.find("WARNING - ");
    if (at == std::string::npos) continue;
    const platform::Cell& w = sc.cell(r, static_cast<int>(at));
    const platform::Cell& rest = sc.cell(r, static_cast<int>(at) + 10);
    std::fprintf(stderr, "WARNING %d%s, text %d%s\n", w.fg, w.blink ? " blinking" : "", rest.fg,
                 rest.blink ? " blinking" : "");
    return;
  }
  std::fprintf(stderr, "no warning on screen\n");
}

// One browse pass over the file in a scratch directory, up to the warning's key.
[[noreturn]] void browse_until_warning(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) std::_Exit(99);
  setenv("TEXTMODE", "1 1 50 80", 1);  // no row change, so no exit action redraws the screen
  unsetenv("DATADIR");
  platform::at_exit(report_warning_colours);
  pv::browse();
  std::_Exit(98);
}

TEST(Colours, ReadingWarningsBlink) {
  start_platform();
  struct Case {
    const char* name;
    void (*damage)(Sounding&, std::vector<uint8_t>&);
    const char* colours;
  };
  const Case cases[] = {
      {"size error", [](Sounding&, std::vector<uint8_t>& b) { b.resize(b.size() - 40); },
       "WARNING 4 blinking, text 4\n"},
      {"count warning",
       [](Sounding& s, std::vector<uint8_t>& b) {
         s.sct.pct_count = 5;
         const auto head = snd::encode_sct(s.sct);
         std::copy(head.begin(), head.end(), b.begin());
       },
       "WARNING 12 blinking, text 4\n"},
  };
  for (const Case& c : cases) {
    Sounding snd;
    snd.add_set(25000, 3);
    snd.add_set(26000, 2);
    std::vector<uint8_t> bytes = snd.bytes();
    c.damage(snd, bytes);
    const testsupport::ScratchDir dir("pv_colours");
    write_bytes((dir / "a.snd").string(), bytes);
    EXPECT_EXIT(browse_until_warning(dir.path().string()), testing::ExitedWithCode(3), c.colours)
        << c.name;
  }
}

}  // namespace
}  // namespace pvtest
