// End-to-end runs of the line input and the two file pickers in the headless presenter:
// scripted keys and mouse, the answers the demo program prints and text dumps of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/png.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::RunResult;

using testsupport::read_file;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

class Prompts : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "twenty");
    for (int i = 1; i <= 20; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d.DAT", i);
      std::ofstream(dir_ / "twenty" / name) << "x";
    }
  }

  std::string pattern(const std::string& sub, const std::string& wild = "*.*") const {
    return (dir_ / sub).string() + "/" + wild;
  }
  std::string text_token(const std::string& name) const {
    return " text(" + (dir_ / name).string() + ") ";
  }
  std::string screen(const std::string& name) const { return read_file(dir_ / name); }

  // Runs the demo with a key script; extra environment entries NAME=value.
  Outcome run(const std::vector<std::string>& args, const std::string& keys,
              const std::vector<std::string>& extra_env = {}) {
    testsupport::RunOptions o;
    o.unset_env = testsupport::presenter_env_names();
    o.set_env = {"SNDVIDEO=headless", "SNDKEYS=" + keys};
    o.set_env.insert(o.set_env.end(), extra_env.begin(), extra_env.end());
    return testsupport::run_program(testsupport::bin_path("prompt_demo"), args, o);
  }

  testsupport::ScratchDir scratch_{"prompt_e2e"};
  const fs::path& dir_ = scratch_.path();
};

// The brightest red value in a text cell of a screenshot (cells of 8 x 16 pixels), -1 when the
// picture cannot be read.
int brightest_in_cell(const fs::path& png, int row, int col) {
  const testsupport::Image image = testsupport::read_png(png);
  if (image.width == 0) return -1;
  int brightest = 0;
  for (int y = (row - 1) * 16; y < row * 16 && y < image.height; ++y) {
    for (int x = (col - 1) * 8; x < col * 8 && x < image.width; ++x) {
      brightest = std::max<int>(brightest, int(image.at(x, y) >> 16));
    }
  }
  return brightest;
}

struct KeyCase {
  const char* keys;
  const char* expected;  // the demo's output line
};

// The picker cases run over 20 files in 6 columns and pages of 12 (a window of 2 rows).
TEST_F(Prompts, KeyboardPickerMoves) {
  const KeyCase cases[] = {
      {"Enter", "picked: [F01.DAT]"},
      {"Esc", "picked: none"},
      {"Right Up Enter", "picked: [F20.DAT]"},                      // below 1: the last entry
      {"End Left Left Left Left Down Enter", "picked: [F01.DAT]"},  // 16 + 6 is past the end
      {"Down Enter", "picked: [F07.DAT]"},
      {"Down Right Up Enter", "picked: [F02.DAT]"},
      {"Left Enter", "picked: [F20.DAT]"},
      {"End Right Enter", "picked: [F01.DAT]"},
      {"End Home Enter", "picked: [F01.DAT]"},
      {"PgDn Enter", "picked: [F13.DAT]"},
      {"PgDn PgDn Enter", "picked: [F01.DAT]"},  // past the last page: entry 1
      {"PgUp Enter", "picked: [F20.DAT]"},       // before the first page: the last entry
      {"PgDn Right Right PgUp Enter", "picked: [F03.DAT]"},
      {"Right x F1 Ins Enter", "picked: [F02.DAT]"},  // unknown keys change nothing
  };
  for (const KeyCase& c : cases) {
    const Outcome r = run({"pickkeys", pattern("twenty"), "2"}, c.keys);
    EXPECT_EQ(r.status, 0) << c.keys << "\n" << r.err;
    EXPECT_EQ(r.out, std::string(c.expected) + "\n") << c.keys;
  }
}

TEST_F(Prompts, KeyboardAndMousePickerMovesByKeys) {
  const KeyCase cases[] = {
      {"Enter", "picked: [F01.DAT]"},
      {"Esc", "picked: none"},
      {"Right Up Enter", "picked: [F16.DAT]"},                      // 2 - 6 + 20
      {"End Left Left Left Left Down Enter", "picked: [F05.DAT]"},  // 22 mod 6 + 1
      {"End Down Enter", "picked: [F03.DAT]"},                      // 26 mod 6 + 1
      {"Down Enter", "picked: [F07.DAT]"},
      {"Left Enter", "picked: [F20.DAT]"},
      {"End Right Enter", "picked: [F01.DAT]"},
      {"End Home Enter", "picked: [F01.DAT]"},
      {"PgDn Enter", "picked: [F13.DAT]"},
      {"PgDn PgDn Enter", "picked: [F01.DAT]"},
      {"PgUp Enter", "picked: [F20.DAT]"},
      {"PgDn Right Right PgUp Enter", "picked: [F03.DAT]"},
      {"Right x F1 Enter", "picked: [F02.DAT]"},
  };
  for (const char* mouse : {"SNDMOUSE=1", "SNDMOUSE=0"}) {
    for (const KeyCase& c : cases) {
      const Outcome r = run({"pick", pattern("twenty"), "2"}, c.keys, {mouse});
      EXPECT_EQ(r.status, 0) << mouse << " " << c.keys << "\n" << r.err;
      EXPECT_EQ(r.out, std::string(c.expected) + "\n") << mouse << " " << c.keys;
    }
  }
}

