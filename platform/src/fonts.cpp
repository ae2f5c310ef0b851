// Registered bitmap fonts of the graphics library: registration, selection, text output and
// extent, text direction, in the current context. Text is drawn pixel by pixel in the drawing
// colour, clipped.
#include <cstdlib>
#include <cstring>

#include "context.h"
#include "font_layout.h"
#include "font_registry.h"
#include "platform/gfx.h"
#include "platform/screen.h"

namespace gfx {
namespace {

constexpr int kFallbackWidth = 8;  // text width per character while no font is selected

platform::FontState& state() {
  return platform::context::current().fonts;
}

int16_t clamp16(long v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace

int16_t registerfonts(const char* pattern) {
  if (!pattern) return -1;
  return static_cast<int16_t>(state().fonts().register_pattern(pattern));
}

void unregisterfonts() {
  if (state().registry) state().registry->clear();
}

int16_t setfont(const char* options) {
  if (!options) return -1;
  return static_cast<int16_t>(state().fonts().select(options));
}

int16_t getgtextextent(const char* text) {
  if (!text) return 0;
  platform::FontState& s = state();
  if (!s.has_selection()) return clamp16(static_cast<long>(std::strlen(text)) * kFallbackWidth);
  return clamp16(s.registry->text_width(text));
}

void outgtext(const char* text) {
  if (!text) return;
  platform::FontState& s = state();
  const XY at = getcurrentposition();
  const fonts::Point origin{at.xcoord, at.ycoord};
  const fonts::Point direction{s.direction.xcoord, s.direction.ycoord};
  int width = static_cast<int>(std::strlen(text)) * kFallbackWidth;
  if (s.has_selection()) {
    width = s.registry->draw(text, [&](int u, int v) {
      const fonts::Point p = fonts::text_pixel(origin, direction, u, v);
      setpixel(clamp16(p.x), clamp16(p.y));
    });
  }
  const fonts::Point next = fonts::after_text(origin, direction, width);
  moveto(clamp16(next.x), clamp16(next.y));
}

XY setgtextvector(int16_t x, int16_t y) {
  platform::FontState& s = state();
  const XY previous = s.direction;
  if (x == 0 && y == 0) return previous;  // no direction: left as it is
  if (x != 0 && (y == 0 || std::abs(x) >= std::abs(y)))
    s.direction = {static_cast<int16_t>(x > 0 ? 1 : -1), 0};
  else
    s.direction = {0, static_cast<int16_t>(y > 0 ? 1 : -1)};
  return previous;
}

}  // namespace gfx
