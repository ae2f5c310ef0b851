// The Spotgrid map display: echo arrival positions east and north of the site, coloured by
// frequency, range or Doppler; its layout, zoom operations and settings keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "iono.h"
#include "sounding.h"
#include "viewer.h"
#include "zoom_area.h"

namespace nr {

// ---- The map's records.

// The settings the keys and the zoom change; they survive across files.
struct MapSettings {
  int16_t colour_param = 0;    // 0 frequency, 1 range, 2 Doppler
  int16_t colour_scaling = 0;  // 0 automatic, 1 logarithmic, 2 linear
  int16_t symbol = 0;          // 0 point, 1 cross
  int16_t km_scale = 1;        // 1 normal, 2 doubled
  int16_t doppler_scale = 2;   // the Doppler scale spans +-600 / doppler_scale m/s
  int16_t cal_filter = 0;      // 1: echoes inside the calibration pulse's range are left out
  int16_t data_link = 1;       // 1: only the frequencies and ranges the ionogram showed last
  double win_xmin = -500, win_xmax = 500;  // km east
  double win_ymin = -500, win_ymax = 500;  // km north
};

// Screen layout in pixels: the map area (left, top, right, bottom), its size and the unit u with
// the tick, half-tick and legend band sizes derived from it.
struct MapLayout {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t width = 0, height = 0;
  int16_t u = 0, q = 0, h2 = 0, c3 = 0, h3 = 0, b = 0;
};

// Colour scale: T0 (low end) to T15 (high end); band k covers (Tk, Tk+1].
using BandLimits = std::array<int32_t, 16>;

// The map of one viewer: its settings, screen layout, the colour scale of the map drawn last,
// and the data link: the ionogram whose last limits the map follows while data_link is 1
// (none: nothing to follow).
struct MapContext {
  MapSettings settings;
  MapLayout layout;
  BandLimits bands{};
  const IonoState* linked_ionogram = nullptr;
};

// Computes the map's screen layout from the main window's text rectangle (start-up).
void map_layout(MapContext& map, const ScreenInfo& screen, const TextRect& rect);
// Draws the current sounding as a map in text window `window`. Returns EV_GET_KEY.
int16_t map_draw(ViewerCore& v, MapContext& map, int16_t window);
// Initial settings, window included (before the first map).
void map_defaults(MapContext& map);
void map_reset_window(MapContext& map);

void map_fill_zoom(const MapContext& map, ZoomArea& zoom);
void map_apply_zoom(MapContext& map, const ZoomArea& zoom);
int map_hit(const MapContext& map, int16_t x, int16_t y);

// Map settings keys while display_mode is 0.
int16_t map_keys(ViewerCore& v, MapContext& map, uint16_t key);

// ---- The map's drawing steps (also used by tests and benchmarks).

// Colours of bands 0 to 14, bottom to top.
inline constexpr std::array<int16_t, 15> kMapColourOrder = {1, 9,  3, 11, 6, 2, 10, 14,
                                                            8, 12, 4, 13, 5, 7, 15};

// Builds the colour scale of a sounding and draws the frame; nothing when the sounding cannot be
// mapped (mode P, a stepped-range mode, an unknown mode).
std::optional<BandLimits> map_scale(ViewerCore& v, MapContext& map, const snd::Sct& sct);
// Frame, ticks, legend, texts and numbers; leaves the viewport and world window set for plotting.
void map_frame(const ViewerCore& v, const MapContext& map, const BandLimits& limits,
               const snd::Sct& sct);
// Band 0-14 of a value on a colour scale, and its colour.
int map_band(const BandLimits& limits, int32_t value);
int16_t map_band_colour(const BandLimits& limits, int32_t value);
// Plots one echo at a world position (km east, km north) with the settings' symbol.
void map_point(const MapSettings& settings, double east, double north);

}  // namespace nr
