// Drawing services of the screen model: viewport, clip region and origin, the world window and
// coordinate conversions, lines with a style mask, pixels, rectangles, colours, write modes and
// the palette. Everything clips to the clip region; in text mode nothing is drawn.
#include <algorithm>
#include <cmath>

#include "model.h"
#include "platform/gfx.h"

namespace gfx {

using platform::Screen;
using platform::model::GfxState;
using platform::model::Rect;
using platform::model::screen;
using platform::model::state;
using platform::model::touch;
using platform::model::touch_pixels;

namespace {

int16_t to_i16(double v) {
  if (std::isnan(v)) return 0;
  return int16_t(std::clamp(std::round(v), -32768.0, 32767.0));
}

Rect screen_rect(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return {std::clamp(x1, 0, platform::kGraphicsWidth - 1),
          std::clamp(y1, 0, platform::kGraphicsHeight - 1),
          std::clamp(x2, 0, platform::kGraphicsWidth - 1),
          std::clamp(y2, 0, platform::kGraphicsHeight - 1)};
}

bool in_rect(const Rect& c, int x, int y) {
  return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
}

bool inside_clip(int x, int y) {
  return screen().graphics && in_rect(state().clip, x, y);
}

// Writes pixel p in the write mode.
void write_pixel(uint8_t& p, int colour, int mode) {
  const uint8_t c = uint8_t(colour & 15);
  switch (mode) {
    case kGOr:
      p |= c;
      break;
    case kGAnd:
      p &= c;
      break;
    case kGPreset:
      p = uint8_t(~c & 15);
      break;
    case kGXor:
      p ^= c;
      break;
    default:
      p = c;
      break;
  }
}

// Writes one pixel (physical coordinates) in the write mode; false when clipped.
bool plot(int x, int y, int colour, int mode) {
  if (!inside_clip(x, y)) return false;
  write_pixel(screen().pixels[size_t(y) * platform::kGraphicsWidth + x], colour, mode);
  return true;
}

// Draws from (x0, y0) to (x1, y1), physical, both ends included, the style mask running from
// its top bit with one bit per pixel (clipped pixels use their bit too). Graphics mode only.
bool draw_line(int x0, int y0, int x1, int y1) {
  const GfxState& g = state();
  uint8_t* const pixels = screen().pixels.data();
  const Rect clip = g.clip;
  const int colour = g.colour, mode = g.write_mode;
  const uint32_t style = g.line_style;
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int bit = 15;
  bool drawn = false;
  for (;;) {
    if (in_rect(clip, x0, y0)) {
      drawn = true;
      if (style & (1u << bit))
        write_pixel(pixels[size_t(y0) * platform::kGraphicsWidth + x0], colour, mode);
    }
    bit = (bit + 15) & 15;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return drawn;
}

int vp_width() {
  return state().viewport.x2 - state().viewport.x1;
}
int vp_height() {
  return state().viewport.y2 - state().viewport.y1;
}

}  // namespace

void setviewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  GfxState& g = state();
  g.viewport = g.clip = screen_rect(x1, y1, x2, y2);
  g.org_x = g.viewport.x1;
  g.org_y = g.viewport.y1;
}

void setcliprgn(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state().clip = screen_rect(x1, y1, x2, y2);
}

XY setvieworg(int16_t x, int16_t y) {
  GfxState& g = state();
  const XY old{int16_t(g.org_x), int16_t(g.org_y)};
  g.org_x = x;
  g.org_y = y;
  return old;
}

int16_t setwindow(bool invert, double wx1, double wy1, double wx2, double wy2) {
  if (!(wx1 != wx2) || !(wy1 != wy2) || !std::isfinite(wx1 + wx2 + wy1 + wy2)) return 0;
  GfxState& g = state();
  g.wx1 = std::min(wx1, wx2);
  g.wx2 = std::max(wx1, wx2);
  g.wy1 = std::min(wy1, wy2);
  g.wy2 = std::max(wy1, wy2);
  g.w_invert = invert;
  return 1;
}

XY getviewcoord(int16_t x, int16_t y) {
  return {int16_t(x - state().org_x), int16_t(y - state().org_y)};
}
XY getphyscoord(int16_t x, int16_t y) {
  return {int16_t(x + state().org_x), int16_t(y + state().org_y)};
}

XY getviewcoord_w(double wx, double wy) {
  const GfxState& g = state();
  const double x = (wx - g.wx1) * vp_width() / (g.wx2 - g.wx1);
  const double y = g.w_invert ? (g.wy2 - wy) * vp_height() / (g.wy2 - g.wy1)
                              : (wy - g.wy1) * vp_height() / (g.wy2 - g.wy1);
  return {to_i16(x), to_i16(y)};
}
XY getviewcoord_wxy(const WXY& w) {
  return getviewcoord_w(w.wx, w.wy);
}

WXY getwindowcoord(int16_t x, int16_t y) {
  const GfxState& g = state();
  const int w = vp_width(), h = vp_height();
  const double wx = w ? g.wx1 + x * (g.wx2 - g.wx1) / w : g.wx1;
  double wy = h ? y * (g.wy2 - g.wy1) / h : 0;
  wy = g.w_invert ? g.wy2 - wy : g.wy1 + wy;
  return {wx, wy};
}

XY moveto(int16_t x, int16_t y) {
  GfxState& g = state();
  const XY old{int16_t(g.pos_x), int16_t(g.pos_y)};
  g.pos_x = x;
  g.pos_y = y;
  return old;
}
WXY moveto_w(double wx, double wy) {
  const WXY old = getcurrentposition_w();
  const XY v = getviewcoord_w(wx, wy);
  moveto(v.xcoord, v.ycoord);
  return old;
}

int16_t lineto(int16_t x, int16_t y) {
  GfxState& g = state();
  bool drawn = false;
  if (Screen& s = screen(); s.graphics) {
    drawn = draw_line(g.pos_x + g.org_x, g.pos_y + g.org_y, x + g.org_x, y + g.org_y);
    touch_pixels(s);
  }
  g.pos_x = x;
  g.pos_y = y;
  return drawn ? 1 : 0;
}
int16_t lineto_w(double wx, double wy) {
  const XY v = getviewcoord_w(wx, wy);
  return lineto(v.xcoord, v.ycoord);
}

XY getcurrentposition() {
  return {int16_t(state().pos_x), int16_t(state().pos_y)};
}
WXY getcurrentposition_w() {
  return getwindowcoord(int16_t(state().pos_x), int16_t(state().pos_y));
}

int16_t setpixel(int16_t x, int16_t y) {
  const GfxState& g = state();
  Screen& s = screen();
  const int px = x + g.org_x, py = y + g.org_y;
  if (!s.graphics || !in_rect(g.clip, px, py)) return -1;
  uint8_t& p = s.pixels[size_t(py) * platform::kGraphicsWidth + px];
  const int16_t old = p;
  p = uint8_t(g.colour & 15);
  touch_pixels(s);
  return old;
}
int16_t setpixel_w(double wx, double wy) {
  const XY v = getviewcoord_w(wx, wy);
  return setpixel(v.xcoord, v.ycoord);
}

int16_t getpixel(int16_t x, int16_t y) {
  const int px = x + state().org_x, py = y + state().org_y;
  if (!inside_clip(px, py)) return -1;
  return screen().pixels[size_t(py) * platform::kGraphicsWidth + px];
}

int16_t rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (control != kBorder && control != kFillInterior) return 0;
  if (!screen().graphics) return 0;
  const GfxState& g = state();
  int ax = x1 + g.org_x, ay = y1 + g.org_y, bx = x2 + g.org_x, by = y2 + g.org_y;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  bool drawn = false;
  if (control == kFillInterior) {
    const Rect& c = g.clip;
    for (int y = std::max(ay, c.y1); y <= std::min(by, c.y2); ++y)
      for (int x = std::max(ax, c.x1); x <= std::min(bx, c.x2); ++x)
        drawn |= plot(x, y, g.colour, g.write_mode);
  } else {
    // Each perimeter pixel once, so exclusive-or outlines toggle cleanly; the style runs on.
    int bit = 15;
    auto edge = [&](int x, int y) {
      if (g.line_style & (1u << bit)) drawn |= plot(x, y, g.colour, g.write_mode);
      bit = (bit + 15) & 15;
    };
    for (int x = ax; x <= bx; ++x) edge(x, ay);
    for (int y = ay + 1; y <= by; ++y) edge(bx, y);
    if (by > ay)
      for (int x = bx - 1; x >= ax; --x) edge(x, by);
    if (bx > ax)
      for (int y = by - 1; y > ay; --y) edge(ax, y);
  }
  touch();
  return drawn ? 1 : 0;
}

