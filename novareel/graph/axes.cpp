// The grid of linear and logarithmic axes, tick-value formatting, tick labels placed so that
// they do not collide, and the axis and graph titles with their automatic sizes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "graph.h"
#include "platform/gfx.h"

namespace nr {

namespace {

// Decade walks stop after this many steps whatever the limits (1e-10 to the largest double is
// about 320 decades).
constexpr int kMaxDecades = 400;

int text_width(const std::string& s) {
  return gfx::getgtextextent(s.c_str());
}

const char* or_empty(const char* s) {
  return s != nullptr ? s : "";
}

// Truncation of a double to a 64-bit integer, saturated at its limits.
int64_t trunc64(double v) {
  if (!(v > -9.0e18)) return v != v ? 0 : INT64_MIN / 2;
  if (v >= 9.0e18) return INT64_MAX / 2;
  return static_cast<int64_t>(v);
}

void vline(int16_t x, int16_t y1, int16_t y2) {
  gfx::moveto(x, y1);
  gfx::lineto(x, y2);
}

void hline(int16_t y, int16_t x1, int16_t x2) {
  gfx::moveto(x1, y);
  gfx::lineto(x2, y);
}

}  // namespace

double decade_floor(double x) {
  if (!(x >= 1e-9)) return 1e-10;  // also a NaN
  double a = 1e-10;
  for (int i = 0; i < kMaxDecades && !(10 * a > x); ++i) a = 10 * a;
  return a;
}

double decade_ceil(double x) {
  if (!(x > 1e-10)) return 1e-10;
  double a = 1e-10;
  for (int i = 0; i < kMaxDecades && !(a >= x); ++i) a = 10 * a;
  return a;
}

std::string graph_fmtnum(double value, int decimals) {
  char text[64];
  if (decimals <= 0) {
    const double r = value > 0 ? value + 0.5 : value - 0.5;
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(trunc64(r)));
    return text;
  }
  const int64_t n = trunc64(value);
  std::string out;
  if (value < 0 && n == 0)
    out = "-0";
  else
    out = std::to_string(n);
  out += '.';
  const double f = std::fabs(value - static_cast<double>(n)) * std::pow(10.0, decimals);
  const std::string t = std::to_string(trunc64(f + 0.5));
  if (static_cast<int>(t.size()) > decimals) {
    const int64_t away = value < 0 ? n - 1 : n + 1;
    return std::to_string(away) + ".0";
  }
  out.append(static_cast<size_t>(decimals) - t.size(), '0');
  out += t;
  return out;
}

void graph_fmtnum(char* buffer, double value, int decimals) {
  const std::string s = graph_fmtnum(value, decimals);
  const size_t n = std::min<size_t>(s.size(), 19);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
}

void graph_grid(graphdesc& g) {
  gfx::setcolor(7);
  graph_setfont(1, &g);
  const int16_t top = static_cast<int16_t>(1 - g.height);
  if (!g.xlog) {
    for (int i = 1; i < g.xdivs; ++i) vline(static_cast<int16_t>(i * g.width / g.xdivs), -1, top);
  } else {
    g.xdivs = 1;
    const double last = decade_ceil(g.xmax);
    double p = decade_floor(g.xmin);
    for (int d = 0; d < kMaxDecades && p <= last; ++d, p *= 10) {
      if (g.xmin < p && p < g.xmax) {
        vline(graph_xpix(g, p), -1, top);
        ++g.xdivs;
      }
      for (int m = g.xminor; m < 10; m += g.xminor) {
        const double v = m * p;
        if (m == 1 || !(g.xmin < v && v < g.xmax)) continue;
        const int16_t x = graph_xpix(g, v);
        vline(x, -1, top);
        if (g.xminorlbl) {
          const std::string s = graph_fmtnum(m, 0);
          graph_text(static_cast<int16_t>(x - text_width(s) / 2), 3, 1, s.c_str(), 0, &g);
        }
      }
    }
  }
  const int16_t right = static_cast<int16_t>(g.width - 1);
  if (!g.ylog) {
    for (int i = 1; i < g.ydivs; ++i)
      hline(static_cast<int16_t>(-(i * g.height / g.ydivs)), 1, right);
  } else {
    g.ydivs = 1;
    const double last = decade_ceil(g.ymax);
    double p = decade_floor(g.ymin);
    for (int d = 0; d < kMaxDecades && p <= last; ++d, p *= 10) {
      if (g.ymin < p && p < g.ymax) {
        hline(graph_ypix(g, p), 1, right);
        ++g.ydivs;
      }
      for (int m = g.yminor; m < 10; m += g.yminor) {
        const double v = m * p;
        if (m == 1 || !(g.ymin < v && v < g.ymax)) continue;
        const int16_t y = graph_ypix(g, v);
        hline(y, 1, right);
        if (g.yminorlbl) {
          const std::string s = graph_fmtnum(m, 0);
          graph_text(static_cast<int16_t>(-(text_width(s) + 3)), static_cast<int16_t>(y - 5), 1,
                     s.c_str(), 0, &g);
        }
      }
    }
  }
}

