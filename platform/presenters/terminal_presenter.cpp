// The terminal presenter. ncurses reads the keyboard (keypad mode, a short Esc delay) and the
// mouse (xterm reports) and keeps the terminal modes; the picture itself is written as escape
// sequences by TerminalFrame, so 24-bit colour works wherever the terminal has it. The screen
// that ncurses keeps is never touched, so it never draws over the frames.
// A terminal that shows sixel images (asked at start, or SNDSIXEL=1) also gets the graphics
// mode, drawn by SixelFrame; its mouse reports (SGR, in pixels where it can) are read here.
#include "terminal_presenter.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "keymap_terminal.h"
#include "runtime.h"
#include "sixel_frame.h"
#include "terminal_frame.h"
#include "terminal_query.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr int kMinFrameMs = 10;
constexpr int kMinSixelFrameMs = 33;  // sixel images are large: about 30 a second at most
constexpr int kQueryTimeoutMs = 300;  // the longest a terminal that does not answer costs
constexpr int kLeastTerminalRows = 25;

// What a fatal signal needs to give the terminal back: written at start, only read by the
// handler (which may use nothing but write and tcsetattr). The presenter's one process record.
struct TerminalRestore {
  char text[512] = {};
  size_t length = 0;
  termios saved{};
  bool have_termios = false;
  volatile sig_atomic_t armed = 0;
  // Set when the process continues after a stop (Ctrl-Z): ncurses has repainted its own empty
  // screen by then, so the frame is sent again in full.
  volatile sig_atomic_t resumed = 0;
  struct sigaction previous[kFatalCount] = {};
  struct sigaction previous_cont = {};
};
TerminalRestore g_restore;

