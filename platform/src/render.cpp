// Renders the screen model into RGB pixels as a VGA would show it: the framebuffer through the
// palette in graphics mode, the cells with the console font in text mode. The text cursor and
// the mouse pointer are not part of the picture; presenters draw them over it.
#include <algorithm>

#include "consolefont.h"
#include "platform/screen.h"

namespace platform {

uint32_t palette_rgb(const Screen& s, int index) {
  const Rgb6& e = s.palette[size_t(index & 15)];
  auto eight = [](uint8_t v) { return uint32_t((v & 63) << 2 | (v & 63) >> 4); };
  return eight(e.r) << 16 | eight(e.g) << 8 | eight(e.b);
}

void render(const Screen& s, bool blink_on, std::vector<uint32_t>& out) {
  const int w = s.display_width(), h = s.display_height();
  out.assign(size_t(w) * size_t(h), 0);
  std::array<uint32_t, 16> rgb;
  for (int i = 0; i < 16; ++i) rgb[size_t(i)] = palette_rgb(s, i);
  if (s.graphics) {
    const size_t n = std::min(out.size(), s.pixels.size());
    for (size_t i = 0; i < n; ++i) out[i] = rgb[s.pixels[i] & 15];
    return;
  }
  const int ch = std::clamp(s.cell_height, 1, 16);
  uint8_t rows[16];
  for (int r = 0; r < s.text_rows; ++r) {
    for (int c = 0; c < s.text_cols; ++c) {
      const size_t i = size_t(r) * size_t(s.text_cols) + size_t(c);
      if (i >= s.cells.size()) return;
      const Cell& cell = s.cells[i];
      consolefont::glyph(cell.ch, ch, rows);
      const uint32_t bg = rgb[cell.bg & 7];
      const uint32_t fg = (cell.blink && !blink_on) ? bg : rgb[cell.fg & 15];
      for (int y = 0; y < ch && r * ch + y < h; ++y) {
        uint32_t* line = &out[size_t(r * ch + y) * size_t(w) + size_t(c) * 8];
        for (int x = 0; x < 8 && c * 8 + x < w; ++x) line[x] = (rows[y] & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

}  // namespace platform
