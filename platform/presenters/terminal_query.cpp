// The terminal's answers to the start-up questions, and the tty exchange that gets them.
#include "terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// One control sequence: ESC [, an optional private marker, numbers, intermediates, the final.
struct Csi {
  char marker = 0;
  std::vector<long> params;
  std::string intermediates;
  char final = 0;
};

// Reads a control sequence at bytes[i] (an ESC); the index past it, 0 when there is none there
// or it is cut off.
size_t read_csi(std::string_view bytes, size_t i, Csi& csi) {
  if (i + 1 >= bytes.size() || bytes[i] != '\033' || bytes[i + 1] != '[') return 0;
  size_t j = i + 2;
  if (j < bytes.size() && (bytes[j] == '?' || bytes[j] == '>' || bytes[j] == '='))
    csi.marker = bytes[j++];
  long value = 0;
  bool have = false;
  for (; j < bytes.size(); ++j) {
    const char c = bytes[j];
    if (c >= '0' && c <= '9') {
      // Digits stop counting once the value reaches 1000000, so it never passes 9999999: a long
      // run of digits cannot overflow it, and param can narrow it to int.
      if (value < 1000000) value = value * 10 + (c - '0');
      have = true;
    } else if (c == ';') {
      // An empty parameter is stored as 0 so that later ones keep their place.
      csi.params.push_back(have ? value : 0);
      value = 0;
      have = false;
    } else {
      break;
    }
  }
  // The last number has no semicolon after it and is stored here; a sequence without parameters
  // keeps the list empty.
  if (have || !csi.params.empty()) csi.params.push_back(have ? value : 0);
  for (; j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F; ++j)
    csi.intermediates += bytes[j];
  if (j >= bytes.size()) return 0;
  const char f = bytes[j];
  if (f < 0x40 || f > 0x7E) return 0;
  csi.final = f;
  return j + 1;
}

int param(const Csi& c, size_t n) {
  return n < c.params.size() ? static_cast<int>(c.params[n]) : 0;
}

// A pixel size as told, 0 when it is none a screen could have.
int pixels(const Csi& c, size_t n) {
  const int v = param(c, n);
  return v > 0 && v <= 65535 ? v : 0;
}

// Takes one answer; false when the sequence answers none of the questions.
bool take(const Csi& c, TerminalAnswers& a) {
  if (c.marker == '?' && c.final == 'c' && c.intermediates.empty()) {
    a.answered = true;
    // The first parameter is the terminal's class, not an attribute, so the search starts at the
    // second: in ESC [ ? 62 ; 4 c the 4 means sixel.
    for (size_t n = 1; n < c.params.size(); ++n)
      if (c.params[n] == 4) a.sixel = true;
    return true;
  }
  if (c.marker == 0 && c.final == 't' && c.params.size() == 3) {
    // Both size reports give height before width: ESC [ 4 ; 600 ; 800 t sets area_h to 600 and
    // area_w to 800.
    if (param(c, 0) == 4) {
      a.area_h = pixels(c, 1);
      a.area_w = pixels(c, 2);
      return true;
    }
    if (param(c, 0) == 6) {
      a.cell_h = pixels(c, 1);
      a.cell_w = pixels(c, 2);
      return true;
    }
    return false;
  }
  if (c.marker == '?' && c.final == 'S' && c.params.size() >= 2 && param(c, 0) == 2) {
    // A status other than 0 leaves the limits as they were, yet the answer is still taken, so it
    // does not end up among the typed keys.
    if (param(c, 1) == 0 && c.params.size() >= 4) {
      a.max_w = pixels(c, 2);
      a.max_h = pixels(c, 3);
    }
    return true;
  }
  if (c.marker == '?' && c.final == 'y' && c.intermediates == "$" && param(c, 0) == 1016) {
    // 0 means the mode is unknown to the terminal; set and reset both count as known.
    a.pixel_mouse = param(c, 1) != 0;
    return true;
  }
  return false;
}

}  // namespace

void parse_terminal_answers(std::string_view bytes, TerminalAnswers& answers, std::string& other) {
  for (size_t i = 0; i < bytes.size();) {
    Csi c;
    const size_t end = bytes[i] == '\033' ? read_csi(bytes, i, c) : 0;
    if (end != 0 && take(c, answers)) {
      i = end;
    } else if (end != 0) {
      other.append(bytes.substr(i, end - i));
      i = end;
    } else {
      // An ESC that starts no complete sequence goes out alone and the scan resumes at the next
      // byte, so a cut-off answer reaches other whole and in order.
      other += bytes[i++];
    }
  }
}

TerminalAnswers query_terminal(int in_fd, int out_fd, int timeout_ms, std::string& other) {
  TerminalAnswers answers;
  termios saved{};
  if (::tcgetattr(in_fd, &saved) != 0) return answers;
  termios raw = saved;
  // Without ICANON the answers can be read though no newline follows them; without ECHO they do
  // not show up on the screen.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(in_fd, TCSANOW, &raw) != 0) return answers;

  const size_t length = sizeof kTerminalQuestions - 1;
  for (size_t done = 0; done < length;) {
    const ssize_t n = ::write(out_fd, kTerminalQuestions + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  std::string got;
  // One deadline for the whole exchange: keys that keep waking poll cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{in_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[256];
    const ssize_t n = ::read(in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    // An answer may be split between two reads, so everything received is parsed afresh each time.
    // The results are thrown away, because parsing into other here would add the typed keys once
    // per read.
    TerminalAnswers seen;
    std::string rest;
    parse_terminal_answers(got, seen, rest);
    if (seen.answered) break;
  }
  // The one parse that counts; after a timeout it still keeps the answers that did arrive.
  parse_terminal_answers(got, answers, other);
  ::tcsetattr(in_fd, TCSANOW, &saved);
  return answers;
}

}  // namespace platform
