// The graph descriptor's layout rule, scales, frame, world-to-plot conversions and the font and
// text helpers shared by the axis and echo routines.
#include "graph.h"

#include <cmath>
#include <cstdlib>

#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace {

constexpr int kLogAxisError = 10;  // "Zero/neg value with log axis"

// Truncates toward zero into the 16-bit pixel range; far-off and non-finite values land at the
// range's ends, which lie outside any clip region.
int16_t trunc_pixel(double v) {
  if (!(v > -32768.0)) return -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// Pixels per unit over a range; 0 when the range gives no finite scale (equal limits).
double scale_over(double pixels, double range) {
  const double s = pixels / range;
  return std::isfinite(s) ? s : 0.0;
}

}  // namespace

GraphLayout graph_layout(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  (void)left;  // the layout keeps its margins from the screen's left edge
  GraphLayout l{};
  l.orgx = static_cast<int16_t>(right / 13);
  l.orgy = static_cast<int16_t>(bottom - bottom / 14 + top / 14);
  l.width = static_cast<int16_t>(right - right / 12);
  l.height = static_cast<int16_t>((bottom - top) - bottom / 7 + top / 7);
  return l;
}

std::optional<GraphFault> graph_scales(graphdesc& g) {
  if (g.xlog) {
    if (g.xmin == 0.0) return GraphFault{kLogAxisError, __LINE__};
    g.xlogmin = std::log10(std::fabs(g.xmin));
    g.xdecade = scale_over(g.width, std::log10(g.xmax) - g.xlogmin);
  } else {
    g.xscale = scale_over(g.width, g.xmax - g.xmin);
  }
  if (g.ylog) {
    if (g.ymin == 0.0) return GraphFault{kLogAxisError, __LINE__};
    g.ylogmin = std::log10(std::fabs(g.ymin));
    g.ydecade = scale_over(g.height, std::log10(g.ymax) - g.ylogmin);
  } else {
    g.yscale = scale_over(g.height, g.ymax - g.ymin);
  }
  return std::nullopt;
}

void graph_clamp(graphdesc& g) {
  auto clamp_divs = [](int16_t& divs, int16_t pixels) {
    const int most = pixels > 2 ? pixels - 1 : 1;
    if (divs < 1) divs = 1;
    if (divs > most) divs = static_cast<int16_t>(most);
  };
  clamp_divs(g.xdivs, g.width);
  clamp_divs(g.ydivs, g.height);
  if (g.xminor < 1) g.xminor = 1;
  if (g.yminor < 1) g.yminor = 1;
}

std::optional<GraphFault> graph_draw(graphdesc& g) {
  graph_clamp(g);
  if (const auto fault = graph_scales(g)) return fault;
  g.font_in_force = -1;
  graph_frame(g);
  graph_grid(g);
  graph_labels(g);
  g.font_in_force = graphdesc::kNoFontMemory;
  gfx::setgtextvector(1, 0);
  gfx::setcolor(7);
  return std::nullopt;
}

void graph_frame(const graphdesc& g) {
  gfx::setcolor(7);
  gfx::setvieworg(g.orgx, g.orgy);
  gfx::moveto(0, 0);
  graph_box(g.width, g.height);
}

void graph_box(int16_t w, int16_t h) {
  const gfx::XY at = gfx::getcurrentposition();
  const int16_t x0 = at.xcoord, y0 = at.ycoord;
  gfx::lineto(static_cast<int16_t>(x0 + w), y0);
  gfx::lineto(static_cast<int16_t>(x0 + w), static_cast<int16_t>(y0 - h));
  gfx::lineto(x0, static_cast<int16_t>(y0 - h));
  gfx::lineto(x0, y0);
}

int16_t graph_xpix(const graphdesc& g, double x) {
  if (g.xlog) return trunc_pixel((std::log10(x) - g.xlogmin) * g.xdecade);
  return trunc_pixel((x - g.xmin) * g.xscale);
}

int16_t graph_ypix(const graphdesc& g, double y) {
  const double v = g.ylog ? (std::log10(y) - g.ylogmin) * g.ydecade : (y - g.ymin) * g.yscale;
  const int t = trunc_pixel(v);
  return static_cast<int16_t>(t == -32768 ? 32767 : -t);
}

const char* graph_fontsize(int i) {
  static const char* const heights[] = {"10", "12", "15", "18", "22", "28"};
  return i >= 1 && i <= 6 ? heights[i - 1] : heights[0];
}

int graph_fontheight(int i) {
  return std::atoi(graph_fontsize(i));
}

void graph_setfont(int i, const graphdesc* g) {
  const int size = graph_fontheight(i);
  const bool remembered = g != nullptr && g->font_in_force != graphdesc::kNoFontMemory;
  if (remembered && size == g->font_in_force) return;
  const std::string options = std::string("'t'helv'h") + graph_fontsize(i);
  gfx::setfont(options.c_str());  // a failed selection leaves the current font
  if (remembered) g->font_in_force = static_cast<int16_t>(size);
}

void graph_text(int16_t x, int16_t y, int i, const char* text, int vertical, const graphdesc* g) {
  const int16_t previous = gfx::setcolor(9);
  graph_setfont(i, g);
  gfx::moveto(x, y);
  if (vertical)
    gfx::setgtextvector(0, 1);
  else
    gfx::setgtextvector(1, 0);
  gfx::outgtext(text != nullptr ? text : "");
  gfx::setcolor(previous);
}

}  // namespace nr