void restore_terminal_now() {
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  size_t done = 0;
  while (done < g_restore.length) {
    const ssize_t n = ::write(STDOUT_FILENO, g_restore.text + done, g_restore.length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (g_restore.have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
}

void on_fatal_signal(int sig) {
  restore_terminal_now();
  for (int i = 0; i < kFatalCount; ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &g_restore.previous[i], nullptr);
  ::raise(sig);  // delivered to the previous handler once this one returns
}

void on_continue(int /*sig*/) {
  g_restore.resumed = 1;
}

void append_restore(const char* s) {
  if (!s || s == reinterpret_cast<const char*>(-1)) return;
  const size_t n = std::strlen(s);
  if (g_restore.length + n >= sizeof g_restore.text) return;
  std::memcpy(g_restore.text + g_restore.length, s, n);
  g_restore.length += n;
}

void write_all(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Whether the terminal of standard input went away: hung up (its window closed, the ssh link
// cut) or giving end of file or input errors, after a read that returned nothing.
bool terminal_gone(int read_errno) {
  if (read_errno == EIO) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool truecolour_terminal() {
  const char* ct = std::getenv("COLORTERM");
  return ct && (strcasecmp(ct, "truecolor") == 0 || strcasecmp(ct, "24bit") == 0);
}

class TerminalPresenter final : public Presenter {
 public:
  TerminalPresenter(TerminalColours colours, bool utf8)
      : colours_(colours), utf8_(utf8), frame_(colours, utf8) {}
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;
  ~TerminalPresenter() override { shutdown(); }

  bool open(const char* program, std::string& error);

  int largest_text_rows() const override { return start_rows_; }
  bool shows_graphics() const override;
  std::string why_no_graphics() const override;
  bool has_mouse() const override { return mouse_; }
  // A terminal cannot move its pointer: the mouse driver follows its motion instead.
  bool can_warp_pointer() const override { return false; }
  void present(const Screen& s) override;
  void wait_events(const Wait& wait, std::vector<InputEvent>& out) override;
  uint32_t now_ms() override;
  void tone(int freq, int ms) override;
  void shutdown() override;

 private:
  void draw(const Screen& s);
  int min_frame_ms() const { return graphics_shown_ ? kMinSixelFrameMs : kMinFrameMs; }
  void handle_key(int result, wint_t ch, std::vector<InputEvent>& out);
  void handle_mouse(std::vector<InputEvent>& out);
  // What follows an ESC that ncurses did not take for a key: on sixel terminals a mouse
  // report, or an answer to the start-up questions that came after their time-out (a slow
  // link), which is dropped; anything else is the keys it is.
  void read_escape(std::vector<InputEvent>& out);
  // A report of button code, position (from 1, pixels or cells) and press or release.
  void sgr_mouse(int code, int x, int y, bool release, bool pixels, std::vector<InputEvent>& out);
  void push_mouse(InputEvent e, std::vector<InputEvent>& out);
  // Text cells and pixels of the terminal now (after a resize too), and where graphics go.
  void measure_terminal(const TerminalAnswers* answers);
  const char* mouse_modes() const;
  // After a stop and continue: the terminal shows nothing of ours, and mouse reports are in
  // ncurses' own mode again.
  void check_resumed();

  SCREEN* term_ = nullptr;
  TerminalColours colours_;
  bool utf8_;
  TerminalFrame frame_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int start_rows_ = 25;
  bool mouse_ = false;
  std::map<int, DosKey> extended_keys_;  // key codes ncurses gave the extended capabilities
  const Screen* shown_ = nullptr;        // the screen last handed to present()
  uint64_t drawn_generation_ = ~uint64_t{0};
  bool pending_ = false;
  bool resized_ = false;
  uint32_t drawn_at_ = 0;
  uint32_t bell_at_ = 0;
  bool bell_rung_ = false;
  // Cell size of the shown screen, for mouse positions in display pixels.
  int cell_w_ = 8, cell_h_ = 16, disp_w_ = 640, disp_h_ = 400;
  int buttons_ = 0;
  std::string program_;

  // Sixel graphics: whether the terminal has them, its pixels, where the picture goes (none
  // when it does not fit), and whether graphics are on the terminal now.
  bool sixel_ = false;
  bool pixel_mouse_ = false;
  bool late_answers_ = false;  // the questions were asked but not all answered in time
  SixelGeometry geometry_;
  std::optional<SixelPlacement> placement_;
  SixelFrame sixel_frame_;
  bool graphics_shown_ = false;
  // Why graphics were refused, told on standard error once the terminal is given back.
};

// A string capability of the terminal, empty when it has none.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  return s && s != reinterpret_cast<const char*>(-1) ? s : "";
}

bool TerminalPresenter::open(const char* program, std::string& error) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error = "standard input and output are not a terminal";
    return false;
  }
  program_ = program ? program : "";
  g_restore.have_termios = ::tcgetattr(STDIN_FILENO, &g_restore.saved) == 0;
  // SNDSIXEL=0: never sixel, nothing asked; 1: sixel whatever the terminal says; else ask.
  const char* sixel_env = std::getenv("SNDSIXEL");
  const bool sixel_off = sixel_env && std::strcmp(sixel_env, "0") == 0;
  const bool sixel_on = sixel_env && std::strcmp(sixel_env, "1") == 0;
  TerminalAnswers answers;
  std::string typed;  // keys typed while the answers were awaited
  if (!sixel_off) answers = query_terminal(STDIN_FILENO, STDOUT_FILENO, kQueryTimeoutMs, typed);
  sixel_ = sixel_on || answers.sixel;
  pixel_mouse_ = answers.pixel_mouse;
  late_answers_ = !sixel_off && !answers.answered;
  term_ = newterm(nullptr, stdout, stdin);
  if (!term_) {
    const char* t = std::getenv("TERM");
    error = std::string("cannot use the terminal (TERM=") + (t ? t : "") + ")";
    return false;
  }
  set_term(term_);
  if (COLS < kTextColumns || LINES < kLeastTerminalRows) {
    error = terminal_size_message(program, COLS, LINES);
    endwin();
    delscreen(term_);
    term_ = nullptr;
    return false;
  }
  start_rows_ = LINES;
  // A terminal without colours (vt100, or terminfo with none) gets attributes instead; one
  // without UTF-8 gets its line-drawing set for the frames.
  if (tigetnum("colors") < 8) colours_ = TerminalColours::Mono;
  TerminalCharset charset;
  charset.utf8 = utf8_;
  if (!utf8_) {
    charset.enable_acs = capability("enacs");
    charset.enter_acs = capability("smacs");
    charset.exit_acs = capability("rmacs");
    charset.acsc = capability("acsc");
    if (charset.exit_acs.empty()) charset.enter_acs.clear();
  }
  frame_ = TerminalFrame(colours_, charset);
  cbreak();  // Ctrl-C stays a signal, which the platform turns into an orderly end
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  mouseinterval(0);  // presses and releases as they come, no click detection delays
  mouse_ = mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                         REPORT_MOUSE_POSITION,
                     nullptr) != 0 &&
           ::has_mouse();
  for (const ExtendedKeyName& k : curses_extended_keys()) {
    const char* seq = tigetstr(k.capability);
    if (!seq || seq == reinterpret_cast<const char*>(-1)) continue;
    const int code = key_defined(seq);
    if (code > 0) extended_keys_[code] = k.key;
  }
  if (sixel_) {
    measure_terminal(&answers);
    if (mouse_) {
      // Reports are read here, not by ncurses, which knows neither pixels nor SGR releases.
      mousemask(0, nullptr);
      keyok(KEY_MOUSE, FALSE);
    }
  }
  for (auto it = typed.rbegin(); it != typed.rend(); ++it) ungetch(static_cast<unsigned char>(*it));
  refresh();  // ncurses clears the screen once; from here on the frames are ours
  if (mouse_) write_all(mouse_modes());

  append_restore(terminal_reset_sequence());
  if (sixel_) append_restore("\033[?1016l\033[H\033[2J");  // pictures off the screen
  if (!utf8_) append_restore(tigetstr("rmacs"));
  append_restore(tigetstr("rmkx"));
  append_restore(tigetstr("rmcup"));
  g_restore.armed = 1;
  runtime::set_signal_restore(restore_terminal_now);
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kFatalCount; ++i) ::sigaction(kFatalSignals[i], &sa, &g_restore.previous[i]);
  struct sigaction cont {};
  cont.sa_handler = on_continue;
  sigemptyset(&cont.sa_mask);
  cont.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &cont, &g_restore.previous_cont);
  return true;
}

