// The pictures, drawn in points on a 7 x 5 inch page.
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>

#include "plot.h"

namespace sndday {

using snd::scaler::Characteristic;

namespace {

constexpr double kMarkerPt = 1.4;
constexpr double kLinePt = 0.7;
constexpr double kFaintAlpha = 0.3;
constexpr double kSecondsPerHour = 3600;
// A gap longer than this many median sounding intervals breaks the lines and the columns.
constexpr double kGapIntervals = 1.5;
constexpr double kRangeCellKm = 5;
// Spans longer than this many days draw daily medians over the single values.
constexpr double kLongSpanDays = 7;

struct SeriesStyle {
  Characteristic c;
  Rgb colour;
  bool dashed;
};

constexpr SeriesStyle kFrequencySeries[] = {
    {Characteristic::foF2, {0.80, 0.10, 0.10}, false},
    {Characteristic::fxF2, {0.95, 0.55, 0.10}, true},
    {Characteristic::foF1, {0.10, 0.60, 0.20}, false},
    {Characteristic::foE, {0.10, 0.30, 0.85}, false},
    {Characteristic::foEs, {0.60, 0.20, 0.70}, false},
    {Characteristic::MUF3000F2, {0.15, 0.15, 0.15}, true},
};
constexpr SeriesStyle kHeightSeries[] = {
    {Characteristic::hpF, {0.80, 0.10, 0.10}, false},
    {Characteristic::hpF2, {0.95, 0.55, 0.10}, false},
    {Characteristic::hpE, {0.10, 0.30, 0.85}, false},
};

std::size_t index_of(Characteristic c) {
  return static_cast<std::size_t>(c);
}

double median_interval(const std::vector<int64_t>& times) {
  std::vector<double> d;
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] > times[i - 1]) d.push_back(double(times[i] - times[i - 1]));
  if (d.empty()) return 900;
  std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
  return d[d.size() / 2];
}

std::vector<int64_t> series_times(const Span& span) {
  std::vector<int64_t> t;
  for (const auto& p : span.series) t.push_back(p.time);
  return t;
}

std::vector<int64_t> sounding_times(const Span& span) {
  std::vector<int64_t> t;
  for (const Sounding* s : span.soundings) t.push_back(s->time);
  return t;
}

void set_colour(cairo_t* cr, Rgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

double nice_ceiling(double v, double step) {
  return std::max(step, std::ceil(v / step) * step);
}

// Daily medians of one characteristic (time at noon of each UT day), for long spans.
std::vector<SeriesPoint> daily_medians(const Span& span, std::size_t k) {
  std::map<int64_t, std::vector<double>> days;
  for (const SeriesPoint& pt : span.series)
    if (!std::isnan(pt.value[k])) days[pt.time - ((pt.time % 86400) + 86400) % 86400].push_back(pt.value[k]);
  std::vector<SeriesPoint> out;
  for (auto& [day, values] : days) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    SeriesPoint p;
    p.time = day + 43200;
    p.value.fill(NAN);
    p.confidence.fill(1);
    p.value[k] = values[values.size() / 2];
    out.push_back(p);
  }
  return out;
}

