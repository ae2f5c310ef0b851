// Tests of the run time with the headless presenter: key delivery with DOS semantics, the
// virtual clock and script waits, the end of the script, exit routines, the mouse driver model
// and the directory search.
#include "runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "headless.h"
#include "mousedrv.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "support/scratch.h"

namespace {

void start(const char* script, bool mouse = true) {
  std::string error;
  ASSERT_TRUE(platform::install_headless(script, mouse, error)) << error;
  gfx::setvideomode(gfx::kDefaultMode);
}

class Runtime : public ::testing::Test {
 protected:
  void TearDown() override { platform::runtime::install(nullptr); }
};

TEST_F(Runtime, KeysArriveWithDosSemantics) {
  start("a F1 Up Enter C-c");
  EXPECT_TRUE(dos::kbhit());
  EXPECT_EQ(dos::getch(), 'a');
  const int expected[] = {0, 0x3B, 0, 0x48, 13, 3};
  for (int e : expected) EXPECT_EQ(dos::getch(), e);
}

TEST_F(Runtime, VirtualClockRunsByPollsDelaysAndScriptWaits) {
  start("wait(500) x");
  const uint32_t t0 = dos::clock_ms();
  dos::delay_ms(200);
  EXPECT_EQ(dos::clock_ms() - t0, 201u);  // the delay, and one clock poll
  int polls = 0;
  while (!dos::kbhit()) ++polls;
  EXPECT_GE(dos::clock_ms(), 500u);
  EXPECT_LT(dos::clock_ms(), 510u);
  EXPECT_GT(polls, 250);
  EXPECT_EQ(dos::getch(), 'x');
  // A blocked reader passes a script wait at once.
  start("wait(60000) y");
  EXPECT_EQ(dos::getch(), 'y');
  EXPECT_GE(dos::clock_ms(), 60000u);
}

TEST_F(Runtime, ScriptEndWhileReadingEndsTheProgramThroughExitRoutines) {
  testsupport::ScratchDir dir("runtime_end");
  const std::string shot = dir / "end.png";
  EXPECT_EXIT(
      {
        setenv("SNDSHOT", shot.c_str(), 1);
        start("z");
        platform::at_exit([] { std::fputs("first registered\n", stderr); });
        platform::at_exit([] { std::fputs("second registered ", stderr); });
        dos::getch();
        dos::getch();
      },
      ::testing::ExitedWithCode(3), "input script ended\nsecond registered first registered");
  // The last screenshot was written by the child before it ended.
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(Runtime, StdExitRunsTheExitRoutinesWhileTheScreenStillExists) {
  EXPECT_EXIT(
      {
        setenv("SNDVIDEO", "headless", 1);
        setenv("SNDKEYS", "", 1);
        platform::init("runtime_test", platform::Preference::WindowFirst);
        gfx::setvideomode(gfx::kMaxResMode);
        platform::at_exit([] {
          gfx::outtext("bye");
          gfx::setvideomode(gfx::kDefaultMode);
          std::fputs("restored\n", stderr);
        });
        std::exit(5);
      },
      ::testing::ExitedWithCode(5), "restored");
}

TEST(Start, FailuresComeBackAsMessageAndStatusWithNothingStarted) {
  struct Case {
    const char* video;
    const char* keys;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"headless", "click(1", 2, "start_test: SNDKEYS: "},
      {"headless", "@/nonexistent/script", 2,
       "start_test: SNDKEYS: cannot read script file /nonexistent/script\n"},
      {"braille", "", 1,
       "start_test: cannot start SNDVIDEO=braille: the braille presenter is not available\n"},
  };
  const platform::Presenter* before = platform::runtime::presenter();
  for (const Case& c : cases) {
    setenv("SNDVIDEO", c.video, 1);
    setenv("SNDKEYS", c.keys, 1);
    const auto failure = platform::start("start_test", platform::Preference::WindowFirst);
    ASSERT_TRUE(failure) << c.keys;
    EXPECT_EQ(failure->status, c.status) << c.keys;
    EXPECT_EQ(failure->message.rfind(c.message, 0), 0u) << failure->message;
    EXPECT_EQ(failure->message.back(), '\n');
    EXPECT_EQ(platform::runtime::presenter(), before);  // nothing installed
  }
  unsetenv("SNDVIDEO");
  unsetenv("SNDKEYS");
}

// A presenter that shows text only, for the reason it gives.
class TextOnly : public platform::Presenter {
 public:
  bool shows_graphics() const override { return false; }
  std::string why_no_graphics() const override { return "the terminal shows no sixel images"; }
  void present(const platform::Screen&) override {}
  void wait_events(const platform::Wait&, std::vector<platform::InputEvent>&) override {}
  uint32_t now_ms() override { return 0; }
};

TEST_F(Runtime, RefusedGraphicsSayWhyToTheProgramAndOnceOnStandardErrorAtTheEnd) {
  EXPECT_EXIT(
      {
        platform::runtime::install(std::make_unique<TextOnly>());
        platform::runtime::note_start("refusal_test",
                                      "no display to open a window on: DISPLAY is not set");
        platform::runtime::install_exit_hooks();
        if (gfx::setvideomode(gfx::kMaxResMode) != 0) std::exit(10);
        if (gfx::setvideomoderows(gfx::kVRes16Color, 30) != 0) std::exit(11);
        if (platform::why_no_graphics() !=
            "the terminal shows no sixel images (no display to open a window on: DISPLAY is not "
            "set)")
          std::exit(12);
        gfx::setvideomode(gfx::kDefaultMode);  // text mode does not clear the reason
        if (platform::why_no_graphics().empty()) std::exit(13);
        std::fputs("before the end\n", stderr);
        platform::exit(1);
      },
      ::testing::ExitedWithCode(1),
      "^before the end\nrefusal_test: the terminal shows no sixel images \\(no display to open a "
      "window on: DISPLAY is not set\\)\n$");
}

TEST_F(Runtime, GraphicsShownSayNothing) {
  start("");
  EXPECT_NE(gfx::setvideomode(gfx::kMaxResMode), 0);
  EXPECT_EQ(platform::why_no_graphics(), "");
  gfx::setvideomode(gfx::kDefaultMode);
}

// Reads one key and shows it in the top left corner after `between`, what the program does
// between taking a key and answering it.
template <typename Between>
void read_and_show(Between between) {
  const char typed[2] = {char(dos::getch()), 0};
  between();
  gfx::settextposition(1, 1);
  gfx::outtext(typed);
}

std::string first_char_of(const std::string& path) {
  return testsupport::read_file(path).substr(0, 1);
}

TEST_F(Runtime, CapturesShowTheAnswerToEveryKeyBeforeThem) {
  struct Case {
    const char* what;
    void (*between)();
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"a tone", [] { dos::speaker_tone(880, 300); }},
      {"a delay", [] { dos::delay_ms(500); }},
      {"clock reads",
       [] {
         const uint32_t end = dos::clock_ms() + 200;
         while (dos::clock_ms() < end) {
         }
       }},
  };
  testsupport::ScratchDir dir("runtime_capture");
  const std::string a = dir / "capture_a.txt";
  const std::string b = dir / "capture_b.txt";
  for (const Case& c : cases) {
    std::remove(a.c_str());
    std::remove(b.c_str());
    const std::string script = "x text(" + a + ") y text(" + b + ")";
    start(script.c_str());
    read_and_show(c.between);
    read_and_show(c.between);
    dos::kbhit();  // asks for input: the last capture is due
    EXPECT_EQ(first_char_of(a), "x") << c.what;
    EXPECT_EQ(first_char_of(b), "y") << c.what;
  }
}

