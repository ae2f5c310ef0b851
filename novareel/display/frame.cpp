// The frame of the viewer's screen (its text windows and legend), the one display state and the
// drawing of the current file in the current display mode.
#include "display.h"
#include "input.h"
#include "iono.h"
#include "map.h"
#include "sndgio.h"

namespace nr {

namespace {
DisplayState the_state;
}  // namespace

DisplayState& display_state() {
  return the_state;
}

void redraw_frame() {
  ScreenInfo& s = screen_info();
  snd::hide_pointer();
  snd::wcloseall();
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kMainWindow, &s.windows[kMainWindow]);
  if (s.mouse_present) {
    snd::wopen(kLegendWindow, &s.windows[kLegendWindow]);
    set_legend_geometry();
    draw_legend();
    snd::wselect(kMainWindow);
  }
  snd::show_pointer();
}

int16_t draw_current() {
  const DisplayState& state = display_state();
  if (state.display_mode == 1)
    return iono_draw(state.display_delay, main_window_rect(), kMainWindow);
  return map_draw(kMainWindow);
}

}  // namespace nr
