// The overlay's pictures: over the ionogram the scaled traces (O points as small squares, X
// points as small crosses), the cusps as short vertical ticks, the heights as short horizontal
// ticks and a text box of the values in the plot's upper right; on the Spotgrid map the drift
// arrow from the centre with its speed; the pointer readout in the information row. Marks of the
// operator are drawn in their own colour.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display.h"
#include "graph_world.h"
#include "input.h"
#include "loader.h"
#include "overlay.h"
#include "overlay_internal.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace sc = snd::scaler;
using C = sc::Characteristic;

namespace {

// Colours of the 16-colour palette that stand out from the echo colours (10, 12, 14).
constexpr int16_t kOColour = 15;       // white
constexpr int16_t kXColour = 11;       // light cyan
constexpr int16_t kAutoTick = 15;      // the autoscaler's values
constexpr int16_t kManualTick = 13;    // the operator's (light magenta)
constexpr int16_t kBoxText = 15;
constexpr int16_t kBoxManualText = 13;
constexpr int16_t kBoxTitle = 11;
constexpr int kTickHalf = 8;           // half length of a tick, pixels
constexpr double kArrowFullScale = 500.0;  // m/s drawn as half the map square
constexpr const char* kLabelFont = "h8 w5 t'modern'";

struct Row {
  C c;
  const char* label;
  int decimals;
};
constexpr Row kBoxRows[] = {{C::foF2, "foF2", 2},    {C::fxF2, "fxF2", 2},
                            {C::foF1, "foF1", 2},    {C::foE, "foE", 2},
                            {C::hpF, "h'F", 0},      {C::hpE, "h'E", 0},
                            {C::fmin, "fmin", 2},    {C::MUF3000F2, "MUF(3000)", 1},
                            {C::M3000F2, "M", 2}};
constexpr int kBoxWidth = 20;

// Modes I and B: frequency across, virtual range up.
bool sweep_mode(const std::string& mode) {
  return !mode.empty() && (mode[0] == 'I' || mode[0] == 'i' || mode[0] == 'B' || mode[0] == 'b');
}

void line(int x0, int y0, int x1, int y1) {
  gfx::moveto(int16_t(x0), int16_t(y0));
  gfx::lineto(int16_t(x1), int16_t(y1));
}

const sc::Trace* layer_trace(const sc::ScaleResult& r, sc::Layer layer, sc::Polarization p) {
  return r.trace(layer, p);
}

// Where the tick of a characteristic goes: its layer and polarization.
struct TickPlace {
  C c;
  sc::Layer layer;
  sc::Polarization p;
  bool height;  // a horizontal tick at a virtual height
};
constexpr TickPlace kTicks[] = {
    {C::foE, sc::Layer::E, sc::Polarization::O, false},
    {C::foF1, sc::Layer::F1, sc::Polarization::O, false},
    {C::foF2, sc::Layer::F2, sc::Polarization::O, false},
    {C::fxF2, sc::Layer::F2, sc::Polarization::X, false},
    {C::hpE, sc::Layer::E, sc::Polarization::O, true},
    {C::hpF, sc::Layer::F1, sc::Polarization::O, true},
};

void draw_ticks(const OverlayContext& o, const graphdesc& g) {
  for (const TickPlace& t : kTicks) {
    const OverlayContext::Shown s = o.shown(t.c);
    if (std::isnan(s.value)) continue;
    gfx::setcolor(s.from_manual ? kManualTick : kAutoTick);
    const sc::Trace* tr = o.scaled ? layer_trace(o.record.result, t.layer, t.p) : nullptr;
    if (t.c == C::hpF && (!tr || tr->points.empty()) && o.scaled)
      tr = layer_trace(o.record.result, sc::Layer::F2, sc::Polarization::O);
    const bool has_points = tr && !tr->points.empty();
    if (t.height) {
      const int y = g.orgy + graph_ypix(g, s.value);
      const int x = has_points ? g.orgx + graph_xpix(g, tr->points.front().freq_mhz) : g.orgx;
      line(x - kTickHalf, y, x + kTickHalf, y);
    } else {
      const int x = g.orgx + graph_xpix(g, s.value);
      const int y = has_points ? g.orgy + graph_ypix(g, tr->points.back().range_km)
                               : g.orgy - g.height / 2;
      line(x, y - kTickHalf, x, y + kTickHalf);
    }
  }
  // fmin: a tick on the plot's bottom edge.
  const OverlayContext::Shown fmin = o.shown(C::fmin);
  if (!std::isnan(fmin.value)) {
    gfx::setcolor(fmin.from_manual ? kManualTick : kAutoTick);
    const int x = g.orgx + graph_xpix(g, fmin.value);
    line(x, g.orgy, x, g.orgy - 2 * kTickHalf);
  }
}

void draw_traces(const sc::ScaleResult& r, const graphdesc& g) {
  for (const sc::Trace& t : r.traces) {
    const bool o_mode = t.polarization == sc::Polarization::O;
    gfx::setcolor(o_mode ? kOColour : kXColour);
    for (const sc::TracePoint& p : t.points) {
      const int x = g.orgx + graph_xpix(g, p.freq_mhz), y = g.orgy + graph_ypix(g, p.range_km);
      if (o_mode) {
        gfx::rectangle(gfx::kBorder, int16_t(x - 1), int16_t(y - 1), int16_t(x + 1),
                       int16_t(y + 1));
      } else {
        line(x - 1, y - 1, x + 1, y + 1);
        line(x - 1, y + 1, x + 1, y - 1);
      }
    }
  }
}

std::string box_value(const OverlayContext::Shown& s, int decimals) {
  char text[64];
  if (std::isnan(s.value)) return "--";
  std::snprintf(text, sizeof text, "%.*f", decimals, s.value);
  return text;
}

std::string box_mark(const OverlayContext::Shown& s) {
  if (std::isnan(s.value)) return "";
  if (s.from_manual) return s.origin == sc::ValueOrigin::Validated ? "val" : "man";
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", int(std::lround(s.confidence * 100)));
  return text;
}

}  // namespace

