// A program whose screen goes away ends promptly through its exit routines, without spinning: a
// window whose X server stops (alone, and with a SIGTERM at the same moment), and a terminal
// that hangs up (as its controlling terminal, and as a terminal that is only its input).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

bool have_xvfb() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
    if (std::filesystem::exists(std::string(dir) + "Xvfb")) return true;
  return false;
}

// A private X server; its display number once it is up.
struct Xvfb {
  pid_t pid = -1;
  int display = -1;

  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display = std::atoi(number.c_str());
  }
  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  ~Xvfb() { stop(); }
};

// Starts the demo in a window on the display, its standard error into err.
pid_t start_window_demo(int display, const std::string& err) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    ::setenv("SNDVIDEO", "window", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(e, 2);
    const std::string program = testsupport::bin_path("presenter_demo");
    ::execl(program.c_str(), "presenter_demo", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(LostScreen, AStoppedXServerEndsTheProgramWithWordOfItAndNoSpin) {
  if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  for (const bool with_signal : {false, true}) {
    Xvfb x;
    ASSERT_GE(x.display, 0) << "Xvfb did not start";
    testsupport::ScratchDir dir("lost_display");
    const std::string err = dir / "err.txt";
    const pid_t demo = start_window_demo(x.display, err);
    ASSERT_GT(demo, 0);
    // Until the window is up and the program waits in its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int status = 0;
    ASSERT_EQ(::waitpid(demo, &status, WNOHANG), 0) << testsupport::read_file(err);
    const auto stopped = Clock::now();
    x.stop();
    if (with_signal) ::kill(demo, SIGTERM);
    const int code = platform_test::wait_for_exit(demo, std::chrono::seconds(10));
    EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(3)) << with_signal;
    const std::string said = testsupport::read_file(err);
    if (with_signal && code == 128 + SIGTERM) {
      EXPECT_NE(said.find("exit routines ran"), std::string::npos) << said;
      continue;  // the signal came first: it ended the program
    }
    EXPECT_EQ(code, 1) << with_signal << ": " << said;
    EXPECT_NE(said.find("exit routines ran"), std::string::npos) << said;
    EXPECT_NE(
        said.find("presenter_demo: the display :" + std::to_string(x.display) + " went away\n"),
        std::string::npos)
        << said;
  }
}

// The demo in the terminal presenter on a pseudo-terminal; as_input_only: the terminal is not
// its controlling terminal, so its hang-up shows only as end of input (no SIGHUP).
pid_t start_terminal_demo(int& master, bool as_input_only) {
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (as_input_only) {
      ::signal(SIGHUP, SIG_IGN);  // giving up the controlling terminal sends it one
      ::ioctl(STDIN_FILENO, TIOCNOTTY);
      ::signal(SIGHUP, SIG_DFL);
    }
    ::setenv("TERM", "xterm", 1);
    ::setenv("SNDVIDEO", "terminal", 1);
    ::setenv("SNDSIXEL", "0", 1);
    const std::string program = testsupport::bin_path("presenter_demo");
    ::execl(program.c_str(), "presenter_demo", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

TEST(LostScreen, AHungUpTerminalEndsTheProgram) {
  for (const bool as_input_only : {false, true}) {
    int master = -1;
    const pid_t demo = start_terminal_demo(master, as_input_only);
    ASSERT_GT(demo, 0);
    // Until the demo shows its first screen.
    std::string seen;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (seen.find("Presenter demo") == std::string::npos && Clock::now() < until) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, size_t(n));
    }
    ASSERT_NE(seen.find("Presenter demo"), std::string::npos) << as_input_only;
    const auto closed = Clock::now();
    ::close(master);
    EXPECT_EQ(platform_test::wait_for_exit(demo, std::chrono::seconds(10)), 128 + SIGHUP)
        << as_input_only;
    EXPECT_LT(Clock::now() - closed, std::chrono::seconds(2)) << as_input_only;
  }
}

}  // namespace
