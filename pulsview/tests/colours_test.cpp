// The header pages' colours, in process on the headless screen: labels green, values white, the
// key bar's keys white on the bar's green.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "gfx.h"
#include "platform.h"
#include "pulsview.h"
#include "screen.h"

namespace pvtest {
namespace {

// Colour of the cell at (row, col) of the browse window's text area (50-row screen); cells
// are indexed from 0.
int page_fg(int row, int col) {
  return platform::screen().cell(row + 3, col).fg;
}

TEST(Colours, LabelsGreenValuesWhite) {
  setenv("SNDVIDEO", "headless", 1);
  setenv("SNDKEYS", "", 1);
  platform::init("pulsview_colours", platform::Preference::TerminalFirst);
  gfx::settextrows(gfx::kMaxTextRows);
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

}  // namespace
}  // namespace pvtest