TEST_F(Runtime, CaptureWaitsUntilTheKeysBeforeItAreRead) {
  testsupport::ScratchDir dir("runtime_capture");
  const std::string path = dir / "capture_queued.txt";
  start(("x y text(" + path + ")").c_str());
  dos::mouse_reset();
  read_and_show([] {});
  EXPECT_TRUE(dos::kbhit());
  // Mouse reads with y queued and not read ask for input all the same: the capture waits.
  for (int i = 0; i < 10; ++i) {
    int x, y, buttons;
    dos::mouse_get(&x, &y, &buttons);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  read_and_show([] {});
  dos::kbhit();
  EXPECT_EQ(first_char_of(path), "y");
}

TEST_F(Runtime, StopCheckEndsTheProgramThroughItsExitRoutinesAfterASignal) {
  EXPECT_EXIT(
      {
        setenv("SNDVIDEO", "headless", 1);
        setenv("SNDKEYS", "", 1);
        platform::init("runtime_test", platform::Preference::WindowFirst);
        platform::at_exit([] { std::fputs("exit routine\n", stderr); });
        platform::check_stop();  // nothing pending: goes on
        std::raise(SIGTERM);
        for (;;) platform::check_stop();
      },
      ::testing::ExitedWithCode(143), "exit routine");
}

TEST_F(Runtime, IdlePollingEndsAfterTenVirtualMinutes) {
  EXPECT_EXIT(
      {
        start("");
        for (;;) dos::kbhit();
      },
      ::testing::ExitedWithCode(3), "input script ended");
}

// A presenter on the real clock that offers one key from a given time on and notes the longest
// wait it was asked for.
class KeyLater : public platform::Presenter {
 public:
  explicit KeyLater(uint32_t at_ms) : at_ms_(at_ms) {}
  void present(const platform::Screen&) override {}
  void wait_events(const platform::Wait& wait, std::vector<platform::InputEvent>& out) override {
    const int timeout_ms = wait.timeout_ms;
    longest_wait = std::max(longest_wait, timeout_ms);
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    if (!sent_ && now_ms() >= at_ms_) {
      platform::InputEvent key;
      key.bytes[0] = 'k';
      key.length = 1;
      out.push_back(key);
      sent_ = true;
    }
  }
  uint32_t now_ms() override {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count());
  }
  static inline int longest_wait = 0;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  uint32_t at_ms_;
  bool sent_ = false;
};

