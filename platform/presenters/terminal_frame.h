// The terminal presenter's picture: turns the text screen into the escape sequences that bring
// an xterm-like terminal from the frame it shows to the new one, cell by cell, in colour or in
// attributes, in UTF-8 or in ASCII with the terminal's line-drawing set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.h"

namespace platform {

enum class TerminalColours {
  Mono,       // no colours: bright text bold, highlights in reverse video
  Basic16,    // the nearest of the terminal's 16 colours
  TrueColour  // the palette's own RGB (24-bit SGR)
};

// How the terminal shows the characters of code page 437 beyond ASCII.
struct TerminalCharset {
  bool utf8 = true;
  // Without UTF-8: the terminal's line-drawing set (terminfo enacs, smacs, rmacs and acsc),
  // used for the frame characters; empty when the terminal has none. acsc pairs a VT100
  // line-drawing letter with the character the terminal wants for it.
  std::string enable_acs, enter_acs, exit_acs, acsc;
};

// Index (0-15, ANSI order) of the terminal colour nearest to an RGB value, taking the terminal's
// 16 colours to be the classic PC ones.
int nearest_terminal_colour(uint32_t rgb);

// The VGA frame character of a code page 437 byte as a VT100 line-drawing letter ('q' for a
// horizontal line, 'l' for a top-left corner...), 0 when the byte is no frame character.
// Double lines are drawn as single ones, which is all the VT100 set has.
char line_drawing_letter(uint8_t ch);

// The closest ASCII character of a code page 437 byte ('o' for the degree sign, 'u' for micro,
// '#' for blocks, '+', '-' and '|' for frames); ASCII bytes stay themselves.
char closest_ascii(uint8_t ch);

class TerminalFrame {
 public:
  TerminalFrame(TerminalColours colours, bool utf8)
      : TerminalFrame(colours, TerminalCharset{utf8, {}, {}, {}, {}}) {}
  TerminalFrame(TerminalColours colours, TerminalCharset charset)
      : colours_(colours), charset_(std::move(charset)) {}

  // The bytes that show s on a terminal of term_rows x term_cols; empty when nothing changed.
  // After invalidate() (or at the first call) the whole terminal is redrawn.
  std::string update(const Screen& s, int term_rows, int term_cols);
  void invalidate() {
    shown_.clear();
    cursor_style_ = -1;
  }

 private:
  struct Shown {
    uint8_t ch = 0;           // code page 437
    uint32_t fg = 0, bg = 0;  // terminal colour: ANSI index or 0xRRGGBB (0 without colours)
    bool blink = false;
    bool bold = false, reverse = false;  // without colours
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  void append_sgr(std::string& out, const Shown& c) const;
  void append_char(std::string& out, uint8_t ch, bool& in_acs) const;
  // Without colours: which cells of the screen are highlights (see update).
  void find_highlights(const Screen& s, int rows, int cols);

  TerminalColours colours_;
  TerminalCharset charset_;
  std::vector<Shown> shown_;  // rows_ x cols_, empty: unknown
  std::vector<bool> highlight_;
  int rows_ = 0, cols_ = 0;
  // Cursor as last shown: visible, position, shape (DECSCUSR number).
  bool cursor_shown_ = false;
  int cursor_row_ = -1, cursor_col_ = -1, cursor_style_ = -1;
};

// Sequence that leaves the terminal as the frames found it: attributes, cursor shape and
// visibility, mouse reports off.
const char* terminal_reset_sequence();

}  // namespace platform
