// The screen model's modes and text services: text window, cursor, colours,
// output with wrapping or cutting and scrolling, clearing. In graphics mode text is drawn as
// glyphs into the pixels and also recorded in the cells for text dumps.
#include <algorithm>
#include <cstring>

#include "consolefont.h"
#include "model.h"
#include "mousedrv.h"
#include "platform/gfx.h"
#include "runtime.h"

namespace platform::model {

void touch() {
  Screen& s = screen();
  const GfxState& g = state();
  s.cursor_visible = g.cursor_on && !(g.cursor_shape & 0x2000) && !s.graphics;
  s.cursor_shape = g.cursor_shape;
  s.cursor_row = std::clamp(g.win_top + g.cur_row - 2, 0, s.text_rows - 1);
  s.cursor_col = std::clamp(g.win_left + std::min(g.cur_col, g.win_right - g.win_left + 1) - 2, 0,
                            s.text_cols - 1);
  ++s.generation;
}

void reset_palette(Screen& s) {
  static constexpr Rgb6 kVga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  std::copy(std::begin(kVga), std::end(kVga), s.palette.begin());
}

void set_mode(bool graphics, int rows) {
  Screen& s = screen();
  s.graphics = graphics;
  s.text_rows = rows;
  s.text_cols = kTextColumns;
  s.cell_width = 8;
  if (graphics)
    s.cell_height = rows > 30 ? 8 : 16;
  else
    s.cell_height = rows <= 25 ? 16 : rows <= 34 ? 14 : 8;
  s.cells.assign(size_t(rows) * s.text_cols, Cell{});
  if (graphics)
    s.pixels.assign(size_t(kGraphicsWidth) * kGraphicsHeight, 0);
  else
    s.pixels.clear();
  reset_palette(s);
  GfxState& g = state();
  g = GfxState{};
  g.win_bottom = rows;
  touch();
  mousedrv::mode_changed();
}

}  // namespace platform::model

