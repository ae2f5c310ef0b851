// The ionogram display: draws the current sounding as an ionogram (modes I and B as echo dots,
// P and K as plots along the pulse-set sweep), its zoom operations and its settings keys.
#pragma once

#include <cstdint>
#include <string>

#include "viewer.h"
#include "zoom_area.h"

namespace nr {

// Draws the current sounding; delay is display_delay (ms) before each pulse set, rect the main
// window's text rectangle, window the text window (2). Returns EV_GET_KEY.
int16_t iono_draw(int16_t delay, const TextRect& rect, int16_t window);

// Index 0-9 of base_freq (units of 100 Hz) in the SCT's frequency table, 10 for none.
int freq_index(int32_t base_freq, const snd::Sct& sct);

void iono_fill_zoom(ZoomArea& zoom);
void iono_apply_zoom(const ZoomArea& zoom);
// 1 when the screen point lies in the plot area of the last drawing.
int iono_hit(int16_t x, int16_t y);

// The limits of the last set-up or zoom and their mode letter (the map's data link).
struct IonoLimits {
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  char mode = 0;  // 0 before the first drawing
};
IonoLimits iono_limits();

// Ionogram settings keys (F2, F11) while display_mode is 1.
int16_t iono_keys(DisplayState& state, uint16_t key);

}  // namespace nr
