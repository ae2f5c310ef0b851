// The Spotgrid map display: echo arrival positions east and north of the site, coloured by
// frequency, range or Doppler; its layout, zoom operations and settings keys.
#pragma once

#include <cstdint>

#include "viewer.h"
#include "zoom_area.h"

namespace nr {

// Computes the map's screen layout from the main window's text rectangle (start-up).
void map_layout(const TextRect& rect);
// Draws the current sounding as a map in text window `window`. Returns EV_GET_KEY.
int16_t map_draw(int16_t window);
// Initial settings, window included (before the first map).
void map_defaults();
void map_reset_window();

void map_fill_zoom(ZoomArea& zoom);
void map_apply_zoom(const ZoomArea& zoom);
int map_hit(int16_t x, int16_t y);

// Map settings keys while display_mode is 0.
int16_t map_keys(DisplayState& state, uint16_t key);

}  // namespace nr