TEST_F(Prompts, MouseMovesAndButtonsBecomeKeys) {
  // Text mode cells are 8 x 16 display pixels and 8 x 8 mouse units; (320, 240) on the display
  // is the pointer's home (320, 120). The noted position starts at (0, 0), so the first
  // movement reads as a move to the right. The picker's mouse reset takes the first scripted
  // event, hence the wait(1) in front.
  const KeyCase cases[] = {
      {"wait(1) move(320,240) Enter", "picked: [F02.DAT]"},
      {"wait(1) move(320,240) move(320,208) Enter", "picked: [F16.DAT]"},  // up by 16 units
      {"wait(1) move(320,240) move(320,224) Enter", "picked: [F02.DAT]"},  // up by 8: not enough
      {"wait(1) move(320,240) move(320,256) Enter", "picked: [F08.DAT]"},  // down by 8
      {"wait(1) move(320,240) move(288,240) Enter", "picked: [F01.DAT]"},  // left
      {"wait(1) move(320,240) move(352,240) Enter", "picked: [F03.DAT]"},  // right
      // Diagonal: the vertical move puts the pointer back first, so no horizontal move is left.
      {"wait(1) move(320,240) move(352,208) Enter", "picked: [F16.DAT]"},
      {"wait(1) move(320,240) click(320,240)", "picked: [F02.DAT]"},
      {"wait(1) move(320,240) rclick(320,240)", "picked: none"},
  };
  for (const KeyCase& c : cases) {
    const Outcome r = run({"pick", pattern("twenty"), "2"}, c.keys);
    EXPECT_EQ(r.status, 0) << c.keys << "\n" << r.err;
    EXPECT_EQ(r.out, std::string(c.expected) + "\n") << c.keys;
  }
}

TEST_F(Prompts, PickerLayoutPagingAndLongNames) {
  const Outcome r = run({"pickkeys", pattern("twenty"), "2"},
                        text_token("page0.txt") + "PgDn" + text_token("page1.txt") + "Enter");
  EXPECT_EQ(r.out, "picked: [F13.DAT]\n") << r.err;
  const std::vector<std::string> page0 = lines_of(screen("page0.txt"));
  const std::vector<std::string> page1 = lines_of(screen("page1.txt"));
  ASSERT_GE(page0.size(), 5u);
  ASSERT_GE(page1.size(), 5u);
  // The window starts at screen row 3; entries stand 13 columns apart, row by row.
  EXPECT_EQ(page0[2].substr(0, 78),
            "F01.DAT      F02.DAT      F03.DAT      F04.DAT      F05.DAT      F06.DAT      ");
  EXPECT_EQ(page0[3].substr(0, 7), "F07.DAT");
  EXPECT_EQ(page0[3].substr(65, 7), "F12.DAT");
  EXPECT_EQ(page1[2].substr(0, 20), "F13.DAT      F14.DAT");
  EXPECT_EQ(page1[3].find_last_not_of(' '), 13u + 6u);  // F19 and F20, the rest cleared

  // The highlighted entry is written in the bright form of the text colour (7 + 8), the
  // others in the text colour: the glyphs of F02 are white after Right, those of F01 grey.
  const std::string shot = " shot(" + (dir_ / "bright.png").string() + ") ";
  const Outcome b = run({"pickkeys", pattern("twenty"), "2"}, "Right" + shot + "Enter");
  EXPECT_EQ(b.out, "picked: [F02.DAT]\n") << b.err;
  EXPECT_EQ(brightest_in_cell(dir_ / "bright.png", 3, 14), 0xFF);
  EXPECT_EQ(brightest_in_cell(dir_ / "bright.png", 3, 1), 0xAA);

  // Names longer than 12 characters are shown cut with a "~" and returned in full; hidden
  // files and directories are not offered.
  fs::create_directories(dir_ / "long" / "zdir.dat");
  std::ofstream(dir_ / "long" / "averyverylongname.dat") << "x";
  std::ofstream(dir_ / "long" / "b.dat") << "x";
  std::ofstream(dir_ / "long" / ".hidden.dat") << "x";
  const Outcome l = run({"pickkeys", pattern("long"), "2"}, text_token("long.txt") + "Enter");
  EXPECT_EQ(l.out, "picked: [averyverylongname.dat]\n") << l.err;
  EXPECT_EQ(lines_of(screen("long.txt")).at(2).substr(0, 26), "averyverylo~ b.dat        ");
  const Outcome w = run({"pick", pattern("long"), "2"}, "Right Right Right Enter");
  EXPECT_EQ(w.out, "picked: [b.dat]\n") << w.err;  // two entries only: 1, 2, 1, 2
}

