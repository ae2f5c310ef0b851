// The ionogram display: the graph set-up by sounding mode with its limit memory, the drawing of
// a sounding pulse set by pulse set, and the zoom and hit operations on the plot area.
#include "iono.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "echoplot.h"
#include "input.h"
#include "loader.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "sndgio.h"

namespace nr {

namespace {

constexpr const char* kFont = "b h10 t'courier'";
constexpr int16_t kGraphMemoryError = 0;  // "Memory allocation error" of the error table
constexpr const char* kModule = "NR_IONO";

// Frequencies in Hz to MHz with the single-precision factor of the sounder's software.
double mhz(int64_t hz) {
  return static_cast<double>(hz) * static_cast<double>(1e-6f);
}

// (3000000 div cram_clock) x command word + range, in 32-bit arithmetic; no offset without a
// clock.
double stepped_limit(uint16_t cram_clock, uint16_t command, int16_t range) {
  const int32_t per_tik = cram_clock != 0 ? 3000000 / cram_clock : 0;
  const auto offset =
      static_cast<int32_t>(static_cast<int64_t>(per_tik) * static_cast<int16_t>(command));
  return static_cast<double>(static_cast<int64_t>(offset) + range);
}

// Waits until the millisecond clock has moved on by ms.
void wait_ms(int16_t ms) {
  const uint32_t start = dos::clock_ms();
  const auto target = static_cast<uint32_t>(ms);
  while (dos::clock_ms() - start < target) dos::delay_ms(target - (dos::clock_ms() - start));
}

}  // namespace

const char* pmode_name(int16_t type) {
  return type == 0 ? "Virtual Range & Phase v Pulse Sets" : "RMS Amplitude v Virtual Range";
}

char mode_letter(const snd::Sct& sct) {
  if (sct.mode.empty()) return 0;
  const char c = sct.mode[0];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool stepped_range(const snd::Sct& sct) {
  return sct.mode.size() > 1 && (sct.mode[1] == 'F' || sct.mode[1] == 'f');
}

int freq_index(int32_t base_freq, const snd::Sct& sct) {
  const auto hz = static_cast<int32_t>(static_cast<uint32_t>(base_freq) * 100u);
  for (int k = 0; k < 10; ++k)
    if (sct.freq_table[k] == hz) return k;
  return 10;
}

graphdesc* iono_setup(ViewerCore& v, IonoContext& io, const snd::Sct& sct, const TextRect& rect) {
  if (gfx::setfont(kFont) < 0) {
    raise_fatal(v, {kFatalSetFont, kFont, __LINE__, kModule});
    return nullptr;
  }

  const ScreenInfo& screen = v.screen;
  IonoState& state = io.state;
  const int left = (rect.left - 1) * screen.cell_width;
  const int top = (rect.top - 1) * screen.cell_height;
  const int right = rect.right * screen.cell_width - 1;
  const int bottom = rect.bottom * screen.cell_height - 1;
  gfx::setcliprgn(static_cast<int16_t>(left), static_cast<int16_t>(top),
                  static_cast<int16_t>(right), static_cast<int16_t>(bottom));
  gfx::clearscreen(gfx::kClearViewport);

  graphdesc& g = io.graph;
  g = graphdesc{};
  const GraphLayout l = graph_layout(static_cast<int16_t>(left), static_cast<int16_t>(top),
                                     static_cast<int16_t>(right), static_cast<int16_t>(bottom));
  g.orgx = l.orgx;
  g.orgy = l.orgy;
  g.width = l.width;
  g.height = l.height;
  if (screen.text_rows > 0) g.height = static_cast<int16_t>(g.height - g.height / screen.text_rows);

  const char letter = mode_letter(sct);
  switch (letter) {
    case 'I':
    case 'B':
      g.xtitle = "Frequency (MHz)";
      g.ytitle = "Virtual Range (Km)";
      g.xmin = mhz(sct.start_freq);
      g.xmax = letter == 'I' ? mhz(sct.finish_freq)
                             : mhz(static_cast<int64_t>(sct.ramp_length) + sct.finish_freq);
      g.ymin = sct.min_range;
      g.ymax = sct.max_range;
      break;
    case 'P':
      if (state.pmode_type == 0) {
        g.xtitle = "Pulse sets";
        g.ytitle = "Virtual Range (km) & Phase";
        g.xmin = 0;
        g.xmax = 400;
        g.ymin = sct.min_range;
        g.ymax = sct.max_range;
      } else {
        g.xtitle = "Virtual Range (Km)";
        g.ytitle = "RMS ADC Counts";
        g.xmin = sct.min_range;
        g.xmax = sct.max_range;
        g.ymin = 0;
        g.ymax = 3000;
      }
      break;
    case 'K':
      g.xtitle = "Pulse sets";
      g.ytitle = "Phase (radians)";
      g.xmin = 0;
      g.xmax = 400;
      g.ymin = -kRoundedPi;
      g.ymax = kRoundedPi;
      break;
    default:
      break;  // an unknown mode ends the program at its first plotted pulse set
  }
  if (stepped_range(sct)) {
    const uint16_t clock = sct.scenarios[1].cram_clock;
    g.ymin = stepped_limit(clock, sct.tsg_cmd1, sct.min_range);
    g.ymax = stepped_limit(clock, sct.tsg_cmd2, sct.max_range);
  }
  g.xdivs = g.ydivs = 10;
  io.title = sct.description;
  g.title = io.title.c_str();

  if (state.use_defaults == 0) {
    if (letter == state.saved_mode) {
      g.xmin = state.saved_xmin;
      g.ymin = state.saved_ymin;
      g.xmax = state.saved_xmax;
      g.ymax = state.saved_ymax;
    } else {
      state.use_defaults = 1;
    }
  }

  const bool sweep_mode = letter != 'P' && letter != 'K';
  g.xlog = sweep_mode && (sct.sweep_type == 1 || sct.sweep_type == 3) ? 1 : 0;
  // A start frequency of 0 has no place on a logarithmic axis: such a file gets a linear one
  // rather than ending the program.
  if (g.xlog && g.xmin == 0.0) g.xlog = 0;
  if (letter == 'I' || letter == 'B') g.xdec = 1;
  if (letter == 'K') g.ydec = 2;
  g.mainsize = 2;
  g.lblsize = g.ttlsize = 1;
  g.xminor = g.yminor = 1;
  g.xminorlbl = g.yminorlbl = 1;

  if ((letter == 'P' || letter == 'K') && !plot_legend(io.plots, sct, io.legend_row)) {
    raise_fatal(v, {kGraphMemoryError, "", __LINE__, kGraphModule, true});
    return nullptr;
  }

  if (const auto fault = graph_draw(g)) {
    raise_fatal(v, {fault->code, "", fault->line, kGraphModule, true});
    return nullptr;
  }
  gfx::setcliprgn(g.orgx, static_cast<int16_t>(g.orgy - g.height),
                  static_cast<int16_t>(g.orgx + g.width), g.orgy);

  state.saved_xmin = g.xmin;
  state.saved_ymin = g.ymin;
  state.saved_xmax = g.xmax;
  state.saved_ymax = g.ymax;
  state.saved_mode = letter;
  state.drawn = true;

  gfx::setcolor(9);
  gfx::displaycursor(gfx::kCursorOff);
  return &g;
}

int16_t iono_draw(ViewerCore& v, IonoContext& io, int16_t delay, const TextRect& rect,
                  int16_t window) {
  const int16_t pmode_type = io.state.pmode_type;
  snd::hide_pointer();
  const int16_t previous = snd::wcurrent();
  snd::wselect(window);
  gfx::wrapon(gfx::kWrapOn);
  gfx::settextposition(1, 1);

  if (const snd::Sct* sct = open_sounding(v)) {
    const std::string info = info_line(v);
    const EchoContext echo{snd::phase_codes(*sct), static_cast<int16_t>(words_per_echo(v)),
                           kMaxPointsPerSet};
    const uint16_t n = pulse_set_count(v);
    graphdesc* g = iono_setup(v, io, *sct, rect);
    if (g == nullptr) {  // a fatal condition: the program ends with its report
      snd::wselect(previous);
      snd::show_pointer();
      return EV_GET_KEY;
    }
    gfx::settextcolor(2);
    gfx::settextposition(1, 1);
    snd::wprintf("%s", info.c_str());

    IonoPass pass(v, *sct, g, pmode_type, echo, io.plots);
    for (uint16_t i = 0; i < n; ++i) {
      platform::check_stop();  // a signal ends a long drawing at once
      if (delay > 0) wait_ms(delay);
      const snd::Pct* pct = read_pulse_set(v);
      if (pct == nullptr || !has_echo_block(v)) break;
      pass.plot(*pct, echo_block(v));
      if (v.fatal) break;
    }
    gfx::setvieworg(0, 0);
  }

  snd::wselect(previous);
  snd::show_pointer();
  return EV_GET_KEY;
}

void iono_fill_zoom(const IonoContext& io, ZoomArea& zoom) {
  const graphdesc& g = io.graph;
  zoom.view_left = g.orgx;
  zoom.view_top = static_cast<int16_t>(g.orgy - g.height);
  zoom.view_right = static_cast<int16_t>(g.orgx + g.width);
  zoom.view_bottom = g.orgy;
  zoom.x_max = g.xmax;
  zoom.y_max = g.ymax;
  zoom.x_min = g.xmin;
  zoom.y_min = g.ymin;
}

void iono_apply_zoom(IonoContext& io, const ZoomArea& zoom) {
  IonoState& state = io.state;
  state.use_defaults = 0;
  double x_min = zoom.x_min, x_max = zoom.x_max;
  const graphdesc& g = io.graph;
  // The zoom's world window is linear; a logarithmic axis takes its limits from the columns.
  if (g.xlog && g.xdecade != 0.0) {
    x_max = std::pow(10.0, zoom.band_x1 / g.xdecade + g.xlogmin);
    x_min = std::pow(10.0, zoom.band_x2 / g.xdecade + g.xlogmin);
    if (x_min > x_max) std::swap(x_min, x_max);
  }
  state.saved_xmin = x_min;
  state.saved_ymin = zoom.y_min;
  state.saved_xmax = x_max;
  state.saved_ymax = zoom.y_max;
  state.drawn = true;
}

int iono_hit(const IonoContext& io, int16_t x, int16_t y) {
  const graphdesc& g = io.graph;
  if (!io.state.drawn) return 0;
  return g.orgx <= x && x <= g.orgx + g.width && g.orgy - g.height <= y && y <= g.orgy ? 1 : 0;
}

IonoLimits iono_limits(const IonoState& state) {
  IonoLimits l;
  if (!state.drawn) return l;
  l.x_min = state.saved_xmin;
  l.x_max = state.saved_xmax;
  l.y_min = state.saved_ymin;
  l.y_max = state.saved_ymax;
  l.mode = state.saved_mode;
  return l;
}

}  // namespace nr
