// Stand-ins for the ionogram, map and printing libraries while they are not part of the build:
// the drawing opens the current sounding through the loader, writes its info line and reads its
// pulse sets, so that every step of the viewer runs. Each section is compiled only when its
// library is missing.
#include <cstdio>

#include "dos.h"
#include "loader.h"
#include "sndgio.h"
#include "viewer.h"
#include "zoom_area.h"

#if defined(NR_STUB_IONO) || defined(NR_STUB_MAP)
namespace nr {
namespace {

// Axis limits of a stand-in display, changed by the zoom.
struct StandInLimits {
  double x_min, x_max, y_min, y_max;
};

// The stand-in's plot area: the main window less a margin of a few cells.
void plot_area(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom) {
  const ScreenInfo& s = screen_info();
  const TextRect r = main_window_rect();
  left = int16_t((r.left + 7) * s.cell_width);
  top = int16_t((r.top + 3) * s.cell_height);
  right = int16_t((r.right - 2) * s.cell_width - 1);
  bottom = int16_t((r.bottom - 3) * s.cell_height - 1);
}

int hit(int16_t x, int16_t y) {
  int16_t left, top, right, bottom;
  plot_area(left, top, right, bottom);
  return x >= left && x <= right && y >= top && y <= bottom;
}

void fill(ZoomArea& z, const StandInLimits& l) {
  plot_area(z.view_left, z.view_top, z.view_right, z.view_bottom);
  z.x_min = l.x_min;
  z.x_max = l.x_max;
  z.y_min = l.y_min;
  z.y_max = l.y_max;
}

// Writes the sounding's info line and what its pulse sets hold into window.
int16_t draw(const char* name, int16_t delay, int16_t window, const StandInLimits& l) {
  snd::wselect(window);
  snd::wclear(window);
  const snd::Sct* sct = open_sounding();
  if (sct == nullptr) return EV_GET_KEY;
  snd::wprintf("%s", info_line());
  long echoes = 0;
  unsigned sets = 0;
  for (uint16_t i = 0; i < pulse_set_count(); ++i) {
    if (delay > 0) dos::delay_ms(uint32_t(delay));
    const snd::Pct* pct = read_pulse_set();
    if (pct == nullptr || !has_echo_block()) break;
    ++sets;
    echoes += pct->n_echoes;
  }
  snd::wprintf("%s of mode %s: %u pulse sets, %ld echoes\n", name, sct->mode.c_str(), sets, echoes);
  snd::wprintf("Limits x %.2f to %.2f, y %.2f to %.2f\n", l.x_min, l.x_max, l.y_min, l.y_max);
  return EV_GET_KEY;
}

}  // namespace
}  // namespace nr
#endif

#ifdef NR_STUB_IONO
#include "iono.h"

namespace nr {
namespace {
constexpr StandInLimits kIonoDefaults{1, 20, 0, 800};
StandInLimits iono_state = kIonoDefaults;
}  // namespace

int16_t iono_draw(int16_t delay, const TextRect&, int16_t window) {
  return draw("Ionogram", delay, window, iono_state);
}
int freq_index(int32_t base_freq, const snd::Sct& sct) {
  for (int i = 0; i < 10; ++i)
    if (sct.freq_table[std::size_t(i)] == base_freq * 100) return i;
  return 10;
}
void iono_fill_zoom(ZoomArea& zoom) {
  fill(zoom, iono_state);
}
void iono_apply_zoom(const ZoomArea& zoom) {
  iono_state = {zoom.x_min, zoom.x_max, zoom.y_min, zoom.y_max};
}
int iono_hit(int16_t x, int16_t y) {
  return hit(x, y);
}
IonoLimits iono_limits() {
  return {iono_state.x_min, iono_state.x_max, iono_state.y_min, iono_state.y_max, 'I'};
}
int16_t iono_keys(DisplayState& state, uint16_t key) {
  if (state.display_mode != 1) return EV_GET_KEY;
  if (key == key::kF2) {
    iono_state = kIonoDefaults;
    return EV_DRAW;
  }
  return EV_GET_KEY;
}
}  // namespace nr
#endif

#ifdef NR_STUB_MAP
#include "map.h"

namespace nr {
namespace {
constexpr StandInLimits kMapDefaults{-500, 500, -500, 500};
StandInLimits map_state = kMapDefaults;
}  // namespace

void map_layout(const TextRect&) {}
int16_t map_draw(int16_t window) {
  return draw("Spotgrid map", 0, window, map_state);
}
void map_defaults() {
  map_state = kMapDefaults;
}
void map_reset_window() {
  map_state = kMapDefaults;
}
void map_fill_zoom(ZoomArea& zoom) {
  fill(zoom, map_state);
}
void map_apply_zoom(const ZoomArea& zoom) {
  map_state = {zoom.x_min, zoom.x_max, zoom.y_min, zoom.y_max};
}
int map_hit(int16_t x, int16_t y) {
  return hit(x, y);
}
int16_t map_keys(DisplayState& state, uint16_t key) {
  if (state.display_mode != 0) return EV_GET_KEY;
  if (key == key::kF2) {
    map_state = kMapDefaults;
    return EV_DRAW;
  }
  return EV_GET_KEY;
}
}  // namespace nr
#endif

#ifdef NR_STUB_PRINT
#include "print.h"

namespace nr {
int16_t print_screen(uint16_t) {
  return EV_REDRAW_ALL;
}
}  // namespace nr
#endif