namespace gfx {

using platform::model::GfxState;
using platform::model::screen;
using platform::model::state;
using platform::model::touch;

namespace {

int presenter_rows() {
  auto* p = platform::runtime::presenter();
  return p ? p->largest_text_rows() : 50;
}
bool presenter_graphics() {
  auto* p = platform::runtime::presenter();
  return p ? p->shows_graphics() : true;
}

bool is_graphics_mode(int16_t mode) {
  return mode == kMaxResMode || mode == kVRes16Color;
}
bool is_text_mode(int16_t mode) {
  return mode == kDefaultMode || mode == kTextC80;
}

// Rows a mode can have for a request (kMaxTextRows: the largest), 0 when not offered.
int rows_for(bool graphics, int16_t rows) {
  if (graphics) {
    if (rows == kMaxTextRows) return 60;
    return rows == 30 || rows == 60 ? rows : 0;
  }
  const int largest = std::min(50, presenter_rows());
  if (rows == kMaxTextRows) return largest;
  if (rows != 25 && rows != 43 && rows != 50 && rows != largest) return 0;
  return rows <= largest ? rows : 0;
}

int win_width() {
  return state().win_right - state().win_left + 1;
}
int win_height() {
  return state().win_bottom - state().win_top + 1;
}

// Draws or records one character into screen cell (row, col), both from 0.
void put_cell(int row, int col, uint8_t ch) {
  auto& s = screen();
  const GfxState& g = state();
  platform::Cell& c = s.cells[size_t(row) * s.text_cols + col];
  c.ch = ch;
  c.fg = uint8_t(g.text_colour & 15);
  c.bg = uint8_t(s.graphics ? 0 : g.text_bk);
  c.blink = (g.text_colour & 16) != 0;
  if (!s.graphics) return;
  uint8_t rows[16];
  platform::consolefont::glyph(ch, s.cell_height, rows);
  const uint8_t fg = c.fg;
  for (int y = 0; y < s.cell_height; ++y) {
    uint8_t* line = &s.pixels[size_t(row * s.cell_height + y) * platform::kGraphicsWidth + col * 8];
    for (int x = 0; x < 8; ++x) line[x] = (rows[y] & (0x80 >> x)) ? fg : 0;
  }
}

// Blanks screen cells rows r1..r2, columns c1..c2 (from 0) with the background.
void blank_cells(int r1, int c1, int r2, int c2) {
  auto& s = screen();
  const GfxState& g = state();
  platform::Cell blank;
  blank.fg = uint8_t(g.text_colour & 15);
  blank.bg = uint8_t(s.graphics ? 0 : g.text_bk);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) s.cells[size_t(r) * s.text_cols + c] = blank;
  if (!s.graphics) return;
  for (int y = r1 * s.cell_height; y < (r2 + 1) * s.cell_height; ++y)
    std::fill_n(&s.pixels[size_t(y) * platform::kGraphicsWidth + c1 * 8], (c2 - c1 + 1) * 8, 0);
}

// Scrolls the text window up one row and blanks its last row.
void scroll_window() {
  auto& s = screen();
  const GfxState& g = state();
  const int top = g.win_top - 1, bottom = g.win_bottom - 1, left = g.win_left - 1;
  const int width = win_width();
  for (int r = top; r < bottom; ++r)
    std::copy_n(&s.cells[size_t(r + 1) * s.text_cols + left], width,
                &s.cells[size_t(r) * s.text_cols + left]);
  if (s.graphics) {
    for (int y = top * s.cell_height; y < bottom * s.cell_height; ++y)
      std::memmove(&s.pixels[size_t(y) * platform::kGraphicsWidth + left * 8],
                   &s.pixels[size_t(y + s.cell_height) * platform::kGraphicsWidth + left * 8],
                   size_t(width) * 8);
  }
  blank_cells(bottom, left, bottom, g.win_right - 1);
}

void new_line() {
  GfxState& g = state();
  g.cur_col = 1;
  if (g.cur_row < win_height())
    ++g.cur_row;
  else
    scroll_window();
}

void put_char(uint8_t ch) {
  GfxState& g = state();
  if (g.cur_col > win_width()) {
    if (!g.wrap) return;  // cut at the right edge
    new_line();
  }
  put_cell(g.win_top + g.cur_row - 2, g.win_left + g.cur_col - 2, ch);
  ++g.cur_col;
}

}  // namespace

int16_t setvideomode(int16_t mode) {
  if (is_graphics_mode(mode)) {
    if (!presenter_graphics()) {
      platform::runtime::note_graphics_refused();
      return 0;
    }
    platform::runtime::note_graphics_set();
    platform::model::set_mode(true, 30);
    return 1;
  }
  if (is_text_mode(mode)) {
    platform::model::set_mode(false, std::min(25, presenter_rows()));
    return 1;
  }
  return 0;
}

int16_t setvideomoderows(int16_t mode, int16_t rows) {
  const bool graphics = is_graphics_mode(mode);
  if (!graphics && !is_text_mode(mode)) return 0;
  if (graphics && !presenter_graphics()) {
    platform::runtime::note_graphics_refused();
    return 0;
  }
  const int n = rows_for(graphics, rows);
  if (n == 0) return 0;
  if (graphics) platform::runtime::note_graphics_set();
  platform::model::set_mode(graphics, n);
  return int16_t(n);
}

int16_t settextrows(int16_t rows) {
  const bool graphics = screen().graphics;
  const int n = rows_for(graphics, rows);
  if (n == 0) return 0;
  if (n != screen().text_rows) platform::model::set_mode(graphics, n);
  return int16_t(n);
}

VideoConfig getvideoconfig() {
  const auto& s = screen();
  VideoConfig v;
  v.numxpixels = s.graphics ? platform::kGraphicsWidth : 0;
  v.numypixels = s.graphics ? platform::kGraphicsHeight : 0;
  v.numtextcols = int16_t(s.text_cols);
  v.numtextrows = int16_t(s.text_rows);
  v.numcolors = s.graphics ? 16 : 32;
  v.bitsperpixel = s.graphics ? 4 : 0;
  v.numvideopages = 1;
  v.mode = s.graphics ? kVRes16Color : kTextC80;
  v.adapter = kAdapterVGA;
  v.monitor = kMonitorColor;
  v.memory = 256;
  return v;
}