TEST_F(Prompts, HundredFilesOnPagesOfTwentyFour) {
  fs::create_directories(dir_ / "hundred");
  for (int i = 1; i <= 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%03d.DAT", i);
    std::ofstream(dir_ / "hundred" / name) << "x";
  }
  const KeyCase keys[] = {
      {"PgUp PgUp Enter", "picked: [N076.DAT]"},  // 1 wraps to 100, then one page back
      {"PgDn PgDn PgDn PgDn Down Enter", "picked: [N002.DAT]"},  // 97 + 6: 103 mod 6 + 1
  };
  for (const KeyCase& c : keys) {
    const Outcome r = run({"pick", pattern("hundred"), "4"}, c.keys);
    EXPECT_EQ(r.out, std::string(c.expected) + "\n") << c.keys << r.err;
  }
  const Outcome m = run({"pick", pattern("hundred"), "4"},
                        "wait(1) move(320,240) move(320,256) move(320,256) move(320,272) "
                        "move(352,240) click(320,240)");
  EXPECT_EQ(m.out, "picked: [N021.DAT]\n") << m.err;  // right, down 3 times, right
  const Outcome k = run({"pickkeys", pattern("hundred"), "4"}, "End Up Up Enter");
  EXPECT_EQ(k.out, "picked: [N088.DAT]\n") << k.err;
}

TEST_F(Prompts, NoMatchingFileAndEachCallStartingAtTheFirstEntry) {
  for (const char* variant : {"pick", "pickkeys"}) {
    const Outcome none = run({variant, pattern("twenty", "*.XYZ"), "2"}, "");
    EXPECT_EQ(none.status, 0) << variant << "\n" << none.err;
    EXPECT_EQ(none.out, "picked: none\n") << variant;
    const Outcome twice = run({variant, pattern("twenty"), "2", "2"}, "PgDn Right Enter Enter");
    EXPECT_EQ(twice.out, "picked: [F14.DAT]\npicked: [F01.DAT]\n") << variant << twice.err;
  }
}

TEST_F(Prompts, LineInputFirstKeyAndEditorKeys) {
  const std::string long78(78, 'a'), long79(79, 'a');
  struct LineCase {
    std::string default_answer;
    std::string keys;
    std::string expected;
  };
  const LineCase cases[] = {
      {"abc", "Enter", "answer: [abc]"},
      {"abc", "Esc", "answer: none"},
      {"abc", "x Enter", "answer: [x]"},  // a character replaces the whole default
      {"abc", "\"xy\" Bksp z Enter", "answer: [xz]"},
      {"abc", "Bksp Enter", "answer: [ab]"},
      {"", "Bksp Enter", "answer: []"},
      {"abc", "Home X Enter", "answer: [Xabc]"},
      {"abc", "Left X Enter", "answer: [abcX]"},  // any other extended key edits at the end
      {"abc", "Left Left X Enter", "answer: [abXc]"},
      {"abc", "Home Del Enter", "answer: [bc]"},
      {"abc", "End Del Enter", "answer: [abc]"},  // Delete at the end does nothing
      {"abc", "Home Right Right Right Right Right X Enter", "answer: [abcX]"},
      {"abc", "Home Left Bksp X Enter", "answer: [Xabc]"},  // Backspace at 0 refused
      {"abc", "End Bksp Bksp Home Right Space Enter", "answer: [a ]"},
      {"abc", "Home Tab F1 C-a Enter", "answer: [abc]"},  // unknown keys change nothing
      {"abc", "End Esc", "answer: none"},
      {long78, "End \"bc\" Enter", "answer: [" + long78 + "b]"},  // the 80th character refused
      {long79, "Home x Enter", "answer: [" + long79 + "]"},
      {std::string(100, 'v'), "Enter", "answer: [" + std::string(79, 'v') + "]"},
  };
  const std::string settings = "settings: wrap 1 cursor 0 shape 2000 colour kept window 1\n";
  for (const LineCase& c : cases) {
    const Outcome r = run({"line", c.default_answer}, c.keys);
    EXPECT_EQ(r.status, 0) << c.keys << "\n" << r.err;
    EXPECT_EQ(r.out, c.expected + "\n" + settings) << c.keys;
  }
  const Outcome w = run({"wline", "abc"}, "End d Enter");
  EXPECT_EQ(w.out, "answer: [abcd]\nsettings: wrap 1 cursor 0 shape 2000 colour kept window 2\n")
      << w.err;
}

