// The terminal's answers to the start-up questions: read out of what it sends, with typed keys
// kept apart, and the exchange on a pseudo-terminal that answers or stays silent.
#include "terminal_query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace platform {
namespace {

TEST(TerminalAnswers, ReadFromWhatTheTerminalSends) {
  struct Case {
    const char* what;
    std::string bytes;
    TerminalAnswers want;
    std::string other;
  } cases[] = {
      {"xterm as a VT340 with window reports allowed",
       "\033[4;585;720t\033[6;13;6t\033[?2;0;1000;1000S\033[?1016;2$y\033[?63;1;2;4;6;9;15;16;22;"
       "28c",
       {true, true, 720, 585, 6, 13, 1000, 1000, true},
       ""},
      {"xterm without window reports, keys typed in between",
       "ab\033[?2;0;2000;2000Sc\033[?1016;2$y\033[?63;1;2;4;6c\r",
       {true, true, 0, 0, 0, 0, 2000, 2000, true},
       "abc\r"},
      {"tmux: attributes without sixel, no other answers", "\033[?1;2c", {true, false}, ""},
      {"attribute 4 only as the terminal class is not sixel", "\033[?4;6c", {true, false}, ""},
      {"mode 1016 not recognised",
       "\033[?1016;0$y\033[?62;4c",
       {true, true, 0, 0, 0, 0, 0, 0, false},
       ""},
      {"graphics geometry refused", "\033[?2;3;0S\033[?62;4c", {true, true}, ""},
      {"nothing answered, an arrow key typed", "\033[A", {}, "\033[A"},
      {"an answer cut off", "\033[6;13", {}, "\033[6;13"},
      {"a cut-off answer does not swallow what follows",
       "\033[6;1\033[?62;4c",
       {true, true},
       "\033[6;1"},
      {"sizes no screen has are not taken",
       "\033[6;99999999999999;7t\033[4;0;0t\033[?62;4c",
       {true, true, 0, 0, 7, 0, 0, 0, false},
       ""},
      {"window reports of other kinds are not answers", "\033[8;40;100t", {}, "\033[8;40;100t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalAnswers a;
    std::string other;
    parse_terminal_answers(c.bytes, a, other);
    EXPECT_EQ(a.answered, c.want.answered);
    EXPECT_EQ(a.sixel, c.want.sixel);
    EXPECT_EQ(a.area_w, c.want.area_w);
    EXPECT_EQ(a.area_h, c.want.area_h);
    EXPECT_EQ(a.cell_w, c.want.cell_w);
    EXPECT_EQ(a.cell_h, c.want.cell_h);
    EXPECT_EQ(a.max_w, c.want.max_w);
    EXPECT_EQ(a.max_h, c.want.max_h);
    EXPECT_EQ(a.pixel_mouse, c.want.pixel_mouse);
    EXPECT_EQ(other, c.other);
  }
}

// A pseudo-terminal: the program's side is slave, the terminal's side master.
struct Pty {
  int master = -1, slave = -1;
  Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  // Reads what the program sent, up to n bytes or a second.
  std::string read_sent(size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
      char buf[256];
      const ssize_t k = ::read(master, buf, sizeof buf);
      if (k <= 0) break;
      got.append(buf, static_cast<size_t>(k));
    }
    return got;
  }
};

TEST(TerminalQuery, AnsweringTerminalIsReadAndItsModesRestored) {
  Pty pty;
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
  std::string sent;
  std::thread terminal([&] {
    sent = pty.read_sent(sizeof kTerminalQuestions - 1);
    const std::string answer = "x\033[6;16;8t\033[?62;4c";
    EXPECT_EQ(::write(pty.master, answer.data(), answer.size()),
              static_cast<ssize_t>(answer.size()));
  });
  std::string other;
  // A long time-out: the answer, not the time, ends the wait.
  const TerminalAnswers a = query_terminal(pty.slave, pty.slave, 10000, other);
  terminal.join();
  EXPECT_EQ(sent, kTerminalQuestions);
  EXPECT_TRUE(a.answered);
  EXPECT_TRUE(a.sixel);
  EXPECT_EQ(a.cell_w, 8);
  EXPECT_EQ(a.cell_h, 16);
  EXPECT_EQ(other, "x");
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(TerminalQuery, SilentTerminalIsTextOnly) {
  Pty pty;
  std::string other;
  const TerminalAnswers a = query_terminal(pty.slave, pty.slave, 50, other);
  EXPECT_FALSE(a.answered);
  EXPECT_FALSE(a.sixel);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(pty.read_sent(sizeof kTerminalQuestions - 1), kTerminalQuestions);
}

TEST(TerminalQuery, NotATerminalAsksNothing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string other;
  const TerminalAnswers a = query_terminal(fds[0], fds[1], 50, other);
  EXPECT_FALSE(a.answered);
  ::close(fds[1]);
  char c;
  EXPECT_EQ(::read(fds[0], &c, 1), 0) << "questions written to something not a terminal";
  ::close(fds[0]);
}

}  // namespace
}  // namespace platform
