// The frame of the viewer's screen (its text windows and legend) and the drawing of the current
// file in the current display mode.
#include "display.h"
#include "input.h"
#include "iono.h"
#include "map.h"
#include "sndgio.h"

namespace nr {

void redraw_frame(ViewerContext& ctx) {
  ScreenInfo& s = ctx.screen;
  snd::hide_pointer();
  snd::wcloseall();
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kMainWindow, &s.windows[kMainWindow]);
  if (s.mouse_present) {
    snd::wopen(kLegendWindow, &s.windows[kLegendWindow]);
    set_legend_geometry(ctx);
    draw_legend(ctx);
    snd::wselect(kMainWindow);
  }
  snd::show_pointer();
}

int16_t draw_current(ViewerContext& ctx) {
  const DisplayState& state = ctx.display;
  if (state.display_mode == kIonogramDisplay)
    return iono_draw(ctx, ctx.iono, state.display_delay, main_window_rect(ctx.screen), kMainWindow);
  return map_draw(ctx, ctx.map, kMainWindow);
}

}  // namespace nr