void TerminalPresenter::shutdown() {
  if (!term_) return;
  for (int i = 0; i < kFatalCount; ++i)
    ::sigaction(kFatalSignals[i], &g_restore.previous[i], nullptr);
  ::sigaction(SIGCONT, &g_restore.previous_cont, nullptr);
  // Armed until the terminal is itself again: a second signal meanwhile restores it at once.
  write_all(terminal_reset_sequence());
  if (sixel_) write_all("\033[?1016l");
  if (graphics_shown_) write_all("\033[H\033[2J");
  graphics_shown_ = false;
  endwin();
  g_restore.armed = 0;
  runtime::set_signal_restore(nullptr);
  delscreen(term_);
  term_ = nullptr;
}

const char* TerminalPresenter::mouse_modes() const {
  // Button tracking with motion while a button is held; on sixel terminals in SGR form, in
  // pixels where the terminal can.
  if (!sixel_) return "\033[?1002h";
  return pixel_mouse_ ? "\033[?1002h\033[?1006h\033[?1016h" : "\033[?1002h\033[?1006h";
}

void TerminalPresenter::measure_terminal(const TerminalAnswers* answers) {
  geometry_.cols = COLS;
  geometry_.rows = LINES;
  winsize ws{};
  const bool have_ws =
      ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
  if (answers) {
    // The cell size stays what the terminal told (its font); the text area follows resizes.
    if (answers->cell_w > 0 && answers->cell_h > 0) {
      geometry_.cell_w = answers->cell_w;
      geometry_.cell_h = answers->cell_h;
    } else if (answers->area_w > 0 && answers->area_h > 0 && COLS > 0 && LINES > 0) {
      geometry_.cell_w = answers->area_w / COLS;
      geometry_.cell_h = answers->area_h / LINES;
    }
    geometry_.max_w = answers->max_w;
    geometry_.max_h = answers->max_h;
  }
  if ((geometry_.cell_w <= 0 || geometry_.cell_h <= 0) && have_ws && ws.ws_xpixel > 0 &&
      ws.ws_ypixel > 0) {
    geometry_.cell_w = ws.ws_xpixel / ws.ws_col;
    geometry_.cell_h = ws.ws_ypixel / ws.ws_row;
  }
  // Told to use sixel without any pixel size: a common cell size.
  if (geometry_.cell_w <= 0 || geometry_.cell_h <= 0) {
    geometry_.cell_w = 8;
    geometry_.cell_h = 16;
  }
  placement_ = place_sixel(geometry_);
}

bool TerminalPresenter::shows_graphics() const {
  return sixel_ && placement_.has_value();
}