std::vector<std::string> overlay_box_lines(const OverlayContext& o) {
  std::vector<std::string> lines;
  const char* title = o.dirty()                                           ? "Manual (unsaved)"
                      : o.file.status == sc::ManualFileStatus::Read       ? "Manual scaling"
                      : o.scaled                                          ? "Autoscaled"
                                                                          : "Not scaled";
  char text[64];
  std::snprintf(text, sizeof text, "%-*s", kBoxWidth, title);
  lines.push_back(text);
  for (const Row& row : kBoxRows) {
    const OverlayContext::Shown s = o.shown(row.c);
    std::snprintf(text, sizeof text, "%-9s%7s %-4s", row.label, box_value(s, row.decimals).c_str(),
                  box_mark(s).c_str());
    lines.push_back(text);
  }
  return lines;
}

namespace {

void draw_box(const ViewerContext& ctx, const OverlayContext& o, const graphdesc& g) {
  const ScreenInfo& s = ctx.screen;
  const TextRect rect = main_window_rect(s);
  if (s.cell_width <= 0 || s.cell_height <= 0) return;
  // The first text row wholly inside the plot and the last column inside it.
  const int top_row = (g.orgy - g.height + s.cell_height - 1) / s.cell_height + 1;
  const int right_col = (g.orgx + g.width) / s.cell_width;
  const int row0 = top_row - rect.top + 1 + 1;
  const int col0 = right_col - kBoxWidth - rect.left + 1;
  if (col0 < 1 || row0 < 1) return;
  const std::vector<std::string> lines = overlay_box_lines(o);
  const int16_t colour = gfx::gettextcolor();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool manual = i > 0 && o.shown(kBoxRows[i - 1].c).from_manual;
    gfx::settextcolor(i == 0 ? kBoxTitle : manual ? kBoxManualText : kBoxText);
    gfx::settextposition(int16_t(row0 + int(i)), int16_t(col0));
    gfx::outmem(lines[i].c_str(), int16_t(lines[i].size()));
  }
  gfx::settextcolor(colour);
}