int16_t rectangle_w(int16_t control, double wx1, double wy1, double wx2, double wy2) {
  const XY a = getviewcoord_w(wx1, wy1), b = getviewcoord_w(wx2, wy2);
  return rectangle(control, a.xcoord, a.ycoord, b.xcoord, b.ycoord);
}

int16_t setcolor(int16_t colour) {
  const int16_t old = int16_t(state().colour);
  state().colour = colour & 15;
  return old;
}
int16_t getcolor() {
  return int16_t(state().colour);
}

void setlinestyle(uint16_t mask) {
  state().line_style = mask;
}
uint16_t getlinestyle() {
  return state().line_style;
}

int16_t setwritemode(int16_t mode) {
  const int16_t old = int16_t(state().write_mode);
  if (mode >= kGOr && mode <= kGXor) state().write_mode = mode;
  return old;
}
int16_t getwritemode() {
  return int16_t(state().write_mode);
}

int32_t remappalette(int16_t index, int32_t colour) {
  if (index < 0 || index > 15) return -1;
  platform::Rgb6& e = screen().palette[index];
  const int32_t old = int32_t(e.r) | int32_t(e.g) << 8 | int32_t(e.b) << 16;
  e.r = uint8_t(colour & 0x3F);
  e.g = uint8_t((colour >> 8) & 0x3F);
  e.b = uint8_t((colour >> 16) & 0x3F);
  if (index == 0 && screen().graphics) state().graphics_bk = colour;
  touch();
  return old;
}

}  // namespace gfx