std::string TerminalPresenter::why_no_graphics() const {
  if (shows_graphics()) return {};
  if (!sixel_)
    return "the terminal shows no sixel images (xterm -ti vt340 does; SNDSIXEL=1 if it does)";
  // What it can show: its text area, or less where its images are limited.
  int w = geometry_.cols * geometry_.cell_w, h = geometry_.rows * geometry_.cell_h;
  if (geometry_.max_w > 0) w = std::min(w, geometry_.max_w);
  if (geometry_.max_h > 0) h = std::min(h, geometry_.max_h);
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "the terminal shows %d x %d pixels, graphics need %d x %d with a row to spare: "
                "make its window (%d x %d characters) larger or its font smaller",
                w, h, kGraphicsWidth, kGraphicsHeight, geometry_.cols, geometry_.rows);
  return buf;
}

uint32_t TerminalPresenter::now_ms() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void TerminalPresenter::check_resumed() {
  if (!g_restore.resumed) return;
  g_restore.resumed = 0;
  if (mouse_) write_all(mouse_modes());
  resized_ = true;
}

void TerminalPresenter::present(const Screen& s) {
  shown_ = &s;
  if (term_) check_resumed();
  if (!term_ || (s.generation == drawn_generation_ && !resized_)) return;
  if (!resized_ && now_ms() - drawn_at_ < static_cast<uint32_t>(min_frame_ms())) {
    pending_ = true;
    return;
  }
  draw(s);
}

void TerminalPresenter::draw(const Screen& s) {
  if (resized_) {
    frame_.invalidate();
    sixel_frame_.invalidate();
    if (sixel_) {
      const std::optional<SixelPlacement> before = placement_;
      measure_terminal(nullptr);
      if (!placement_) placement_ = before;  // too small now: the picture is cut, not lost
    }
  }
  const bool was_resized = resized_;
  resized_ = false;
  pending_ = false;
  cell_w_ = std::max(1, s.cell_width);
  cell_h_ = std::max(1, s.cell_height);
  disp_w_ = s.display_width();
  disp_h_ = s.display_height();
  if (s.graphics && sixel_ && placement_) {
    std::string out;
    if (!graphics_shown_ || was_resized) {
      out = "\033[0m\033[?25l\033[H\033[2J";  // no cursor, no text under the picture
      sixel_frame_.invalidate();
      graphics_shown_ = true;
    }
    out += sixel_frame_.update(s, *placement_);
    write_all(out);
  } else {
    if (graphics_shown_) {
      frame_.invalidate();  // the full text frame starts with clearing the screen
      graphics_shown_ = false;
    }
    write_all(frame_.update(s, LINES, COLS));
  }
  drawn_generation_ = s.generation;
  drawn_at_ = now_ms();
}

void TerminalPresenter::handle_key(int result, wint_t ch, std::vector<InputEvent>& out) {
  std::optional<DosKey> key;
  if (result == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      refresh();  // ncurses repaints its (empty) screen now, before the frame is redrawn
      resized_ = true;
      return;
    }
    if (ch == KEY_MOUSE) {
      handle_mouse(out);
      return;
    }
    auto it = extended_keys_.find(static_cast<int>(ch));
    key = it != extended_keys_.end() ? std::optional(it->second)
                                     : curses_key_to_dos(static_cast<int>(ch));
  } else if (ch == 0x1B && ((sixel_ && mouse_) || late_answers_)) {
    read_escape(out);
    return;
  } else {
    key = curses_char_to_dos(static_cast<char32_t>(ch));
  }
  if (!key) return;
  InputEvent e;
  e.bytes[0] = key->bytes[0];
  e.bytes[1] = key->bytes[1];
  e.length = key->length;
  out.push_back(e);
}

