// The zoom record the displays fill with their plot area and limits and take new limits from.
#pragma once

#include <cstdint>

namespace nr {

struct ZoomArea {
  int16_t view_left = 0, view_top = 0, view_right = 0, view_bottom = 0;  // screen pixels
  int16_t band_x1 = 0, band_y1 = 0, band_x2 = 0, band_y2 = 0;  // relative to the plot's top left
  double x_max = 0;
  double x_min = 0;
  double y_max = 0;
  double y_min = 0;
};

}  // namespace nr
