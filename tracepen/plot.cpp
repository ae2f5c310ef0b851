// Sample plots: amplitude, polar and phase traces with their axes, one record read at a time.
#include "plot.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fatal.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "samples.h"
#include "sndgio.h"

namespace tracepen {

namespace {

constexpr int16_t kFrameColour = 5;
constexpr int16_t kTitleColour = 12;
constexpr int16_t kAxisColour = 7;
constexpr int16_t kTraceColour = 2;
constexpr int16_t kPhaseColour = 3;
// Tick length as a fraction of the other axis' span (a single-precision constant).
constexpr double kTickFactor = static_cast<double>(0.01f);

// The records of the pulse set being drawn; every pass seeks back to the first of them.
struct Records {
  FILE* file = nullptr;
  long first = 0;  // position of record 0
  int words = 1;   // words per record
  int count = 0;   // records in the pulse set
};

// World window over the present viewport, y upward; corners in either order. An empty range
// is widened by one so that the mapping stays defined.
void set_world(double x1, double y1, double x2, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2) x2 = x1 + 1;
  if (y1 == y2) y2 = y1 + 1;
  gfx::setwindow(true, x1, y1, x2, y2);
}

void text_at(Point p, const char* text) {
  gfx::moveto(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
  gfx::outgtext(text);
}

Point view_point(double wx, double wy) {
  const gfx::XY p = gfx::getviewcoord_w(wx, wy);
  return {p.xcoord, p.ycoord};
}

// Passes over the records from range bin `from` up to (not including) `to`, calling
// visit(bin, record); never reads beyond the pulse set's own records.
template <typename Visit>
void walk(const Records& r, int from, int to, Visit visit) {
  const int first = std::max(from, 0);
  const int last = std::min(to, r.count);  // exclusive
  EchoRecord record(r.words);
  if (first >= r.count) return;
  std::fseek(r.file, r.first + static_cast<long>(first) * 2 * r.words, SEEK_SET);
  record.read(r.file);
  visit(first, record, true);
  for (int i = first + 1; i < last; ++i) {
    platform::check_stop();  // a plot does not look at the keyboard
    record.read(r.file);
    visit(i, record, false);
  }
}

void draw_to(double x, double y, bool first) {
  if (first) {
    gfx::moveto_w(x, y);
  } else {
    gfx::lineto_w(x, y);
  }
}

void ampmodeplot(const Records& r, const Settings& s, int view_width) {
  set_world(left_margin_x(s.start, s.end), s.minimum, s.end, s.maximum);
  drawaxis(s, 1, view_width);
  if (s.mode != kModeMs) drawaxis(s, 0, view_width);
  if (s.mode != kModeX && s.mode != kModeY && s.mode != kModeRms && s.mode != kModeMs) {
    fatal(kFatalProgram, "Invalid mode ampmodeplot()", __LINE__);
  }
  gfx::setcolor(kTraceColour);
  walk(r, s.start, s.end, [&](int bin, const EchoRecord& rec, bool first) {
    const int16_t x = rec.x(s.pulse, s.receiver);
    const int16_t y = rec.y(s.pulse, s.receiver);
    double v = 0;
    switch (s.mode) {
      case kModeX:
        v = x;
        break;
      case kModeY:
        v = y;
        break;
      case kModeRms:
        v = rmsval(x, y);
        break;
      default:
        v = msval(x, y);
        break;
    }
    draw_to(bin, v, first);
  });
}

void polarplot(const Records& r, const Settings& s, int view_width) {
  set_world(s.minimum, s.minimum, s.maximum, s.maximum);
  Settings axes = s;
  axes.start = static_cast<int16_t>(s.minimum);
  axes.end = static_cast<int16_t>(s.maximum);
  drawaxis(axes, 1, view_width);
  drawaxis(axes, 0, view_width);
  gfx::setcolor(kTraceColour);
  walk(r, s.start, s.end, [&](int, const EchoRecord& rec, bool first) {
    draw_to(rec.x(s.pulse, s.receiver), rec.y(s.pulse, s.receiver), first);
  });
}

void phaseplot(const Records& r, Settings s, int view_width) {
  s.maximum = 180;
  s.minimum = -180;
  set_world(left_margin_x(s.start, s.end), s.minimum, s.end, s.maximum);
  drawaxis(s, 0, view_width);
  gfx::setcolor(kPhaseColour);
  walk(r, s.start, s.end, [&](int bin, const EchoRecord& rec, bool first) {
    draw_to(bin, phaseval(rec.x(s.pulse, s.receiver), rec.y(s.pulse, s.receiver)), first);
  });
}

void write_information(const PulseSetHeader& h, const Settings& s) {
  const int32_t hz = static_cast<int32_t>(static_cast<uint32_t>(h.base_freq) * 100u);
  snd::wprintf("Total echoes %u  Base frequency %sHz\n", static_cast<unsigned>(h.n_echoes),
               snd::lcommas(hz));
  // %i shows these 16-bit fields as the 16-bit int they are passed as.
  snd::wprintf("Index %i  Tiks %li  Attenuation RF : %idB  IF : %idB\n",
               static_cast<int16_t>(h.index), static_cast<long>(h.tik),
               static_cast<int16_t>(h.rf_atten), static_cast<int16_t>(h.if_atten));
  const char* mode = s.mode < kModes ? kModeWords[s.mode] : "?";
  snd::wprintf("Plot Mode %s  Start %u  End %u  Max %li Min %li\n", mode,
               static_cast<unsigned>(static_cast<uint16_t>(s.start)),
               static_cast<unsigned>(static_cast<uint16_t>(s.end)), static_cast<long>(s.maximum),
               static_cast<long>(s.minimum));
}

}  // namespace

void open_plot_windows(int rows) {
  const auto r = static_cast<int16_t>(rows);
  snd::winspec info{static_cast<int16_t>(r - 3), 21, r, 80, 0, 2, 0, ""};
  snd::winspec prompt{static_cast<int16_t>(r - 3), 1, r, 20, 0, 3, 0, ""};
  snd::wcloseall();
  snd::wopen(2, &info);
  snd::wopen(1, &prompt);
}

int framearea(const Areas& areas, const Area& a) {
  const Area& f = areas.full;
  gfx::setcolor(kFrameColour);
  gfx::setviewport(f.x1, f.y1, f.x2, f.y2);
  gfx::rectangle(gfx::kBorder, a.x1, a.y1, a.x2, a.y2);
  gfx::setviewport(static_cast<int16_t>(a.x1 + 2), static_cast<int16_t>(a.y1 + 2),
                   static_cast<int16_t>(a.x2 - 2), static_cast<int16_t>(a.y2 - 2));
  gfx::clearscreen(gfx::kClearViewport);
  return (a.x2 - 2) - (a.x1 + 2) + 1;
}

void drawaxis(const Settings& s, int which, int view_width) {
  if (which == 1) {
    gfx::setcolor(kTitleColour);
    char title[64];
    std::snprintf(title, sizeof title, "Rx %i Pulse %i Set %i", s.receiver + 1, s.pulse + 1,
                  s.pulse_set + 1);
    gfx::moveto_w(s.end, s.maximum);
    const gfx::XY corner = gfx::getcurrentposition();
    text_at(title_corner({corner.xcoord, corner.ycoord}, gfx::getgtextextent(title)), title);

    gfx::setcolor(kAxisColour);
    const int32_t step = tickstep(span32(s.start, s.end));
    const double tick = kTickFactor * (static_cast<double>(s.maximum) - s.minimum);
    gfx::moveto_w(s.start, 0);
    gfx::lineto_w(s.end, 0);
    const std::vector<int32_t> ticks = ticks_between(s.start, s.end, step);
    std::vector<std::string> texts;
    std::vector<Label> labels;
    for (const int32_t i : ticks) {
      gfx::moveto_w(i, tick);
      gfx::lineto_w(i, -tick);
      texts.push_back(std::to_string(i));
      const int width = gfx::getgtextextent(texts.back().c_str());
      labels.push_back({xlabel_corner(view_point(i, -2 * tick), width), width});
    }
    // A blank character's width between a moved end label and its neighbour.
    const int gap = gfx::getgtextextent("0");
    const auto placed = place_xlabels(labels, view_width, gap);
    for (std::size_t k = 0; k < placed.size(); ++k)
      if (placed[k]) text_at(*placed[k], texts[k].c_str());
  } else {
    gfx::setcolor(kAxisColour);
    gfx::moveto_w(0, s.minimum);
    gfx::lineto_w(0, s.maximum);
    const int32_t step = tickstep(span32(s.minimum, s.maximum));
    const double tick = kTickFactor * (static_cast<double>(s.end) - s.start);
    std::vector<std::string> texts;
    std::vector<Label> labels;
    for (const int32_t i : ticks_between(s.minimum, s.maximum, step)) {
      gfx::moveto_w(tick, i);
      gfx::lineto_w(-tick, i);
      texts.push_back(std::to_string(i));
      const int width = gfx::getgtextextent(texts.back().c_str());
      labels.push_back({ylabel_corner(view_point(-2 * tick, i), width), width});
    }
    const auto placed = place_ylabels(labels, view_point(0, 0).x, view_width);
    for (std::size_t k = 0; k < placed.size(); ++k)
      if (placed[k]) text_at(*placed[k], texts[k].c_str());
  }
}

void plotpulse(const DataFile& file, Settings& s, const Areas& areas, int rows) {
  // A pulse set kept from a larger file is brought into this file's range first.
  if (s.pulse_set >= file.pulse_sets()) {
    s.pulse_set = static_cast<int16_t>(std::max<int32_t>(file.pulse_sets() - 1, 0));
  }
  // Pulse set 0 lies just after the sounding header whatever follows: a file with no pulse
  // sets shows it with a header of zeros and no echoes. Only a later pulse set can be missed.
  const long pos = s.pulse_set == 0 ? file.first() : file.find(s.pulse_set);
  if (s.pulse_set != 0 && pos == 0) {
    fatal(kFatalProgram, "Read past EOF accessing pulse set", __LINE__);
  }
  const PulseSetHeader h = file.read_header(pos);
  const Records records{file.file(), pos + 22, file.words_per_record(), h.n_echoes};
  const int n = h.n_echoes;
  if (s.start > n) s.start = 0;
  if (s.end - s.start > n) s.end = static_cast<int16_t>(s.start + n);

  open_plot_windows(rows);
  snd::wselect(2);
  write_information(h, s);
  snd::wselect(1);

  const Settings kept = s;
  switch (s.mode) {
    case kModeX:
    case kModeY:
    case kModeRms:
      ampmodeplot(records, s, framearea(areas, areas.single));
      break;
    case kModeXY:
      s.mode = kModeX;
      ampmodeplot(records, s, framearea(areas, areas.upper));
      s.mode = kModeY;
      ampmodeplot(records, s, framearea(areas, areas.lower));
      break;
    case kModePolar:
      polarplot(records, s, framearea(areas, areas.polar));
      break;
    case kModePolarBoth:
      s.receiver = 0;
      polarplot(records, s, framearea(areas, areas.left_square));
      s.receiver = 1;
      polarplot(records, s, framearea(areas, areas.right_square));
      break;
    case kModeMs: {
      const int view_width = framearea(areas, areas.single);
      ampmodeplot(records, s, view_width);
      phaseplot(records, s, view_width);
      break;
    }
    case kModeMsBoth:
      s.mode = kModeMs;
      for (int rx = 0; rx < 2; ++rx) {
        s.receiver = static_cast<int16_t>(rx);
        const int view_width = framearea(areas, rx == 0 ? areas.upper : areas.lower);
        ampmodeplot(records, s, view_width);
        phaseplot(records, s, view_width);
      }
      break;
    default:
      fatal(kFatalProgram, "Bad Mode specification", __LINE__);
  }
  s.mode = kept.mode;
  s.receiver = kept.receiver;
}

}  // namespace tracepen
