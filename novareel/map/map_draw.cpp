// Drawing a sounding as a Spotgrid map: the range and frequency windows (calibration filter and
// the ionogram data link), then every echo of every pulse set at its arrival position, coloured
// by frequency, range or Doppler velocity.
#include <span>

#include "echo_physics.h"
#include "input.h"
#include "iono.h"
#include "loader.h"
#include "map.h"
#include "map_internal.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "sndgio.h"
#include "sounding.h"

namespace nr {
namespace {

using map_detail::mode_letter;
using map_detail::trunc_i32;

using snd::kKmPerBin;

// The ranges (km) and frequencies (100 Hz) whose echoes are drawn.
struct DrawWindow {
  double min_range = 0.0, max_range = 100000.0;
  int32_t min_freq = 100, max_freq = 330000;
};

DrawWindow draw_window(const snd::Sct& sct, const MapContext& map) {
  const MapSettings& s = map.settings;
  DrawWindow w;
  if (s.cal_filter == 1) w.min_range = (sct.scenarios[1].cal_index + 100) * kKmPerBin;
  if (s.data_link == 1 && mode_letter(sct) != 'K' && map.linked_ionogram != nullptr) {
    const IonoLimits iono = iono_limits(*map.linked_ionogram);
    // Before the first ionogram there are no limits to link to.
    if (iono.mode != 0) {
      w.max_range = iono.y_max;
      if (iono.y_min > w.min_range) w.min_range = iono.y_min;
      w.min_freq = trunc_i32(iono.x_min * 10000);
      w.max_freq = trunc_i32(iono.x_max * 10000);
    }
  }
  return w;
}

// What the map needs of each echo: the site's phase codes, the record stride and the
// transmitter rate of its Doppler velocities.
struct MapEchoes {
  snd::PhaseCodes codes;
  std::size_t words_per_echo = 0;
  uint16_t tx_rate = 0;
};

// Plots the echoes of one pulse set, all its records back to back in `echoes`. colour < 0:
// each echo's colour comes from its range (param 1) or Doppler velocity (param 2).
void plot_echoes(const MapContext& map, const MapEchoes& me, std::span<const int16_t> echoes,
                 double freq_hz, int16_t colour, const DrawWindow& w) {
  const int16_t colour_param = map.settings.colour_param;
  const std::size_t stride = me.words_per_echo;
  if (stride == 0) return;
  for (std::size_t at = 0; at + stride <= echoes.size(); at += stride) {
    const std::span<const int16_t> echo = echoes.subspan(at, stride);
    const double range = snd::range_bin(echo) * kKmPerBin;
    if (range < w.min_range || range > w.max_range) continue;
    snd::Position p;
    if (colour_param == 2) {
      // Position and Doppler velocity from one pass over the echo's samples.
      const snd::EchoQuantities q =
          snd::echo_quantities(me.codes, me.tx_rate, range, freq_hz, echo);
      p = q.position;
      gfx::setcolor(map_band_colour(map.bands, q.doppler));
    } else {
      p = snd::echo_position(me.codes, range, freq_hz, echo);
      gfx::setcolor(colour_param == 1 ? map_band_colour(map.bands, trunc_i32(range)) : colour);
    }
    map_point(map.settings, p.east_km, p.north_km);
  }
}

void plot_pulse_sets(ViewerCore& v, const MapContext& map, const snd::Sct& sct,
                     const DrawWindow& w) {
  const MapSettings& s = map.settings;
  const uint16_t n = pulse_set_count(v);
  const char letter = mode_letter(sct);
  const MapEchoes me{snd::phase_codes(sct), words_per_echo(v), sct.scenarios[1].tx_rate};
  for (uint16_t i = 0; i < n; ++i) {
    platform::check_stop();  // a signal ends a long drawing at once
    const snd::Pct* pct = read_pulse_set(v);
    if (pct == nullptr || !has_echo_block(v)) break;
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
          colour = map_band_colour(map.bands, trunc_i32(f));
        } else {
          raise_fatal(v, {kFatalUnknownMode, sct.mode, __LINE__, "NR_MAP"});
          return;
        }
        break;
      case 1:
      case 2:
        break;
      default:
        continue;
    }
    plot_echoes(map, me, echo_block(v), f, colour, w);
  }
}

}  // namespace

int16_t map_draw(ViewerCore& v, MapContext& map, int16_t window) {
  const MapLayout& m = map.layout;

  snd::hide_pointer();
  const int16_t previous = snd::wcurrent();
  snd::wselect(window);
  gfx::wrapon(gfx::kWrapOn);
  gfx::settextposition(1, 1);
  gfx::setcliprgn(m.left, m.top, m.right, m.bottom);
  gfx::clearscreen(gfx::kClearViewport);

  if (const snd::Sct* sct = open_sounding(v)) {
    if (map_scale(v, map, *sct)) {
      plot_pulse_sets(v, map, *sct, draw_window(*sct, map));
    } else {
      show_message(v, "Cannot create map for this file.", 4);
      snd::wprintf("%s", info_line(v));
    }
  }

  snd::wselect(previous);
  snd::show_pointer();
  return EV_GET_KEY;
}

}  // namespace nr
