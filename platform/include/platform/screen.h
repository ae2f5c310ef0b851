// The in-memory VGA screen: text cells, the 640 x 480 16-colour framebuffer, the palette and
// the text cursor. The graphics and DOS services change it; presenters only read it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

constexpr int kGraphicsWidth = 640;
constexpr int kGraphicsHeight = 480;
constexpr int kTextColumns = 80;

struct Cell {
  uint8_t ch = ' ';  // code page 437
  uint8_t fg = 7;    // 0-15
  uint8_t bg = 0;    // 0-7
  bool blink = false;
};

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0-63 each
};

struct Screen {
  bool graphics = false;  // graphics mode (pixels) or text mode (cells)
  int text_rows = 25;     // 25, 43 or 50 in text mode (terminal: its rows); 30 or 60 in graphics
  int text_cols = kTextColumns;
  int cell_width = 8;  // glyph cell in pixels: 8 x 16, 8 x 14 or 8 x 8
  int cell_height = 16;
  // Text mode: the screen. Graphics mode: the last character written into each text cell
  // (cleared with its window or the screen), for text dumps; not shown.
  std::vector<Cell> cells;
  std::vector<uint8_t> pixels;  // graphics mode: kGraphicsWidth * kGraphicsHeight indices 0-15
  std::array<Rgb6, 16> palette{};
  bool cursor_visible = true;  // text cursor shown (text mode)
  int cursor_row = 0;          // screen cell of the cursor, from 0
  int cursor_col = 0;
  uint16_t cursor_shape = 0x0707;
  uint64_t generation = 0;  // grows with every change, so presenters redraw only on change

  const Cell& cell(int row, int col) const { return cells[row * text_cols + col]; }
  // Size of the picture a presenter shows: 640 x 480, or the text cells in glyph pixels.
  int display_width() const { return graphics ? kGraphicsWidth : text_cols * cell_width; }
  int display_height() const { return graphics ? kGraphicsHeight : text_rows * cell_height; }
};

// The screen of this process.
const Screen& screen();

// RGB of a palette entry, 8 bits per part.
uint32_t palette_rgb(const Screen& s, int index);

// Renders the screen into 0x00RRGGBB pixels of display_width x display_height, text mode with the
// console cell font. blink_on: whether blinking text is shown in this phase.
void render(const Screen& s, bool blink_on, std::vector<uint32_t>& out);

// Unicode character of a code page 437 byte (byte 0 as a blank).
char32_t cp437_to_unicode(uint8_t ch);
// Code page 437 byte of a Unicode character, or -1 when it has no place there.
int unicode_to_cp437(char32_t ch);

}  // namespace platform
