// Escape-sequence frames for the terminal presenter. Only changed cells are sent; the cursor is
// hidden while cells are written and shown again at its place with its shape.
#include "terminal_frame.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf8.h"

namespace platform {

namespace {

// The classic PC colours in ANSI order (black, red, green, yellow/brown, blue, magenta, cyan,
// white, then the bright ones): what a terminal's 16 colours stand for.
constexpr uint32_t kAnsiRgb[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                   0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                   0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

void append_move(std::string& out, int row, int col) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\033[%d;%dH", row + 1, col + 1);
  out += buf;
}

// DECSCUSR style of a cursor shape: 1 blinking block when it fills half the cell or more,
// 3 blinking underline otherwise; 0 when hidden.
int cursor_style(uint16_t shape) {
  if (shape & 0x2000) return 0;
  const int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  if (start > end) return 0;
  return end - start + 1 >= 4 ? 1 : 3;
}

}  // namespace

int nearest_terminal_colour(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - static_cast<int>((kAnsiRgb[i] >> 16) & 0xFF);
    const int dg = g - static_cast<int>((kAnsiRgb[i] >> 8) & 0xFF);
    const int db = b - static_cast<int>(kAnsiRgb[i] & 0xFF);
    const long d = 3L * dr * dr + 4L * dg * dg + 2L * db * db;
    if (best_d < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

void TerminalFrame::append_sgr(std::string& out, const Shown& c) const {
  char buf[64];
  if (colours_ == TerminalColours::TrueColour) {
    std::snprintf(buf, sizeof buf, "\033[0;%s38;2;%u;%u;%u;48;2;%u;%u;%um", c.blink ? "5;" : "",
                  (c.fg >> 16) & 0xFF, (c.fg >> 8) & 0xFF, c.fg & 0xFF, (c.bg >> 16) & 0xFF,
                  (c.bg >> 8) & 0xFF, c.bg & 0xFF);
  } else {
    const unsigned fg = c.fg < 8 ? 30 + c.fg : 90 + c.fg - 8;
    const unsigned bg = c.bg < 8 ? 40 + c.bg : 100 + c.bg - 8;
    std::snprintf(buf, sizeof buf, "\033[0;%s%u;%um", c.blink ? "5;" : "", fg, bg);
  }
  out += buf;
}

void TerminalFrame::append_char(std::string& out, char32_t ch) const {
  if (ch < 0x20 || ch == 0x7F) ch = ' ';
  if (ch >= 0x80 && !utf8_) ch = '?';
  append_utf8(out, ch);
}

std::string TerminalFrame::update(const Screen& s, int term_rows, int term_cols) {
  const int rows = std::max(0, std::min(s.text_rows, term_rows));
  const int cols = std::max(0, std::min(s.text_cols, term_cols));
  const bool cells_ok = s.cells.size() >= static_cast<size_t>(s.text_rows) * s.text_cols;
  std::string out;
  const bool full = shown_.empty() || rows != rows_ || cols != cols_;
  if (full) {
    out += "\033[?25l\033[0m\033[H\033[2J";
    shown_.assign(static_cast<size_t>(rows) * cols, Shown{});
    rows_ = rows;
    cols_ = cols;
    cursor_shown_ = false;
  }

  // Terminal colours of the palette, worked out once per frame.
  uint32_t colour[16];
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = palette_rgb(s, i);
    colour[i] = colours_ == TerminalColours::TrueColour
                    ? rgb
                    : static_cast<uint32_t>(nearest_terminal_colour(rgb));
  }

  std::string cells;
  Shown pen;
  bool pen_known = false;
  int at_row = -1, at_col = -1;  // where the terminal cursor is, -1 unknown
  for (int r = 0; r < rows && cells_ok; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = s.cell(r, c);
      Shown want;
      want.ch = cp437_to_unicode(cell.ch);
      want.fg = colour[cell.fg & 15];
      want.bg = colour[cell.bg & 7];
      want.blink = cell.blink;
      Shown& have = shown_[static_cast<size_t>(r) * cols + c];
      if (!full && have == want) continue;
      if (at_row != r || at_col != c) append_move(cells, r, c);
      if (!pen_known || !(pen.fg == want.fg && pen.bg == want.bg && pen.blink == want.blink)) {
        append_sgr(cells, want);
        pen = want;
        pen_known = true;
      }
      append_char(cells, want.ch);
      have = want;
      at_row = r;
      // After the last column the terminal waits to wrap: its position is unknown then.
      at_col = c + 1 < term_cols ? c + 1 : -1;
    }
  }
  if (!cells.empty() && !full && cursor_shown_) out += "\033[?25l";
  if (!cells.empty()) {
    out += cells;
    out += "\033[0m";
  }

  const int style = cursor_style(s.cursor_shape);
  const bool want_cursor = s.cursor_visible && style != 0 && s.cursor_row >= 0 &&
                           s.cursor_row < rows && s.cursor_col >= 0 && s.cursor_col < cols;
  const bool moved = !cells.empty() || s.cursor_row != cursor_row_ || s.cursor_col != cursor_col_;
  if (want_cursor) {
    if (style != cursor_style_) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\033[%d q", style);
      out += buf;
      cursor_style_ = style;
    }
    if (moved || full || !cursor_shown_) append_move(out, s.cursor_row, s.cursor_col);
    if (!cells.empty() || full || !cursor_shown_) out += "\033[?25h";
    cursor_shown_ = true;
  } else if (cursor_shown_) {
    out += "\033[?25l";
    cursor_shown_ = false;
  }
  cursor_row_ = s.cursor_row;
  cursor_col_ = s.cursor_col;
  return out;
}

const char* terminal_reset_sequence() {
  return "\033[0m\033[?1002l\033[?1006l\033[?1000l\033[0 q\033[?25h";
}

}  // namespace platform
