// What the terminal says it can do: device attributes (sixel), its text area and cell size in
// pixels, the largest sixel image, and whether it reports the mouse in pixels. The questions go
// out together, device attributes last: every terminal answers those, and in order, so their
// answer ends the wait early.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct TerminalAnswers {
  bool answered = false;       // the device attributes came back
  bool sixel = false;          // attribute 4
  int area_w = 0, area_h = 0;  // text area in pixels (XTWINOPS 14), 0: not told
  int cell_w = 0, cell_h = 0;  // cell in pixels (XTWINOPS 16)
  int max_w = 0, max_h = 0;    // largest sixel image (XTSMGRAPHICS)
  bool pixel_mouse = false;    // mode 1016 known to the terminal
};

// The questions, as sent.
inline constexpr char kTerminalQuestions[] = "\033[14t\033[16t\033[?2;4;0S\033[?1016$p\033[c";

// Reads answers out of what the terminal sent; bytes that belong to no answer (keys typed
// meanwhile) are appended to other. An answer cut off at the end is left in other as well.
void parse_terminal_answers(std::string_view bytes, TerminalAnswers& answers, std::string& other);

// Asks the terminal on in_fd/out_fd (a tty) and waits up to timeout_ms for the answers, with
// input in raw mode meanwhile; the modes are restored before it returns.
TerminalAnswers query_terminal(int in_fd, int out_fd, int timeout_ms, std::string& other);

}  // namespace platform