TEST_F(Runtime, OnARealClockKeysArriveSoonWhetherTheProgramWorksOrWaits) {
  struct Case {
    const char* what;
    int work_ns;  // between key checks
    bool waits;   // the idle rule lets the poll wait on the presenter
  } cases[] = {
      {"idle loop", 0, true}, {"work of 1 us", 1000, false}, {"work of 50 us", 50000, false}};
  for (const Case& c : cases) {
    KeyLater::longest_wait = 0;
    platform::runtime::install(std::make_unique<KeyLater>(100));
    int polls = 0;
    uint32_t seen = 0;
    for (;;) {
      if (c.work_ns > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(c.work_ns);
        while (std::chrono::steady_clock::now() < until) {
        }
      }
      ++polls;
      if (dos::kbhit()) {
        seen = platform::runtime::now_ms();
        break;
      }
    }
    EXPECT_EQ(dos::getch(), 'k') << c.what;
    EXPECT_GE(seen, 100u) << c.what;
    EXPECT_LT(seen, 300u) << c.what << " after " << polls << " polls";
    EXPECT_EQ(KeyLater::longest_wait > 0, c.waits) << c.what;
  }
}

TEST_F(Runtime, MouseDriverInTextModeUsesEightVirtualPixelsPerCell) {
  start("move(83,82) press(l) release");
  ASSERT_NE(dos::mouse_reset(), 0);
  int x, y, b;
  dos::mouse_get(&x, &y, &b);
  EXPECT_EQ(x, 80);  // column 11 (from 1): x = 8 * 10
  EXPECT_EQ(y, 40);  // row 6: y = 8 * 5
  dos::mouse_get(&x, &y, &b);
  EXPECT_EQ(b, 1);
  dos::mouse_get(&x, &y, &b);
  EXPECT_EQ(b, 0);
  // Ranges confine the pointer, set position moves it.
  dos::mouse_set_xrange(100, 200);
  dos::mouse_set_yrange(50, 60);
  dos::mouse_set_position(0, 500);
  dos::mouse_get(&x, &y, &b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 60);
}

// The poll reads the current button state: a click made while the program waits for a key only
// is not delivered after it, however the events fell into batches; the pointer is where it is.
TEST_F(Runtime, ClicksMadeWhileTheProgramWaitsForAKeyAreNotReplayedAfterIt) {
  for (const char* script : {"click(300,200) k", "click(300,200) rclick(310,210) k",
                             "press(l) release move(300,200) k"}) {
    start(script);
    gfx::setvideomode(gfx::kMaxResMode);
    ASSERT_NE(dos::mouse_reset(), 0);
    EXPECT_EQ(dos::getch(), 'k') << script;
    for (int read = 0; read < 4; ++read) {
      int x = 0, y = 0, b = -1;
      dos::mouse_get(&x, &y, &b);
      EXPECT_EQ(b, 0) << script << " read " << read;
      EXPECT_GE(x, 300) << script;
      EXPECT_GE(y, 200) << script;
    }
  }
}

TEST_F(Runtime, NoMouseDriverReportsNothing) {
  start("move(100,100)", false);
  EXPECT_EQ(dos::mouse_reset(), 0);
  int x = 1, y = 1, b = 1;
  dos::mouse_get(&x, &y, &b);
  EXPECT_EQ(x + y + b, 0);
  start("move(100,100)", true);
  setenv("SNDMOUSE", "0", 1);
  EXPECT_EQ(dos::mouse_reset(), 0);
  unsetenv("SNDMOUSE");
}

TEST(DirectorySearch, WildcardsAttributesAndNameOrder) {
  namespace fs = std::filesystem;
  testsupport::ScratchDir scratch("find");
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "sub.snd");
  for (const char* name : {"b0612.SND", "A0611.snd", ".hidden.snd", "c.txt", "noext"})
    std::ofstream(dir / name) << "x";
  auto names = [&](const std::string& pattern, unsigned attrib) {
    std::vector<std::string> out;
    dos::FindData f;
    for (unsigned r = dos::findfirst((dir.string() + "/" + pattern).c_str(), attrib, &f); r == 0;
         r = dos::findnext(&f))
      out.push_back(f.name);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names("*.snd", dos::kAttrNormal), (V{"A0611.snd", "b0612.SND"}));
  EXPECT_EQ(names("*.*", dos::kAttrReadOnly | dos::kAttrArchive),
            (V{"A0611.snd", "b0612.SND", "c.txt", "noext"}));
  EXPECT_EQ(names("?0612.*", 0), (V{"b0612.SND"}));
  EXPECT_EQ(names("noext.*", 0), (V{"noext"}));
  EXPECT_EQ(names("*.SND", dos::kAttrHidden | dos::kAttrSubdir),
            (V{".hidden.snd", "A0611.snd", "b0612.SND", "sub.snd"}));
  EXPECT_EQ(names("*.dat", 0), V{});
  dos::FindData f;
  EXPECT_NE(dos::findfirst("/nonexistent/dir/*.*", 0, &f), 0u);
  EXPECT_GT(dos::free_bytes(dir.c_str()), 0);
  EXPECT_EQ(dos::free_bytes("/nonexistent/dir"), -1);
}

}  // namespace
