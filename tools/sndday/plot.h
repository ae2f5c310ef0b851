// Drawing helpers of sndday's pictures: a panel with its world-to-point mapping (time in UT
// hours across, a linear or logarithmic value up), its axes with ticks, labels and units, the
// picture's title, the colour scale of intensities and its colour bar.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace sndday {

struct Rgb {
  double r, g, b;
};

// Colour of an intensity t in [0, 1] on a perceptually even dark-to-bright scale.
Rgb intensity_colour(double t);

struct Panel {
  // Plot area in points: left, top, width, height.
  double x = 0, y = 0, w = 0, h = 0;
  // World: hours (UT) across, value up.
  double t0 = 0, t1 = 24;
  int64_t epoch = 0;  // UT seconds at hour 0 (for the dates of long spans)
  double v0 = 0, v1 = 1;
  bool log_v = false;

  double px(double hours) const { return x + (hours - t0) / (t1 - t0) * w; }
  double py(double value) const;
  bool inside_v(double value) const { return value >= v0 && value <= v1; }
};

// Axes of a panel: a frame, time ticks along the bottom (hours for a span of two days at most,
// labelled every 3 hours; days, labelled by date, for longer spans; months for a long span),
// value ticks at the left with the label text (units in it).
void draw_axes(cairo_t* cr, const Panel& p, const std::string& value_label, bool show_time);
// The title centred above everything.
void draw_title(cairo_t* cr, double width, const std::string& title);
// A vertical colour bar at (x, y) of w x h points from low to high, labelled.
void draw_colour_bar(cairo_t* cr, double x, double y, double w, double h, double low,
                     double high, const std::string& label);
// Text with its left edge (align 0), centre (0.5) or right edge (1) at x, baseline at y.
void draw_text(cairo_t* cr, double x, double y, const std::string& text, double align = 0,
               double size = 8);

}  // namespace sndday
