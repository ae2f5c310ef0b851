// The terminal presenter's picture: turns the text screen into the escape sequences that bring
// an xterm-like terminal from the frame it shows to the new one, cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace platform {

enum class TerminalColours {
  Basic16,    // the nearest of the terminal's 16 colours
  TrueColour  // the palette's own RGB (24-bit SGR)
};

// Index (0-15, ANSI order) of the terminal colour nearest to an RGB value, taking the terminal's
// 16 colours to be the classic PC ones.
int nearest_terminal_colour(uint32_t rgb);

class TerminalFrame {
 public:
  TerminalFrame(TerminalColours colours, bool utf8) : colours_(colours), utf8_(utf8) {}

  // The bytes that show s on a terminal of term_rows x term_cols; empty when nothing changed.
  // After invalidate() (or at the first call) the whole terminal is redrawn.
  std::string update(const Screen& s, int term_rows, int term_cols);
  void invalidate() {
    shown_.clear();
    cursor_style_ = -1;
  }

 private:
  struct Shown {
    char32_t ch = 0;
    uint32_t fg = 0, bg = 0;  // terminal colour: ANSI index or 0xRRGGBB
    bool blink = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  void append_sgr(std::string& out, const Shown& c) const;
  void append_char(std::string& out, char32_t ch) const;

  TerminalColours colours_;
  bool utf8_;
  std::vector<Shown> shown_;  // rows_ x cols_, empty: unknown
  int rows_ = 0, cols_ = 0;
  // Cursor as last shown: visible, position, shape (DECSCUSR number).
  bool cursor_shown_ = false;
  int cursor_row_ = -1, cursor_col_ = -1, cursor_style_ = -1;
};

// Sequence that leaves the terminal as the frames found it: attributes, cursor shape and
// visibility, mouse reports off.
const char* terminal_reset_sequence();

}  // namespace platform