void TerminalPresenter::read_escape(std::vector<InputEvent>& out) {
  // A control sequence: [, a marker, numbers and separators, intermediates, the final byte.
  // Mouse reports: ESC [ < code ; x ; y M (press, motion) or m (release), and the older
  // ESC [ M with three bytes of code + 32, column + 32 and row + 32.
  std::u32string seen;
  int values[3] = {0, 0, 0};
  int field = 0;
  bool digits = false, complete = false, legacy = false;
  wtimeout(stdscr, 20);  // the rest of a sequence is on its way already
  for (;;) {
    wint_t ch = 0;
    const int result = wget_wch(stdscr, &ch);
    if (result != OK) {
      if (result == KEY_CODE_YES) ungetch(static_cast<int>(ch));
      break;
    }
    seen += static_cast<char32_t>(ch);
    const size_t n = seen.size();
    if (legacy) {
      values[n - 3] = static_cast<int>(ch) - 32;
      if (n < 5) continue;
      complete = true;
      break;
    }
    if (n == 1) {
      if (ch == '[') continue;
      break;
    }
    if (n == 2 && ch == 'M' && sixel_ && mouse_) {
      legacy = true;
      continue;
    }
    if (n == 2 && (ch == '<' || ch == '?' || ch == '>' || ch == '=')) continue;
    if (ch >= '0' && ch <= '9') {
      if (field < 3 && values[field] < 100000) values[field] = values[field] * 10 + int(ch - '0');
      digits = true;
      continue;
    }
    if (ch == ';') {
      ++field;
      digits = false;
      continue;
    }
    if (ch >= 0x20 && ch <= 0x2F) continue;  // intermediates
    complete = ch >= 0x40 && ch <= 0x7E;
    break;
  }
  const char32_t final = seen.empty() ? 0 : seen.back();
  const bool sgr = complete && !legacy && seen.size() >= 2 && seen[1] == '<' &&
                   (final == 'M' || final == 'm') && field == 2 && digits;
  if (sgr && sixel_ && mouse_) {
    sgr_mouse(values[0], values[1], values[2], final == 'm', pixel_mouse_, out);
    return;
  }
  if (complete && legacy) {
    // Code 3 is a release of whichever buttons are down; positions are cells.
    const bool up = (values[0] & 3) == 3 && !(values[0] & 32);
    if (!up) {
      sgr_mouse(values[0], values[1], values[2], false, false, out);
    } else {
      if (buttons_ & 1) sgr_mouse(0, values[1], values[2], true, false, out);
      if (buttons_ & 2) sgr_mouse(2, values[1], values[2], true, false, out);
    }
    return;
  }
  if (complete && late_answers_) {
    std::string bytes = "\033";
    for (char32_t c : seen) bytes += static_cast<char>(c < 0x80 ? c : 0);
    TerminalAnswers late;
    std::string other;
    parse_terminal_answers(bytes, late, other);
    if (other.empty()) {
      if (late.answered) late_answers_ = false;  // the last of them
      return;
    }
  }
  auto key_of = [&](char32_t c) {
    if (auto key = curses_char_to_dos(c)) {
      InputEvent e;
      e.bytes[0] = key->bytes[0];
      e.bytes[1] = key->bytes[1];
      e.length = key->length;
      out.push_back(e);
    }
  };
  key_of(0x1B);
  for (char32_t c : seen) key_of(c);
}

void TerminalPresenter::sgr_mouse(int code, int x, int y, bool release, bool pixels,
                                  std::vector<InputEvent>& out) {
  if (code & 64) return;  // wheel
  const int button = code & 3;
  const bool motion = (code & 32) != 0;
  int b = buttons_;
  if (!motion) {
    const int bit = button == 0 ? 1 : button == 2 ? 2 : 0;
    if (bit == 0) return;  // middle button
    b = release ? b & ~bit : b | bit;
  }
  InputEvent e;
  e.kind = b != buttons_ ? InputEvent::Kind::MouseButtons : InputEvent::Kind::MouseMove;
  e.buttons = b;
  buttons_ = b;
  const ScreenPoint at = sgr_mouse_point(x, y, pixels, geometry_.cell_w, geometry_.cell_h,
                                         graphics_shown_ && placement_ ? &*placement_ : nullptr,
                                         cell_w_, cell_h_, disp_w_, disp_h_);
  e.x = at.x;
  e.y = at.y;
  push_mouse(e, out);
}

void TerminalPresenter::push_mouse(InputEvent e, std::vector<InputEvent>& out) {
  if (e.kind == InputEvent::Kind::MouseMove && !out.empty() &&
      out.back().kind == InputEvent::Kind::MouseMove)
    out.back() = e;
  else
    out.push_back(e);
}

void TerminalPresenter::handle_mouse(std::vector<InputEvent>& out) {
  MEVENT me;
  if (getmouse(&me) != OK) return;
  int b = buttons_;
  if (me.bstate & BUTTON1_PRESSED) b |= 1;
  if (me.bstate & BUTTON1_RELEASED) b &= ~1;
  if (me.bstate & BUTTON3_PRESSED) b |= 2;
  if (me.bstate & BUTTON3_RELEASED) b &= ~2;
  InputEvent e;
  e.kind = b != buttons_ ? InputEvent::Kind::MouseButtons : InputEvent::Kind::MouseMove;
  e.x = std::clamp(me.x * cell_w_, 0, std::max(0, disp_w_ - 1));
  e.y = std::clamp(me.y * cell_h_, 0, std::max(0, disp_h_ - 1));
  e.buttons = b;
  buttons_ = b;
  push_mouse(e, out);
}