void settextwindow(int16_t r1, int16_t c1, int16_t r2, int16_t c2) {
  const auto& s = screen();
  GfxState& g = state();
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  g.win_top = std::clamp<int>(r1, 1, s.text_rows);
  g.win_bottom = std::clamp<int>(r2, 1, s.text_rows);
  g.win_left = std::clamp<int>(c1, 1, s.text_cols);
  g.win_right = std::clamp<int>(c2, 1, s.text_cols);
  g.cur_row = g.cur_col = 1;
  touch();
}

void gettextwindow(int16_t* r1, int16_t* c1, int16_t* r2, int16_t* c2) {
  const GfxState& g = state();
  if (r1) *r1 = int16_t(g.win_top);
  if (c1) *c1 = int16_t(g.win_left);
  if (r2) *r2 = int16_t(g.win_bottom);
  if (c2) *c2 = int16_t(g.win_right);
}

RowCol settextposition(int16_t row, int16_t col) {
  const RowCol old = gettextposition();
  GfxState& g = state();
  g.cur_row = std::clamp<int>(row, 1, win_height());
  g.cur_col = std::clamp<int>(col, 1, win_width());
  touch();
  return old;
}

RowCol gettextposition() {
  const GfxState& g = state();
  return {int16_t(g.cur_row), int16_t(std::min(g.cur_col, win_width()))};
}

int16_t settextcolor(int16_t colour) {
  const int16_t old = int16_t(state().text_colour);
  state().text_colour = colour & 31;
  return old;
}
int16_t gettextcolor() {
  return int16_t(state().text_colour);
}

int32_t setbkcolor(int32_t colour) {
  GfxState& g = state();
  if (!screen().graphics) {
    const int32_t old = g.text_bk;
    g.text_bk = colour & 7;
    return old;
  }
  const int32_t old = g.graphics_bk;
  g.graphics_bk = colour;
  remappalette(0, colour);
  return old;
}
int32_t getbkcolor() {
  return screen().graphics ? state().graphics_bk : state().text_bk;
}

void outtext(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      new_line();
    else
      put_char(uint8_t(*p));
  }
  touch();
}

void outmem(const char* text, int16_t length) {
  if (!text) return;
  for (int i = 0; i < length; ++i) put_char(uint8_t(text[i]));
  touch();
}

int16_t wrapon(int16_t on) {
  const int16_t old = state().wrap ? kWrapOn : kWrapOff;
  state().wrap = on != kWrapOff;
  return old;
}

void clearscreen(int16_t area) {
  auto& s = screen();
  GfxState& g = state();
  if (area == kClearScreen) {
    blank_cells(0, 0, s.text_rows - 1, s.text_cols - 1);
    if (s.graphics) std::fill(s.pixels.begin(), s.pixels.end(), 0);
  } else if (area == kClearViewport && s.graphics) {
    const auto& c = g.clip;
    for (int y = c.y1; y <= c.y2; ++y)
      std::fill_n(&s.pixels[size_t(y) * platform::kGraphicsWidth + c.x1], c.x2 - c.x1 + 1, 0);
  } else {
    blank_cells(g.win_top - 1, g.win_left - 1, g.win_bottom - 1, g.win_right - 1);
  }
  g.cur_row = g.cur_col = 1;
  touch();
}

int16_t displaycursor(int16_t on) {
  const int16_t old = state().cursor_on ? kCursorOn : kCursorOff;
  state().cursor_on = on != kCursorOff;
  touch();
  return old;
}

int16_t settextcursor(int16_t shape) {
  const int16_t old = int16_t(state().cursor_shape);
  state().cursor_shape = uint16_t(shape);
  touch();
  return old;
}
int16_t gettextcursor() {
  return int16_t(state().cursor_shape);
}

}  // namespace gfx

namespace platform {
const Screen& screen() {
  return model::screen();
}
}  // namespace platform
