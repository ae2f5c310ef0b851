// Plot geometry that needs no screen: the plot areas of a graphics mode, the tick spacing,
// the ticks of an axis, the left margin of the amplitude plots and the label positions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tracepen {

// A rectangle in screen pixels, corners included.
struct Area {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Areas {
  Area full, single, upper, lower, polar, left_square, right_square;
};

// The plot areas of a mode width x pixels wide, y high with rows text rows, from 16-bit
// truncating divisions. The plots keep the last five text rows free.
Areas compute_areas(int16_t width, int16_t height, int16_t rows);

// Tick spacing for a span: 1, 2, 5 times a power of ten from 1 up to 100000.
int32_t tickstep(int32_t span);

// A span hi - lo as a 32-bit value, held at the 32-bit limits instead of wrapping.
int32_t span32(int64_t lo, int64_t hi);

// The multiples of step strictly between lo and hi, except 0.
std::vector<int32_t> ticks_between(int64_t lo, int64_t hi, int32_t step);

// Left edge of the world window of the amplitude and phase plots: a tenth of the span left
// of start, for the Y labels (16-bit arithmetic as the settings are 16-bit).
int16_t left_margin_x(int16_t start, int16_t end);

// Label corners in view pixels: X-axis labels are centred under the tick point, Y-axis
// labels end at the tick point and stand 5 pixels above it.
struct Point {
  int x = 0, y = 0;
};
Point xlabel_corner(Point at, int width);
Point ylabel_corner(Point at, int width);
// Title corner from the top right corner of the plot.
Point title_corner(Point top_right, int width);

// A label at its corner, `width` pixels wide.
struct Label {
  Point corner;
  int width = 0;
};

// Where the labels of one X axis stand in a view `view_width` pixels wide (x from 0): a label
// that the view's edge would cut is moved inside it when it then keeps `gap` pixels clear of
// the labels beside it, and is left out otherwise (no value: not drawn). A cut label could
// read as another number ("-2000" as "000").
std::vector<std::optional<Point>> place_xlabels(const std::vector<Label>& labels, int view_width,
                                                int gap);

// Where the labels of one Y axis stand: right-aligned left of the axis (their corners as
// given) when all of them fit inside the view; otherwise all of them mirrored to the right of
// the axis at `axis_x`, starting as far right of it as they ended left of it. A label that
// fits on neither side is left out.
std::vector<std::optional<Point>> place_ylabels(const std::vector<Label>& labels, int axis_x,
                                                int view_width);

}  // namespace tracepen
