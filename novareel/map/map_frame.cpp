// The map's frame: plot square with ticks, colour legend, title, axis names, information line,
// axis and legend numbers; then the viewport and world window the echoes are plotted in. And the
// plotting of one echo.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "loader.h"
#include "map.h"
#include "map_internal.h"
#include "platform/gfx.h"

namespace nr {
namespace {

constexpr const char* kTitle = "Spotgrid  V 3.01";
constexpr const char* kParamTitles[] = {"FREQ_MHz", "Virtual Range (km)", "Doppler Velocity"};

void line(int x1, int y1, int x2, int y2) {
  gfx::moveto(static_cast<int16_t>(x1), static_cast<int16_t>(y1));
  gfx::lineto(static_cast<int16_t>(x2), static_cast<int16_t>(y2));
}

void text_at(int x, int y, const char* text) {
  gfx::moveto(static_cast<int16_t>(x), static_cast<int16_t>(y));
  gfx::outgtext(text);
}

int text_length(const char* text) {
  return static_cast<int>(std::strlen(text));
}

// Rounded half away from zero, held to the range of int.
int axis_number(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= -2147483648.0) return -2147483647 - 1;
  if (r >= 2147483647.0) return 2147483647;
  return static_cast<int>(r);
}

void ticks(const MapLayout& m) {
  const int u = m.u;
  gfx::rectangle(gfx::kBorder, static_cast<int16_t>(3 * u), static_cast<int16_t>(u),
                 static_cast<int16_t>(13 * u), static_cast<int16_t>(11 * u));
  for (int i = 0; i <= 10; ++i) {
    const int x = 3 * u + i * u, y = u + i * u;
    line(x, u - m.h3, x, u - m.h3 + m.c3);
    line(x, 11 * u - m.h3, x, 11 * u - m.h3 + m.c3);
    line(3 * u - m.h3, y, 3 * u - m.h3 + m.c3, y);
    line(13 * u - m.h3, y, 13 * u - m.h3 + m.c3, y);
    if (i % 5 != 0) continue;
    line(3 * u - m.h2, y, 3 * u - m.h2 + m.q, y);
    line(13 * u - m.h2, y, 13 * u - m.h2 + m.q, y);
    line(x, u - m.h2, x, u - m.h2 + m.q);
    line(x, 11 * u - m.h2, x, 11 * u - m.h2 + m.q);
  }
}

void legend_bands(const MapLayout& m) {
  const int u = m.u, q = m.q, b = m.b;
  for (int k = 0; k < 15; ++k) {
    gfx::setcolor(kMapColourOrder[k]);
    gfx::rectangle(gfx::kFillInterior, static_cast<int16_t>(13 * u + q),
                   static_cast<int16_t>(11 * u - (k + 1) * b), static_cast<int16_t>(13 * u + 2 * q),
                   static_cast<int16_t>(11 * u - k * b));
  }
  gfx::setcolor(7);
  gfx::rectangle(gfx::kBorder, static_cast<int16_t>(13 * u + q - 1),
                 static_cast<int16_t>(11 * u - 15 * b - 1),
                 static_cast<int16_t>(13 * u + 2 * q + 1), static_cast<int16_t>(11 * u + 1));
}

void names(const MapLayout& m, int16_t colour_param) {
  const int u = m.u, W = m.width, H = m.height;
  gfx::setfont("f h15 w12 b t'courier'");
  text_at((W - 192) / 2, 2, kTitle);
  gfx::setfont("f h12 w9 b t'courier'");
  text_at((W - 84) / 2, 11 * u + m.h2 + 14, "EAST_KM");
  gfx::setgtextvector(0, 1);
  text_at(3 * u - m.h2 - 54, (H - 96) / 2 + 96, "NORTH_KM");
  if (colour_param >= 0 && colour_param <= 2) {
    const char* title = kParamTitles[colour_param];
    gfx::setgtextvector(0, -1);
    text_at(W - 14, (m.bottom - m.top) / 2 - (9 * text_length(title)) / 2, title);
  }
  gfx::setgtextvector(1, 0);
}

void axis_numbers(const MapLayout& m, const MapSettings& s) {
  const int u = m.u;
  char text[32];
  const double tenth = static_cast<double>(0.1f);
  double v = s.km_scale * s.win_xmin;
  double step = (s.win_xmax - s.win_xmin) * s.km_scale * tenth;
  for (int i = 0; i <= 10; ++i) {
    std::snprintf(text, sizeof text, "%d", axis_number(v));
    text_at(3 * u + i * u - 4 * text_length(text), 11 * u + m.h2 + 2, text);
    v += step;
  }
  v = s.km_scale * s.win_ymin;
  step = (s.win_ymax - s.win_ymin) * s.km_scale * tenth;
  for (int i = 0; i <= 10; ++i) {
    std::snprintf(text, sizeof text, "%d", axis_number(v));
    text_at((3 * u - m.h2 - 2) - 8 * text_length(text), 11 * u - i * u - 5, text);
    v += step;
  }
}

void legend_numbers(const MapLayout& m, const BandLimits& limits, const snd::Sct& sct,
                    int16_t colour_param) {
  const int x = 13 * m.u + 2 * m.q + 3, base = 11 * m.u, b = m.b;
  char text[48];
  if (map_detail::mode_letter(sct) == 'K' && colour_param == 0) {
    for (int k = 0; k < 10 && sct.freq_table[k] != 0; ++k) {
      std::snprintf(text, sizeof text, "%5.2f", sct.freq_table[k] * 1e-6);
      text_at(x, base - b / 2 - k * b, text);
    }
    return;
  }
  for (int k = 0; k < 16; ++k) {
    if (colour_param == 0) {
      std::snprintf(text, sizeof text, "%5.2f", limits[k] * 1e-6);
    } else {
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(limits[k]));
    }
    text_at(x, base - 5 - k * b, text);
  }
}

}  // namespace