LabelFit graph_xlabelfit(const graphdesc& g) {
  const std::string hi = graph_fmtnum(g.xmax, g.xdec);
  const std::string lo = graph_fmtnum(g.xmin, g.xdec);
  const std::string& sample = lo.size() > hi.size() ? lo : hi;
  const int divs = g.xdivs > 0 ? g.xdivs : 1;
  const int base = g.width / divs;
  auto fits = [&](int size, int spacing) {
    graph_setfont(size, &g);
    return static_cast<int>(1.5 * text_width(sample)) <= spacing;
  };
  // A plot narrower than its divisions gives no spacing at all: one label per division.
  if (base <= 0) {
    graph_setfont(g.lblsize ? g.lblsize : 1, &g);
    return {1, g.lblsize ? g.lblsize : 1};
  }
  for (int step = 1;; ++step) {
    const int spacing = base * step;
    if (g.lblsize) {
      if (fits(g.lblsize, spacing)) return {step, g.lblsize};
    } else {
      for (int size = 6; size >= 1; --size)
        if (fits(size, spacing)) return {step, size};
    }
  }
}

int graph_ylabelstep(const graphdesc& g, int size) {
  const int h = graph_fontheight(size);
  const int spacing = g.height / (g.ydivs > 0 ? g.ydivs : 1);
  if (spacing <= 0) return 1;
  const int need = static_cast<int>(1.5 * h);
  int k = 1;
  while (k * spacing < need) ++k;
  return k;
}

int graph_xlabels(const graphdesc& g) {
  const LabelFit fit = graph_xlabelfit(g);
  const int divs = g.xdivs > 0 ? g.xdivs : 1;
  auto label = [&](int16_t left, const std::string& s) {
    graph_text(left, 3, fit.size, s.c_str(), 0, &g);
  };
  if (!g.xlog) {
    double pos = 0, value = g.xmin;
    for (int k = 0; k <= divs; k += fit.step) {
      const std::string s = graph_fmtnum(value, g.xdec);
      label(static_cast<int16_t>(static_cast<int>(pos) - text_width(s) / 2), s);
      pos += static_cast<double>(fit.step) * g.width / divs;
      value += fit.step * (g.xmax - g.xmin) / divs;
    }
    return fit.size;
  }
  const double first = decade_floor(g.xmin), last = decade_ceil(g.xmax);
  const double factor = std::pow(10.0, fit.step);
  int minleft = 700, maxright = 0;
  double p = first;
  for (int d = 0; d < kMaxDecades && p <= last; ++d, p *= factor) {
    if (!(g.xmin <= p && p <= g.xmax)) continue;
    const std::string s = graph_fmtnum(p, g.xdec);
    const int w = text_width(s);
    const int left = graph_xpix(g, p) - w / 2;
    minleft = std::min(minleft, left);
    if (left > maxright) maxright = left + w;
    label(static_cast<int16_t>(left), s);
  }
  if (g.xmin != first) {
    const std::string s = graph_fmtnum(g.xmin, g.xdec);
    const int w = text_width(s);
    const int left = graph_xpix(g, g.xmin) - w / 2;
    if (left + w < minleft + 3) label(static_cast<int16_t>(left), s);
  }
  if (g.xmax != last) {
    const std::string s = graph_fmtnum(g.xmax, g.xdec);
    const int w = text_width(s);
    const int left = graph_xpix(g, g.xmax) - w / 2;
    if (left > maxright + 3) label(static_cast<int16_t>(left), s);
  }
  return fit.size;
}