TEST_F(Prompts, LineInputFieldOnTheScreen) {
  // Row 3 of the screen is the second row inside the frame: " Answer ? > " then the field.
  const std::string edit_shot = " shot(" + (dir_ / "edit.png").string() + ") ";
  const std::string done_shot = " shot(" + (dir_ / "done.png").string() + ") ";
  const Outcome r =
      run({"line", "abcdef", "hold"}, "End Bksp Bksp" + text_token("edit.txt") + edit_shot +
                                          "Enter" + text_token("done.txt") + done_shot + "Enter");
  EXPECT_EQ(r.out.substr(0, 16), "answer: [abcd]\ns") << r.err;
  // The field (from screen column 14) is bright while it is edited, normal afterwards.
  EXPECT_EQ(brightest_in_cell(dir_ / "edit.png", 3, 14), 0xFF);
  EXPECT_EQ(brightest_in_cell(dir_ / "done.png", 3, 14), 0xAA);
  const std::string prompt = "\xe2\x94\x82 Answer ? > ";  // frame edge, then the prompt
  EXPECT_EQ(lines_of(screen("edit.txt")).at(2).substr(0, prompt.size() + 8), prompt + "abcd    ");
  EXPECT_EQ(lines_of(screen("done.txt")).at(2).substr(0, prompt.size() + 8), prompt + "abcd    ");

  const Outcome x = run({"line", "abcdef", "hold"}, "x" + text_token("replaced.txt") + "Esc" +
                                                        text_token("cancelled.txt") + "Enter");
  EXPECT_EQ(x.out.substr(0, 13), "answer: none\n") << x.err;
  EXPECT_EQ(lines_of(screen("replaced.txt")).at(2).substr(0, prompt.size() + 7),
            prompt + "x      ");
  EXPECT_EQ(lines_of(screen("cancelled.txt")).at(2).substr(0, prompt.size() + 7),
            prompt + "       ");

  // The field is cut at the window's edge while edited; the accepted text is written with the
  // caller's wrapping back on, so its end goes on to the next row (66 cells fit in the row).
  const std::string wide(70, 'v');
  const Outcome e = run({"line", wide, "hold"},
                        text_token("cut.txt") + "Enter" + text_token("wrapped.txt") + "Enter");
  EXPECT_EQ(e.out.substr(0, 9 + 70 + 2), "answer: [" + wide + "]\n") << e.err;
  const std::string edge = "\xe2\x94\x82";
  EXPECT_EQ(lines_of(screen("cut.txt")).at(2), prompt + std::string(66, 'v') + edge);
  EXPECT_EQ(lines_of(screen("cut.txt")).at(3).substr(0, edge.size() + 5), edge + "     ");
  EXPECT_EQ(lines_of(screen("wrapped.txt")).at(3).substr(0, edge.size() + 5), edge + "vvvv ");
}

TEST_F(Prompts, TonesKeyWaitsAndBreakFlagOnTheClock) {
  const Outcome r = run({"console", "x"}, "wait(900) a");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  // Reading the clock lets a millisecond or two pass on the virtual clock.
  struct Timed {
    const char* format;
    int value, low, high;
  };
  const Timed expected[] = {
      {"tone 1000 10: %d ms", 0, 75, 78},  // short tones last 75 ms
      {"tone 1500 100: %d ms", 0, 100, 103},
      {"tone 0 500: %d ms", 0, 0, 2},              // frequency 0: nothing at all
      {"tone 10 10: %d ms", 0, 75, 78},            // below 19 Hz: silent, but it takes its time
      {"waitkey 2: 97 after %d ms", 0, 500, 900},  // the key comes before the time is up
      {"waitkey 1: -1 after %d ms", 0, 1000, 1005},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    int v = -1;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), expected[i].format, &v), 1) << lines[i];
    EXPECT_GE(v, expected[i].low) << lines[i];
    EXPECT_LE(v, expected[i].high) << lines[i];
  }
  EXPECT_EQ(lines[6], "breakflag: 0 1 0");
}

}  // namespace
