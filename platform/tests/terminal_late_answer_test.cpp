// The terminal presenter on a pseudo-terminal that answers the start-up questions only after
// their time-out, as over a slow link: the late answers are not taken for keys, and the keys
// around them still arrive.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

class LateTerminal : public testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("SNDVIDEO", "terminal", 1);
      ::unsetenv("SNDSIXEL");
      ::execl(SND_BIN_DIR "/presenter_demo", "presenter_demo", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void TearDown() override {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  // Reads what the program writes until it contains text (true) or seconds pass.
  bool read_until(const std::string& text, int seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      output_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int wait_end() {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      read_until("\x01", 0);  // keeps the program's output flowing
      ::usleep(50000);
    }
    return -2;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  std::string output_;
};

TEST_F(LateTerminal, AnswersAfterTheTimeOutAreNotKeys) {
  ASSERT_TRUE(read_until("\033[c")) << "the questions were not asked";
  // No answer: the program comes up in text mode once the wait is over.
  ASSERT_TRUE(read_until("Presenter demo")) << output_;
  output_.clear();
  send("\033[4;520;600t\033[6;13;6t\033[?63;1;2;4;6c");
  send("a");
  ASSERT_TRUE(read_until("61")) << "the key after the late answers did not arrive: " << output_;
  EXPECT_EQ(output_.find("1B"), std::string::npos) << "the late answers were taken as keys";
  output_.clear();
  // Later escape sequences are keys again: an arrow key (in keypad mode), then Esc ends the
  // program.
  send("\033OA");
  ASSERT_TRUE(read_until("0:48")) << output_;
  send("\033");
  EXPECT_EQ(wait_end(), 0);
}

}  // namespace