int graph_ylabels(const graphdesc& g, int size) {
  const int h = graph_fontheight(size);
  const int divs = g.ydivs > 0 ? g.ydivs : 1;
  graph_setfont(size, &g);
  int leftmost = 0;
  auto label = [&](int top, const std::string& s) {
    const int x = -3 - text_width(s);
    graph_text(static_cast<int16_t>(x), static_cast<int16_t>(top), size, s.c_str(), 0, &g);
    leftmost = std::min(leftmost, x);
  };
  const int step = graph_ylabelstep(g, size);
  if (!g.ylog) {
    double pos = 0, value = g.ymin;
    for (int k = 0; k <= divs; k += step) {
      label(static_cast<int>(pos) - h / 2, graph_fmtnum(value, g.ydec));
      pos -= static_cast<double>(step) * g.height / divs;
      value += step * (g.ymax - g.ymin) / divs;
    }
    return leftmost;
  }
  const double first = decade_floor(g.ymin), last = decade_ceil(g.ymax);
  const double factor = std::pow(10.0, step);
  int low = -200, high = 1;
  double p = first;
  for (int d = 0; d < kMaxDecades && p <= last; ++d, p *= factor) {
    if (!(g.ymin <= p && p <= g.ymax)) continue;
    const int top = graph_ypix(g, p) - h / 2;
    if (top > low) low = top + h / 2;
    if (top < high) high = top - h / 2;
    label(top, graph_fmtnum(p, g.ydec));
  }
  if (g.ymin != first) {
    const int top = graph_ypix(g, g.ymin) - h / 2;
    if (top > low + 3) label(top, graph_fmtnum(g.ymin, g.ydec));
  }
  if (g.ymax != last) {
    const int top = graph_ypix(g, g.ymax) - h / 2;
    if (top + h < high - 3) label(top, graph_fmtnum(g.ymax, g.ydec));
  }
  return leftmost;
}

void graph_titles(const graphdesc& g, int size, int leftmost) {
  const char* xt = or_empty(g.xtitle);
  const char* yt = or_empty(g.ytitle);
  int tsize = g.ttlsize;
  if (tsize == 0) {
    tsize = 1;
    for (int s = 6; s >= 1; --s) {
      graph_setfont(s, &g);
      if (gfx::getgtextextent(xt) <= g.width && gfx::getgtextextent(yt) <= g.height) {
        tsize = s;
        break;
      }
    }
  }
  graph_setfont(tsize, &g);
  const int wx = gfx::getgtextextent(xt);
  const int wy = gfx::getgtextextent(yt);
  graph_text(static_cast<int16_t>(g.width / 2 - wx / 2),
             static_cast<int16_t>(graph_fontheight(size) + 5), tsize, xt, 0, &g);
  graph_text(static_cast<int16_t>(leftmost - graph_fontheight(tsize) - 5),
             static_cast<int16_t>(wy / 2 - g.height / 2), tsize, yt, 1, &g);
}

void graph_maintitle(const graphdesc& g) {
  const char* t = or_empty(g.title);
  int size = g.mainsize;
  if (size == 0) {
    size = 1;
    for (int s = 6; s >= 1; --s) {
      graph_setfont(s, &g);
      if (gfx::getgtextextent(t) <= g.width) {
        size = s;
        break;
      }
    }
  }
  graph_setfont(size, &g);
  const int w = gfx::getgtextextent(t);
  graph_text(static_cast<int16_t>(g.width / 2 - w / 2),
             static_cast<int16_t>(-5 - g.height - graph_fontheight(size)), size, t, 0, &g);
}

void graph_labels(graphdesc& g) {
  int size = 1, leftmost = 3;
  if (g.nolabels == 0) {
    size = graph_xlabels(g);
    leftmost = graph_ylabels(g, size);
  }
  if (g.notitles == 0) graph_titles(g, size, leftmost);
  if (g.nomaintitle == 0) graph_maintitle(g);
}

}  // namespace nr