void draw_points(cairo_t* cr, const Span& span, const std::vector<SeriesPoint>& points,
                 const Panel& p, const SeriesStyle& style, double max_gap_s, double marker,
                 double alpha_all) {
  const std::size_t k = index_of(style.c);
  cairo_set_line_width(cr, kLinePt);
  if (style.dashed) {
    const double dash[] = {2.5, 1.5};
    cairo_set_dash(cr, dash, 2, 0);
  }
  const SeriesPoint* prev = nullptr;
  for (const SeriesPoint& pt : points) {
    const double v = pt.value[k];
    if (std::isnan(v)) {
      prev = nullptr;
      continue;
    }
    if (prev != nullptr && double(pt.time - prev->time) <= max_gap_s) {
      const bool faint = prev->confidence[k] < kFaintBelow || pt.confidence[k] < kFaintBelow;
      set_colour(cr, style.colour, (faint ? kFaintAlpha : 1) * alpha_all);
      cairo_move_to(cr, p.px(span_hours(span, prev->time)), p.py(prev->value[k]));
      cairo_line_to(cr, p.px(span_hours(span, pt.time)), p.py(v));
      cairo_stroke(cr);
    }
    prev = &pt;
  }
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const SeriesPoint& pt : points) {
    const double v = pt.value[k];
    if (std::isnan(v)) continue;
    set_colour(cr, style.colour, (pt.confidence[k] < kFaintBelow ? kFaintAlpha : 1) * alpha_all);
    const double x = p.px(span_hours(span, pt.time)), y = p.py(v);
    if (pt.manual[k])
      cairo_rectangle(cr, x - 1.6 * marker, y - 1.6 * marker, 3.2 * marker, 3.2 * marker);
    else
      cairo_arc(cr, x, y, marker, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// A series: every sounding's value as a marker joined by lines; over more than a week the
// values as faint dots under their daily medians.
void draw_series(cairo_t* cr, const Span& span, const Panel& p, const SeriesStyle& style,
                 double max_gap_s) {
  cairo_save(cr);
  cairo_rectangle(cr, p.x, p.y, p.w, p.h);
  cairo_clip(cr);
  if (double(span.end - span.start) <= kLongSpanDays * 86400) {
    draw_points(cr, span, span.series, p, style, max_gap_s, kMarkerPt, 1);
  } else {
    SeriesStyle dots = style;
    dots.dashed = false;
    draw_points(cr, span, span.series, p, dots, 0, 0.35, 0.25);
    draw_points(cr, span, daily_medians(span, index_of(style.c)), p, style, 1.5 * 86400, 0.9, 1);
  }
  cairo_restore(cr);
}

void draw_legend(cairo_t* cr, double x, double y, const SeriesStyle* styles, std::size_t n) {
  cairo_save(cr);
  for (std::size_t i = 0; i < n; ++i) {
    const double row = y + 11 * double(i);
    set_colour(cr, styles[i].colour);
    cairo_set_line_width(cr, kLinePt);
    if (styles[i].dashed) {
      const double dash[] = {2.5, 1.5};
      cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_move_to(cr, x, row - 3);
    cairo_line_to(cr, x + 12, row - 3);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_arc(cr, x + 6, row - 3, kMarkerPt, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    draw_text(cr, x + 16, row, snd::scaler::info(styles[i].c).name);
  }
  cairo_restore(cr);
}

std::string title_of(const Span& span, const std::string& what) {
  return (span.station.empty() ? std::string() : span.station + "   ") + span.title_date + "   " +
         what;
}

Panel time_panel(const Span& span, double x, double y, double w, double h) {
  Panel p;
  p.x = x;
  p.y = y;
  p.w = w;
  p.h = h;
  p.t0 = 0;
  p.t1 = double(span.end - span.start) / kSecondsPerHour;
  p.epoch = span.start;
  return p;
}

// The frequency limits of the span's soundings, and whether their sweeps are logarithmic.
void frequency_limits(const Span& span, Panel& p) {
  double lo = std::numeric_limits<double>::infinity(), hi = 0;
  bool log_sweep = false;
  for (const Sounding* s : span.soundings) {
    for (const auto& c : s->columns) {
      lo = std::min(lo, c.freq_mhz);
      hi = std::max(hi, c.freq_mhz);
    }
    log_sweep = log_sweep || s->logarithmic_sweep;
  }
  if (!(hi > 0)) {
    lo = 1;
    hi = 20;
  }
  p.log_v = log_sweep && lo > 0;
  p.v0 = p.log_v ? lo : std::floor(lo);
  p.v1 = p.log_v ? hi * 1.02 : std::ceil(hi);
  if (p.v1 <= p.v0) p.v1 = p.v0 + 1;
}

// The dB limits of the intensities drawn.
void intensity_limits(const std::vector<double>& values, double& lo, double& hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (double v : values)
    if (!std::isnan(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  if (!(hi >= lo)) {
    lo = 0;
    hi = 1;
  }
  lo = std::floor(lo / 5) * 5;
  hi = std::max(lo + 5, std::ceil(hi / 5) * 5);
}

// Column i of the soundings: from its time to the next one's, or one interval where the next
// is further than kGapIntervals intervals away (the gap shows).
std::pair<double, double> column_hours(const Span& span, std::size_t i, double interval_s) {
  const int64_t t = span.soundings[i]->time;
  double until = double(t) + interval_s;
  if (i + 1 < span.soundings.size()) {
    const double next = double(span.soundings[i + 1]->time);
    if (next - double(t) <= interval_s * kGapIntervals) until = next;
  }
  return {span_hours(span, t), (until - double(span.start)) / kSecondsPerHour};
}

void fill_cell(cairo_t* cr, const Panel& p, double h0, double h1, double v0, double v1, double t) {
  const Rgb c = intensity_colour(t);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  const double x0 = p.px(h0), x1 = p.px(h1);
  const double y0 = p.py(std::max(v0, p.v0)), y1 = p.py(std::min(v1, p.v1));
  cairo_rectangle(cr, x0, y1, std::max(x1 - x0, 0.3), std::max(y0 - y1, 0.3));
  cairo_fill(cr);
}

}  // namespace

double span_hours(const Span& span, int64_t t) {
  return double(t - span.start) / kSecondsPerHour;
}

SeriesPoint series_point(const snd::scaler::Record& r) {
  SeriesPoint p;
  p.time = r.time;
  for (std::size_t k = 0; k < snd::scaler::kCharacteristicCount; ++k) {
    p.value[k] = r.result.values[k].value;
    p.confidence[k] = r.result.values[k].confidence;
    p.manual[k] = r.origin[k] != snd::scaler::ValueOrigin::Auto;
  }
  return p;
}

bool draw_characteristics(const Span& span, Format format, const std::string& path,
                          std::string& error) {
  const Layout layout;
  Canvas canvas(format, path, layout.width_pt, layout.height_pt);
  cairo_t* cr = canvas.cr();
  draw_title(cr, layout.width_pt, title_of(span, "scaled characteristics"));

  double fmax = 0, hmax = 0;
  for (const auto& pt : span.series) {
    for (const auto& s : kFrequencySeries)
      if (!std::isnan(pt.value[index_of(s.c)])) fmax = std::max(fmax, pt.value[index_of(s.c)]);
    for (const auto& s : kHeightSeries)
      if (!std::isnan(pt.value[index_of(s.c)])) hmax = std::max(hmax, pt.value[index_of(s.c)]);
  }
  Panel freq = time_panel(span, 50, 28, 360, 150);
  freq.v0 = 0;
  freq.v1 = nice_ceiling(fmax * 1.05, 5);
  Panel height = time_panel(span, 50, 200, 360, 110);
  height.v0 = 0;
  height.v1 = nice_ceiling(hmax * 1.05, 100);
  const double gap = median_interval(series_times(span)) * kGapIntervals;
  draw_axes(cr, freq, "frequency (MHz)", false);
  draw_axes(cr, height, "virtual height (km)", true);
  for (const auto& s : kFrequencySeries) draw_series(cr, span, freq, s, gap);
  for (const auto& s : kHeightSeries) draw_series(cr, span, height, s, gap);
  draw_legend(cr, 420, 40, kFrequencySeries, std::size(kFrequencySeries));
  draw_legend(cr, 420, 212, kHeightSeries, std::size(kHeightSeries));
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  draw_text(cr, 420, 120, "faint: confidence < 0.5", 0, 6.5);
  draw_text(cr, 420, 130, "square: manual value", 0, 6.5);
  return canvas.finish(error);
}

FtiPanels fti_layout(const Span& span) {
  FtiPanels out;
  const double xs[2] = {50, 270}, ys[2] = {32, 186};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      Panel p = time_panel(span, xs[col], ys[row], 195, 125);
      frequency_limits(span, p);
      out.panels[std::size_t(row * 2 + col)] = p;
    }
  return out;
}

bool draw_fti(const Span& span, Format format, const std::string& path, std::string& error) {
  const Layout layout;
  Canvas canvas(format, path, layout.width_pt, layout.height_pt);
  cairo_t* cr = canvas.cr();
  draw_title(cr, layout.width_pt, title_of(span, "frequency-time intensity"));
  const FtiPanels fp = fti_layout(span);
  std::vector<double> all;
  for (const Sounding* s : span.soundings)
    for (const auto& c : s->columns) all.insert(all.end(), {c.e_o_db, c.e_x_db, c.f_o_db, c.f_x_db});
  double lo, hi;
  intensity_limits(all, lo, hi);
  const double interval = median_interval(sounding_times(span));
  for (std::size_t i = 0; i < span.soundings.size(); ++i) {
    const Sounding& s = *span.soundings[i];
    const auto [h0, h1] = column_hours(span, i, interval);
    std::vector<FrequencyColumn> cols = s.columns;
    std::sort(cols.begin(), cols.end(),
              [](const FrequencyColumn& a, const FrequencyColumn& b) { return a.freq_mhz < b.freq_mhz; });
    for (std::size_t j = 0; j < cols.size(); ++j) {
      const double f0 = cols[j].freq_mhz;
      double f1 = j + 1 < cols.size() ? cols[j + 1].freq_mhz
                                      : (j > 0 ? f0 + (f0 - cols[j - 1].freq_mhz) : f0 * 1.01);
      if (f1 <= f0) continue;  // fixed-frequency repeats: the first is drawn
      const double db[4] = {cols[j].e_o_db, cols[j].e_x_db, cols[j].f_o_db, cols[j].f_x_db};
      for (std::size_t k = 0; k < 4; ++k)
        if (!std::isnan(db[k])) fill_cell(cr, fp.panels[k], h0, h1, f0, f1, (db[k] - lo) / (hi - lo));
    }
  }
  static const char* const kNames[4] = {"E (90-130 km) O", "E X", "F (200-600 km) O", "F X"};
  for (std::size_t k = 0; k < 4; ++k) {
    const Panel& p = fp.panels[k];
    draw_axes(cr, p, k % 2 == 0 ? "frequency (MHz)" : "", k >= 2);
    cairo_set_source_rgb(cr, 0, 0, 0);
    draw_text(cr, p.x + 3, p.y + 9, kNames[k], 0, 7);
  }
  draw_colour_bar(cr, 478, 60, 10, 220, lo, hi, "dB");
  return canvas.finish(error);
}

Panel rti_layout(const Span& span, const Band&) {
  Panel p = time_panel(span, 50, 32, 400, 270);
  double rmax = 0;
  for (const Sounding* s : span.soundings)
    for (const auto& e : s->band) rmax = std::max(rmax, e.range_km);
  p.v0 = 0;
  p.v1 = nice_ceiling(rmax * 1.05, 100);
  return p;
}

bool draw_rti(const Span& span, const Band& band, Format format, const std::string& path,
              std::string& error) {
  const Layout layout;
  Canvas canvas(format, path, layout.width_pt, layout.height_pt);
  cairo_t* cr = canvas.cr();
  char what[96];
  std::snprintf(what, sizeof what, "range-time intensity %.2f-%.2f MHz", band.low_mhz, band.high_mhz);
  draw_title(cr, layout.width_pt, title_of(span, what));
  const Panel p = rti_layout(span, band);
  std::vector<double> all;
  for (const Sounding* s : span.soundings)
    for (const auto& e : s->band) all.push_back(e.amplitude_db);
  double lo, hi;
  intensity_limits(all, lo, hi);
  const double interval = median_interval(sounding_times(span));
  for (std::size_t i = 0; i < span.soundings.size(); ++i) {
    const auto [h0, h1] = column_hours(span, i, interval);
    std::map<int, double> cells;  // range cell -> strongest dB
    for (const auto& e : span.soundings[i]->band) {
      const int cell = static_cast<int>(e.range_km / kRangeCellKm);
      auto [it, fresh] = cells.emplace(cell, e.amplitude_db);
      if (!fresh) it->second = std::max(it->second, e.amplitude_db);
    }
    for (const auto& [cell, db] : cells)
      fill_cell(cr, p, h0, h1, cell * kRangeCellKm, (cell + 1) * kRangeCellKm, (db - lo) / (hi - lo));
  }
  draw_axes(cr, p, "virtual range (km)", true);
  draw_colour_bar(cr, 470, 60, 10, 220, lo, hi, "dB");
  return canvas.finish(error);
}

std::vector<uint8_t> reduce_ionogram(const std::vector<uint8_t>& rgb) {
  constexpr int kW = 640 / kReduction, kH = 480 / kReduction;
  std::vector<uint8_t> out(std::size_t(kW) * kH * 3, 0);
  for (int by = 0; by < kH; ++by)
    for (int bx = 0; bx < kW; ++bx) {
      uint32_t colours[kReduction * kReduction];
      int counts[kReduction * kReduction] = {};
      int n = 0;
      for (int y = 0; y < kReduction; ++y)
        for (int x = 0; x < kReduction; ++x) {
          const uint8_t* p = &rgb[(std::size_t(by * kReduction + y) * 640 + std::size_t(bx * kReduction + x)) * 3];
          const uint32_t c = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
          if (c == 0) continue;
          int k = 0;
          while (k < n && colours[k] != c) ++k;
          if (k == n) colours[n++] = c;
          ++counts[k];
        }
      int best = -1;
      for (int k = 0; k < n; ++k)
        if (best < 0 || counts[k] > counts[best]) best = k;
      if (best < 0) continue;
      uint8_t* d = &out[(std::size_t(by) * kW + std::size_t(bx)) * 3];
      d[0] = uint8_t(colours[best] >> 16);
      d[1] = uint8_t(colours[best] >> 8);
      d[2] = uint8_t(colours[best]);
    }
  return out;
}

namespace {

constexpr int kStackedColumns = 6;
constexpr int kCellW = 640 / kReduction, kCellH = 480 / kReduction;
constexpr int kStackedLeft = 24, kStackedTop = 60, kStackedGap = 8, kStackedLabel = 22;

}  // namespace

CellDots stacked_cell(std::size_t i) {
  return {kStackedLeft + int(i % kStackedColumns) * (kCellW + kStackedGap),
          kStackedTop + int(i / kStackedColumns) * (kCellH + kStackedLabel)};
}

bool draw_stacked(const Span& span, int64_t every, const IonogramRenderer& render, Format format,
                  const std::string& path, std::string& error) {
  const Layout layout;
  Canvas canvas(format, path, layout.width_pt, layout.height_pt);
  cairo_t* cr = canvas.cr();
  draw_title(cr, layout.width_pt, title_of(span, "ionograms"));
  // The first sounding of each step.
  std::vector<const Sounding*> chosen;
  int64_t next_step = span.start;
  for (const Sounding* s : span.soundings) {
    if (s->time < next_step) continue;
    chosen.push_back(s);
    next_step = span.start + ((s->time - span.start) / every + 1) * every;
  }
  // Points per dot of the PNG: the cells land on whole dots there.
  const double pt = kPointsPerInch / kPngDotsPerInch;
  const std::size_t cells = std::size_t(kStackedColumns) * 4;
  for (std::size_t i = 0; i < chosen.size() && i < cells; ++i) {
    const CellDots at = stacked_cell(i);
    const double x = at.x * pt, y = at.y * pt;
    const std::vector<uint8_t> rgb = render ? render(chosen[i]->path) : std::vector<uint8_t>{};
    if (rgb.size() == 640u * 480u * 3u) {
      const std::vector<uint8_t> small = reduce_ionogram(rgb);
      cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCellW, kCellH);
      cairo_surface_flush(img);
      unsigned char* data = cairo_image_surface_get_data(img);
      const int stride = cairo_image_surface_get_stride(img);
      for (int row = 0; row < kCellH; ++row)
        for (int col = 0; col < kCellW; ++col) {
          const uint8_t* src = &small[(std::size_t(row) * kCellW + std::size_t(col)) * 3];
          auto* px = reinterpret_cast<uint32_t*>(data + row * stride) + col;
          *px = (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
        }
      cairo_surface_mark_dirty(img);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, pt, pt);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(img);
    } else {
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_rectangle(cr, x, y, kCellW * pt, kCellH * pt);
      cairo_fill(cr);
    }
    char label[16];
    const std::time_t t = chosen[i]->time;
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(label, sizeof label, "%H:%M UT", &tm);
    cairo_set_source_rgb(cr, 0, 0, 0);
    draw_text(cr, x + kCellW * pt / 2, y + kCellH * pt + 8, label, 0.5, 6.5);
  }
  if (chosen.size() > cells) {
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    draw_text(cr, layout.width_pt / 2, layout.height_pt - 8,
              std::to_string(chosen.size() - cells) + " more steps not shown (--every)", 0.5, 7);
  }
  return canvas.finish(error);
}

}  // namespace sndday