void map_frame(const ViewerCore& v, const MapContext& map, const BandLimits& limits,
               const snd::Sct& sct) {
  const MapLayout& m = map.layout;
  const MapSettings& s = map.settings;
  const int u = m.u;

  gfx::setvieworg(m.left, m.top);
  gfx::setcolor(7);
  ticks(m);
  legend_bands(m);

  gfx::setcolor(3);
  names(m, s.colour_param);

  gfx::setfont("f h10 w8 b t'courier'");
  char info[300];
  std::snprintf(info, sizeof info, "%s", info_line(v));
  // The line's own line end would show as a glyph.
  if (const size_t n = std::strlen(info); n > 0 && info[n - 1] == '\n') info[n - 1] = '\0';
  text_at((m.right - m.left) / 2 - 4 * text_length(info), 19, info);

  axis_numbers(m, s);
  legend_numbers(m, limits, sct, s.colour_param);

  gfx::setviewport(static_cast<int16_t>(m.left + 3 * u), static_cast<int16_t>(m.top + u),
                   static_cast<int16_t>(m.left + 13 * u), static_cast<int16_t>(m.top + 11 * u));
  gfx::setwindow(true, s.km_scale * s.win_xmin, s.km_scale * s.win_ymin, s.km_scale * s.win_xmax,
                 s.km_scale * s.win_ymax);
}

void map_point(const MapSettings& settings, double east, double north) {
  const gfx::XY p = gfx::getviewcoord_w(east, north);
  gfx::setpixel(p.xcoord, p.ycoord);
  if (settings.symbol != 1) return;
  gfx::setpixel(static_cast<int16_t>(p.xcoord + 1), p.ycoord);
  gfx::setpixel(static_cast<int16_t>(p.xcoord - 1), p.ycoord);
  gfx::setpixel(p.xcoord, static_cast<int16_t>(p.ycoord + 1));
  gfx::setpixel(p.xcoord, static_cast<int16_t>(p.ycoord - 1));
}

}  // namespace nr
