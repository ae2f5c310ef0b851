// Escape-sequence frames for the terminal presenter. Only changed cells are sent; the cursor is
// hidden while cells are written and shown again at its place with its shape. Without UTF-8 the
// frame characters go through the terminal's line-drawing set and the rest of code page 437 as
// the closest ASCII; without colours, attributes show what the colours tell apart.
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

// Closest ASCII of the PC's graphic characters 0x00-0x1F and of 0x80-0xFF.
constexpr char kAsciiLow[] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);

// VT100 line-drawing letters of the frame characters 0xB3-0xDA.
constexpr uint8_t kFirstFrameChar = 0xB3;
constexpr char kLineDrawing[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(sizeof kLineDrawing == 0xDA - 0xB3 + 2);

bool is_blank(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 0xFF;
}

}  // namespace

char line_drawing_letter(uint8_t ch) {
  if (ch < kFirstFrameChar || ch > 0xDA) return 0;
  return kLineDrawing[ch - kFirstFrameChar];
}

char closest_ascii(uint8_t ch) {
  if (ch < 0x20) return kAsciiLow[ch];
  if (ch == 0x7F) return '^';  // house
  if (ch < 0x80) return static_cast<char>(ch);
  return kAsciiHigh[ch - 0x80];
}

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
  if (colours_ == TerminalColours::Mono) {
    std::snprintf(buf, sizeof buf, "\033[0%s%s%sm", c.blink ? ";5" : "", c.bold ? ";1" : "",
                  c.reverse ? ";7" : "");
  } else if (colours_ == TerminalColours::TrueColour) {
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

void TerminalFrame::append_char(std::string& out, uint8_t ch, bool& in_acs) const {
  if (charset_.utf8) {
    const char32_t u = cp437_to_unicode(ch);
    append_utf8(out, u < 0x20 || u == 0x7F ? U' ' : u);
    return;
  }
  char shown = 0;
  if (const char letter = line_drawing_letter(ch); letter && !charset_.enter_acs.empty()) {
    const std::string& map = charset_.acsc;
    for (size_t i = 0; i + 1 < map.size(); i += 2)
      if (map[i] == letter) shown = map[i + 1];
  }
  if (shown && !in_acs) out += charset_.enter_acs;
  if (!shown && in_acs) out += charset_.exit_acs;
  in_acs = shown != 0;
  out += shown ? shown : closest_ascii(ch);
}

void TerminalFrame::find_highlights(const Screen& s, int rows, int cols) {
  // The programs highlight with the bright form of a colour among text in the colour itself: a
  // picker's entry among the others, the field being edited after its question. A run of cells
  // of one bright colour with some text in it is a highlight when text in that colour's dim
  // form stands on the same row, or just above or below the run.
  auto dim_text = [&](int r, int from, int to, int dim) {
    if (r < 0 || r >= rows) return false;
    for (int c = from; c < to; ++c) {
      const Cell& cell = s.cell(r, c);
      if ((cell.fg & 15) == dim && !is_blank(cell.ch)) return true;
    }
    return false;
  };
  highlight_.assign(static_cast<size_t>(rows) * cols, false);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols;) {
      const int fg = s.cell(r, c).fg & 15;
      int end = c;
      bool text = false;
      while (end < cols && (s.cell(r, end).fg & 15) == fg) text |= !is_blank(s.cell(r, end++).ch);
      if (fg > 8 && text &&
          (dim_text(r, 0, cols, fg - 8) || dim_text(r - 1, c, end, fg - 8) ||
           dim_text(r + 1, c, end, fg - 8)))
        std::fill(highlight_.begin() + r * cols + c, highlight_.begin() + r * cols + end, true);
      c = end;
    }
  }
}

std::string TerminalFrame::update(const Screen& s, int term_rows, int term_cols) {
  const int rows = std::max(0, std::min(s.text_rows, term_rows));
  const int cols = std::max(0, std::min(s.text_cols, term_cols));
  const bool cells_ok = s.cells.size() >= static_cast<size_t>(s.text_rows) * s.text_cols;
  std::string out;
  const bool full = shown_.empty() || rows != rows_ || cols != cols_;
  if (full) {
    out += "\033[?25l";
    if (!charset_.utf8) out += charset_.enable_acs;
    out += "\033[0m\033[H\033[2J";
    shown_.assign(static_cast<size_t>(rows) * cols, Shown{});
    rows_ = rows;
    cols_ = cols;
    cursor_shown_ = false;
  }

  // Terminal colours of the palette, worked out once per frame.
  uint32_t colour[16] = {};
  for (int i = 0; i < 16 && colours_ != TerminalColours::Mono; ++i) {
    const uint32_t rgb = palette_rgb(s, i);
    colour[i] = colours_ == TerminalColours::TrueColour
                    ? rgb
                    : static_cast<uint32_t>(nearest_terminal_colour(rgb));
  }

  if (colours_ == TerminalColours::Mono && cells_ok) find_highlights(s, rows, cols);

  std::string cells;
  Shown pen;
  bool pen_known = false;
  bool in_acs = false;
  int at_row = -1, at_col = -1;  // where the terminal cursor is, -1 unknown
  for (int r = 0; r < rows && cells_ok; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = s.cell(r, c);
      Shown want;
      want.ch = cell.ch;
      want.fg = colour[cell.fg & 15];
      want.bg = colour[cell.bg & 7];
      want.blink = cell.blink;
      if (colours_ == TerminalColours::Mono) {
        want.bold = (cell.fg & 15) > 8;  // dark grey is the bright form of black, not bright
        want.reverse = highlight_[static_cast<size_t>(r) * cols + c];
      }
      Shown& have = shown_[static_cast<size_t>(r) * cols + c];
      if (!full && have == want) continue;
      if (at_row != r || at_col != c) append_move(cells, r, c);
      if (!pen_known || !(pen.fg == want.fg && pen.bg == want.bg && pen.blink == want.blink &&
                          pen.bold == want.bold && pen.reverse == want.reverse)) {
        append_sgr(cells, want);
        pen = want;
        pen_known = true;
      }
      append_char(cells, want.ch, in_acs);
      have = want;
      at_row = r;
      // After the last column the terminal waits to wrap: its position is unknown then.
      at_col = c + 1 < term_cols ? c + 1 : -1;
    }
  }
  if (in_acs) cells += charset_.exit_acs;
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