void TerminalPresenter::wait_events(const Wait& request, std::vector<InputEvent>& out) {
  if (!term_) return;
  const int timeout_ms = request.timeout_ms;
  // A frame held back by the frame limit is drawn when it is due, within the wait.
  auto frame_due = [&] {
    return resized_ || (pending_ && now_ms() - drawn_at_ >= static_cast<uint32_t>(min_frame_ms()));
  };
  if (timeout_ms != 0 && frame_due() && shown_) draw(*shown_);
  const uint32_t start = now_ms();
  const size_t before = out.size();
  for (;;) {
    int wait = -1;
    if (out.size() > before) {
      wait = 0;  // take what else has arrived already
    } else if (timeout_ms >= 0) {
      const uint32_t elapsed = now_ms() - start;
      wait =
          elapsed >= static_cast<uint32_t>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(elapsed);
    }
    if (pending_ && timeout_ms != 0 && wait != 0) {
      const uint32_t since = now_ms() - drawn_at_;
      const int until_due = since >= static_cast<uint32_t>(min_frame_ms())
                                ? 0
                                : min_frame_ms() - static_cast<int>(since);
      wait = wait < 0 ? until_due : std::min(wait, until_due);
    }
    wtimeout(stdscr, wait);
    wint_t ch = 0;
    errno = 0;
    const int result = wget_wch(stdscr, &ch);
    const int read_errno = errno;
    check_resumed();
    if (result == ERR && terminal_gone(read_errno)) {
      // Nothing more will come: the program ends as after a hang-up, through its exit routines.
      if (runtime::pending_signal == 0) runtime::pending_signal = SIGHUP;
      return;
    }
    if (result == ERR) {
      if (timeout_ms != 0 && frame_due() && shown_) {
        draw(*shown_);
        // Only the frame was waited for: the wait goes on.
        if (out.size() == before &&
            (timeout_ms < 0 || now_ms() - start < static_cast<uint32_t>(timeout_ms)))
          continue;
      }
      break;
    }
    handle_key(result, ch, out);
    if (resized_ && shown_) draw(*shown_);
    if (wait == 0 && out.size() == before && timeout_ms >= 0 &&
        now_ms() - start >= static_cast<uint32_t>(timeout_ms))
      break;
  }
}

void TerminalPresenter::tone(int freq, int ms) {
  // The terminal bell stands in for the speaker, at most once in a quarter second.
  if (freq <= 0 || ms <= 0) return;
  const uint32_t now = now_ms();
  if (bell_rung_ && now - bell_at_ < 250) return;
  bell_rung_ = true;
  bell_at_ = now;
  write_all("\a");
}

}  // namespace

std::string terminal_size_message(const char* program, int cols, int rows) {
  // How much larger: "one row taller", "2 columns wider and one row taller".
  auto more = [](int n, const char* one, const char* many, const char* how) {
    char buf[64];
    if (n == 1)
      std::snprintf(buf, sizeof buf, "one %s %s", one, how);
    else
      std::snprintf(buf, sizeof buf, "%d %s %s", n, many, how);
    return std::string(buf);
  };
  std::string hint;
  if (cols < kTextColumns) hint = more(kTextColumns - cols, "column", "columns", "wider");
  if (rows < kLeastTerminalRows) {
    if (!hint.empty()) hint += " and ";
    hint += more(kLeastTerminalRows - rows, "row", "rows", "taller");
  }
  char buf[256];
  std::snprintf(buf, sizeof buf, "the terminal has %d x %d; %s needs at least %d x %d: make it %s",
                cols, rows, program && *program ? program : "the program", kTextColumns,
                kLeastTerminalRows, hint.c_str());
  return buf;
}

std::unique_ptr<Presenter> start_terminal_presenter(const char* program_name, std::string& error) {
  // Only the character type: the programs' printf numbers and strftime names stay those of
  // the C locale whatever the user's locale is.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 =
      codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
  auto p = std::make_unique<TerminalPresenter>(
      truecolour_terminal() ? TerminalColours::TrueColour : TerminalColours::Basic16, utf8);
  if (!p->open(program_name, error)) return nullptr;
  return p;
}

}  // namespace platform