void draw_drift(const ViewerContext& ctx, const OverlayContext& o) {
  const MapLayout& m = ctx.map.layout;
  if (!o.scaled || m.u <= 0) return;
  const sc::Drift& d = o.record.result.drift;
  const int cx = m.left + 8 * m.u, cy = m.top + 6 * m.u;
  gfx::setvieworg(0, 0);
  gfx::setcliprgn(int16_t(m.left + 3 * m.u), int16_t(m.top + m.u), int16_t(m.left + 13 * m.u),
                  int16_t(m.top + 11 * m.u));
  const int16_t colour = gfx::setcolor(kOColour);
  char label[48];
  int lx = cx + 4, ly = cy + 4;
  if (d.valid && std::isfinite(d.vx) && std::isfinite(d.vy)) {
    const double speed = std::hypot(d.vx, d.vy);
    const double length = std::min(speed / kArrowFullScale, 1.0) * 5 * m.u;
    const double ux = speed > 0 ? d.vx / speed : 0, uy = speed > 0 ? -d.vy / speed : 0;
    const int tx = cx + int(std::lround(ux * length)), ty = cy + int(std::lround(uy * length));
    line(cx, cy, tx, ty);
    // The head: two strokes back from the tip at 150 degrees either side.
    for (const double turn : {2.618, -2.618}) {
      const double hx = ux * std::cos(turn) - uy * std::sin(turn);
      const double hy = ux * std::sin(turn) + uy * std::cos(turn);
      line(tx, ty, tx + int(std::lround(hx * 6)), ty + int(std::lround(hy * 6)));
    }
    std::snprintf(label, sizeof label, "%.0f m/s", speed);
    lx = tx + 4;
    ly = ty + 4;
  } else {
    std::snprintf(label, sizeof label, "no drift");
  }
  if (gfx::setfont(kLabelFont) >= 0) {
    gfx::moveto(int16_t(lx), int16_t(ly));
    gfx::outgtext(label);
  }
  gfx::setcolor(colour);
}

}  // namespace

std::string overlay_readout(const ViewerContext& ctx, int16_t x, int16_t y) {
  const IonoContext& io = ctx.iono;
  if (ctx.display.display_mode != kIonogramDisplay || !iono_hit(io, x, y)) return {};
  if (!ctx.overlay.on || !sweep_mode(ctx.overlay.record.mode)) return {};
  const graphdesc& g = io.graph;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f MHz %6.1f km", graph_xworld(g, x - g.orgx),
                graph_yworld(g, y - g.orgy));
  return text;
}

void show_readout(ViewerContext& ctx, const std::string& text) {
  OverlayContext& o = ctx.overlay;
  if (text == o.readout) return;
  const TextRect rect = main_window_rect(ctx.screen);
  const int width = rect.right - rect.left + 1;
  constexpr int kReadoutWidth = 22;
  const int column = width - kReadoutWidth;  // from 1, leaving the window's last column free
  char cell[kReadoutWidth + 1];
  std::snprintf(cell, sizeof cell, "%*s", kReadoutWidth, text.c_str());
  // Without a readout the information line's own text comes back (the file's info line is
  // written from column 1 in colour 2).
  int16_t text_colour = kBoxTitle;
  if (text.empty()) {
    const std::string info = info_line(ctx);
    const std::size_t from = std::size_t(column - 1);
    std::string tail = info.size() > from ? info.substr(from, kReadoutWidth) : "";
    for (char& c : tail)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';  // its line end is no character
    std::snprintf(cell, sizeof cell, "%-*s", kReadoutWidth, tail.c_str());
    text_colour = 2;
  }
  snd::hide_pointer();
  const int16_t window = snd::wcurrent();
  snd::wselect(kMainWindow);
  const int16_t colour = gfx::settextcolor(text_colour);
  gfx::settextposition(1, int16_t(column));
  gfx::outmem(cell, kReadoutWidth);
  gfx::settextcolor(colour);
  snd::wselect(window);
  snd::show_pointer();
  o.readout = text;
}

void overlay_after_drawing(ViewerContext& ctx) {
  OverlayContext& o = ctx.overlay;
  o.readout.clear();
  if (o.on) {
    snd::hide_pointer();
    const int16_t window = snd::wcurrent();
    snd::wselect(kMainWindow);
    if (ctx.display.display_mode == kIonogramDisplay) {
      const graphdesc& g = ctx.iono.graph;
      if (ctx.iono.state.drawn && sweep_mode(o.record.mode)) {
        gfx::setcliprgn(g.orgx, int16_t(g.orgy - g.height), int16_t(g.orgx + g.width), g.orgy);
        const int16_t colour = gfx::getcolor();
        if (o.scaled) draw_traces(o.record.result, g);
        draw_ticks(o, g);
        gfx::setcolor(colour);
      }
      if (ctx.iono.state.drawn) draw_box(ctx, o, g);
    } else {
      draw_drift(ctx, o);
    }
    snd::wselect(window);
    snd::show_pointer();
    show_readout(ctx, overlay_readout(ctx, snd::mouse.pointer_x, snd::mouse.pointer_y));
  }
  if (!o.note.empty()) {
    show_message(ctx, o.note.c_str(), o.note_colour);
    o.note.clear();
  }
}

}  // namespace nr
