// The terminal presenter. ncurses reads the keyboard (keypad mode, a short Esc delay) and the
// mouse (xterm reports) and keeps the terminal modes; the picture itself is written as escape
// sequences by TerminalFrame, so 24-bit colour works wherever the terminal has it. The screen
// that ncurses keeps is never touched, so it never draws over the frames.
#include "terminal_presenter.h"

#include <langinfo.h>
#include <signal.h>
#include <strings.h>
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
#include "terminal_frame.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr int kMinFrameMs = 10;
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
  bool shows_graphics() const override { return false; }
  bool has_mouse() const override { return mouse_; }
  // A terminal cannot move its pointer: the mouse driver follows its motion instead.
  bool can_warp_pointer() const override { return false; }
  void present(const Screen& s) override;
  void wait_events(int timeout_ms, bool reading, std::vector<InputEvent>& out) override;
  uint32_t now_ms() override;
  void tone(int freq, int ms) override;
  void shutdown() override;

 private:
  void draw(const Screen& s);
  void handle_key(int result, wint_t ch, std::vector<InputEvent>& out);
  void handle_mouse(std::vector<InputEvent>& out);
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
  uint64_t drawn_generation_ = ~uint64_t{0};
  bool pending_ = false;
  bool resized_ = false;
  uint32_t drawn_at_ = 0;
  uint32_t bell_at_ = 0;
  bool bell_rung_ = false;
  // Cell size of the shown screen, for mouse positions in display pixels.
  int cell_w_ = 8, cell_h_ = 16, disp_w_ = 640, disp_h_ = 400;
  int buttons_ = 0;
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
  g_restore.have_termios = ::tcgetattr(STDIN_FILENO, &g_restore.saved) == 0;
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
  refresh();  // ncurses clears the screen once; from here on the frames are ours
  if (mouse_) write_all("\033[?1002h");  // also report motion while a button is held

  append_restore(terminal_reset_sequence());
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
  endwin();
  g_restore.armed = 0;
  runtime::set_signal_restore(nullptr);
  delscreen(term_);
  term_ = nullptr;
}

uint32_t TerminalPresenter::now_ms() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

void TerminalPresenter::check_resumed() {
  if (!g_restore.resumed) return;
  g_restore.resumed = 0;
  if (mouse_) write_all("\033[?1002h");
  resized_ = true;
}

void TerminalPresenter::present(const Screen& s) {
  if (term_) check_resumed();
  if (!term_ || (s.generation == drawn_generation_ && !resized_)) return;
  if (!resized_ && now_ms() - drawn_at_ < static_cast<uint32_t>(kMinFrameMs)) {
    pending_ = true;
    return;
  }
  draw(s);
}

void TerminalPresenter::draw(const Screen& s) {
  if (resized_) frame_.invalidate();
  resized_ = false;
  pending_ = false;
  cell_w_ = std::max(1, s.cell_width);
  cell_h_ = std::max(1, s.cell_height);
  disp_w_ = s.display_width();
  disp_h_ = s.display_height();
  write_all(frame_.update(s, LINES, COLS));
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
  if (e.kind == InputEvent::Kind::MouseMove && !out.empty() &&
      out.back().kind == InputEvent::Kind::MouseMove)
    out.back() = e;
  else
    out.push_back(e);
}

void TerminalPresenter::wait_events(int timeout_ms, bool /*reading*/,
                                    std::vector<InputEvent>& out) {
  if (!term_) return;
  if (timeout_ms != 0 && (pending_ || resized_)) draw(screen());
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
    wtimeout(stdscr, wait);
    wint_t ch = 0;
    const int result = wget_wch(stdscr, &ch);
    check_resumed();
    if (result == ERR) {
      if (resized_) draw(screen());
      break;
    }
    handle_key(result, ch, out);
    if (resized_) draw(screen());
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
