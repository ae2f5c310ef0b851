// Axes, ticks, text and the colour scale, in points.
#include "plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace sndday {

namespace {

constexpr double kTickPt = 3;
constexpr double kFontPt = 8;
constexpr double kLineWidthPt = 0.6;

// Anchors of the colour scale (dark blue through green to yellow), evenly spaced in t.
constexpr std::array<Rgb, 6> kScale = {{{0.267, 0.005, 0.329},
                                        {0.231, 0.322, 0.545},
                                        {0.129, 0.569, 0.549},
                                        {0.369, 0.788, 0.384},
                                        {0.741, 0.875, 0.149},
                                        {0.993, 0.906, 0.144}}};

std::string number_text(double v) {
  char buf[32];
  if (std::fabs(v - std::round(v)) < 1e-9)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Value ticks: linear steps of 1, 2 or 5 times a power of ten giving about 5 to 10 ticks;
// logarithmic axes get 1, 2, 5 per decade.
std::vector<double> value_ticks(const Panel& p) {
  std::vector<double> ticks;
  if (p.log_v) {
    for (double decade = std::pow(10, std::floor(std::log10(p.v0))); decade <= p.v1; decade *= 10)
      for (double m : {1.0, 2.0, 5.0})
        if (p.inside_v(m * decade)) ticks.push_back(m * decade);
    return ticks;
  }
  const double span = p.v1 - p.v0;
  double step = std::pow(10, std::floor(std::log10(span / 5)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (span / (step * m) <= 10) {
      step *= m;
      break;
    }
  for (double v = std::ceil(p.v0 / step) * step; v <= p.v1 + step * 1e-9; v += step)
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
  return ticks;
}

}  // namespace

Rgb intensity_colour(double t) {
  t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * (kScale.size() - 1);
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), kScale.size() - 2);
  const double f = t - static_cast<double>(i);
  const Rgb a = kScale[i], b = kScale[i + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

double Panel::py(double value) const {
  const double f = log_v ? (std::log(value) - std::log(v0)) / (std::log(v1) - std::log(v0))
                         : (value - v0) / (v1 - v0);
  return y + h - f * h;
}

void draw_text(cairo_t* cr, double x, double y, const std::string& text, double align,
               double size) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_move_to(cr, x - align * ext.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

void draw_axes(cairo_t* cr, const Panel& p, const std::string& value_label, bool show_time) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, kLineWidthPt);
  cairo_rectangle(cr, p.x, p.y, p.w, p.h);
  cairo_stroke(cr);
  const double span_h = p.t1 - p.t0;
  auto tick = [&](double hour, bool major, const char* label) {
    const double x = p.px(hour);
    const double len = major ? 2 * kTickPt : kTickPt;
    cairo_move_to(cr, x, p.y + p.h);
    cairo_line_to(cr, x, p.y + p.h - len);
    cairo_move_to(cr, x, p.y);
    cairo_line_to(cr, x, p.y + len);
    cairo_stroke(cr);
    if (show_time && label != nullptr) draw_text(cr, x, p.y + p.h + kFontPt + 2, label, 0.5, kFontPt);
  };
  const char* unit = "UT (hours)";
  if (span_h <= 48) {
    // A tick every hour, a label every 3 hours.
    for (int hour = static_cast<int>(std::ceil(p.t0)); hour <= p.t1; ++hour) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%02d", ((hour % 24) + 24) % 24);
      tick(hour, hour % 3 == 0, hour % 3 == 0 ? buf : nullptr);
    }
  } else {
    // A tick a day; labelled by date (every few days so that labels do not meet), or by month
    // for a span of more than two months.
    const bool months = span_h > 24 * 62;
    unit = months ? "UT (month)" : "UT (date)";
    const int label_every = std::max(1, static_cast<int>(span_h / 24 / 10));
    int day_no = 0;
    for (double hour = std::ceil(p.t0 / 24) * 24; hour <= p.t1; hour += 24, ++day_no) {
      const std::time_t t = static_cast<std::time_t>(p.epoch + static_cast<int64_t>(hour * 3600));
      std::tm tm{};
      gmtime_r(&t, &tm);
      char buf[16];
      if (months) {
        std::strftime(buf, sizeof buf, "%b", &tm);
        if (tm.tm_mday == 1) tick(hour, true, buf);
        else if (span_h <= 24 * 200) tick(hour, false, nullptr);
      } else {
        std::strftime(buf, sizeof buf, "%m-%d", &tm);
        tick(hour, day_no % label_every == 0, day_no % label_every == 0 ? buf : nullptr);
      }
    }
  }
  if (show_time) draw_text(cr, p.x + p.w / 2, p.y + p.h + 2 * kFontPt + 5, unit, 0.5, kFontPt);
  for (double v : value_ticks(p)) {
    const double y = p.py(v);
    cairo_move_to(cr, p.x, y);
    cairo_line_to(cr, p.x + kTickPt, y);
    cairo_move_to(cr, p.x + p.w, y);
    cairo_line_to(cr, p.x + p.w - kTickPt, y);
    cairo_stroke(cr);
    draw_text(cr, p.x - 2, y + kFontPt / 3, number_text(v), 1, kFontPt);
  }
  if (value_label.empty()) {
    cairo_restore(cr);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, p.x - 24, p.y + p.h / 2);
  cairo_rotate(cr, -M_PI / 2);
  draw_text(cr, 0, 0, value_label, 0.5, kFontPt);
  cairo_restore(cr);
  cairo_restore(cr);
}

void draw_title(cairo_t* cr, double width, const std::string& title) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  draw_text(cr, width / 2, 16, title, 0.5, 11);
  cairo_restore(cr);
}

void draw_colour_bar(cairo_t* cr, double x, double y, double w, double h, double low,
                     double high, const std::string& label) {
  cairo_save(cr);
  constexpr int kSteps = 64;
  for (int i = 0; i < kSteps; ++i) {
    const Rgb c = intensity_colour((i + 0.5) / kSteps);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, x, y + h - (i + 1) * h / kSteps, w, h / kSteps + 0.2);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, kLineWidthPt);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  draw_text(cr, x + w + 2, y + h, number_text(std::round(low)), 0, kFontPt);
  draw_text(cr, x + w + 2, y + kFontPt, number_text(std::round(high)), 0, kFontPt);
  draw_text(cr, x + w / 2, y - 4, label, 0.5, kFontPt);
  cairo_restore(cr);
}

}  // namespace sndday
