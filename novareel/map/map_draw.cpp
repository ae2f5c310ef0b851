// Drawing a sounding as a Spotgrid map: the range and frequency windows (calibration filter and
// the ionogram data link), then every echo of every pulse set at its arrival position, coloured
// by frequency, range or Doppler velocity.
#include <span>

#include "input.h"
#include "iono.h"
#include "loader.h"
#include "map.h"
#include "map_internal.h"
#include "phase.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "sndgio.h"
#include "sounding.h"

namespace nr {
namespace {

using map_detail::mode_letter;
using map_detail::round_i32;
using map_detail::trunc_i32;

constexpr double kKmPerBin = 0.15;

// The ranges (km) and frequencies (100 Hz) whose echoes are drawn.
struct DrawWindow {
  double min_range = 0.0, max_range = 100000.0;
  int32_t min_freq = 100, max_freq = 330000;
};

DrawWindow draw_window(const snd::Sct& sct, const MapSettings& s) {
  DrawWindow w;
  if (s.cal_filter == 1) w.min_range = (sct.scenarios[1].cal_index + 100) * kKmPerBin;
  if (s.data_link == 1 && mode_letter(sct) != 'K') {
    const IonoLimits iono = iono_limits();
    // Before the first ionogram there are no limits to link to.
    if (iono.mode != 0) {
      w.max_range = iono.y_max;
      if (iono.y_min > w.min_range) w.min_range = iono.y_min;
      // The ionogram's limits in MHz carry the single-precision factor of its axis (20 MHz is
      // 19.99999994): rounded to the nearest 100 Hz, a pulse set at either end stays inside.
      w.min_freq = round_i32(iono.x_min * 10000);
      w.max_freq = round_i32(iono.x_max * 10000);
    }
  }
  return w;
}

// Plots the echoes of the pulse set read last. colour < 0: each echo's colour comes from its
// range (param 1) or Doppler velocity (param 2).
void plot_echoes(const snd::Pct& pct, double freq_hz, int16_t colour, int16_t colour_param,
                 uint16_t tx_rate, const DrawWindow& w) {
  for (uint16_t e = 0; e < pct.n_echoes; ++e) {
    const std::span<const int16_t> echo = echo_record(e);
    const double range = snd::range_bin(echo) * kKmPerBin;
    if (range < w.min_range || range > w.max_range) continue;
    Position p;
    if (colour_param == 2) {
      // Position and Doppler velocity from one pass over the echo's samples.
      const EchoPhysics q = echo_physics(tx_rate, range, freq_hz, echo);
      p = q.position;
      gfx::setcolor(map_band_colour(q.doppler));
    } else {
      p = echo_position(range, freq_hz, echo);
      gfx::setcolor(colour_param == 1 ? map_band_colour(trunc_i32(range)) : colour);
    }
    map_point(p.east_km, p.north_km);
  }
}

void plot_pulse_sets(const snd::Sct& sct, const MapSettings& s, const DrawWindow& w) {
  const uint16_t n = pulse_set_count();
  const char letter = mode_letter(sct);
  const uint16_t tx_rate = sct.scenarios[1].tx_rate;
  for (uint16_t i = 0; i < n; ++i) {
    platform::check_stop();  // a signal ends a long drawing at once
    const snd::Pct* pct = read_pulse_set();
    if (pct == nullptr || !has_echo_block()) break;
    if (static_cast<int16_t>(pct->mean_noise) <= 0) continue;
    if (pct->base_freq < w.min_freq || pct->base_freq > w.max_freq) continue;
    const double f = pct->base_freq * 100.0;
    int16_t colour = -1;
    switch (s.colour_param) {
      case 0:
        if (letter == 'K') {
          const int k = freq_index(pct->base_freq, sct);
          if (k < 0 || k >= 10) continue;  // a frequency outside the table has no colour
          colour = kMapColourOrder[k];
        } else if (letter == 'I' || letter == 'B') {
          colour = map_band_colour(trunc_i32(f));
        } else {
          fatal_error(8, sct.mode.c_str(), __LINE__, "NR_MAP");
        }
        break;
      case 1:
      case 2:
        break;
      default:
        continue;
    }
    plot_echoes(*pct, f, colour, s.colour_param, tx_rate, w);
  }
}

}  // namespace

int16_t map_draw(int16_t window) {
  const MapSettings& s = map_settings();
  const MapLayout& m = map_layout_info();

  snd::hide_pointer();
  const int16_t previous = snd::wcurrent();
  snd::wselect(window);
  gfx::wrapon(gfx::kWrapOn);
  gfx::settextposition(1, 1);
  gfx::setcliprgn(m.left, m.top, m.right, m.bottom);
  gfx::clearscreen(gfx::kClearViewport);

  map_detail::set_map_on_screen(false);
  if (const snd::Sct* sct = open_sounding()) {
    if (map_scale(*sct)) {
      map_detail::set_map_on_screen(true);
      phase_setup(*sct);
      plot_pulse_sets(*sct, s, draw_window(*sct, s));
    } else {
      show_message("Cannot create map for this file.", 4);
      snd::wprintf("%s", info_line());
    }
  }

  snd::wselect(previous);
  snd::show_pointer();
  return EV_GET_KEY;
}

}  // namespace nr
