// End-to-end runs of tracepen in the headless presenter: scripted keys, text dumps of the
// screen, screenshots decoded with libpng, the fatal report and the exit statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "support/png.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Image;
using testsupport::read_file;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Tracepen : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "data");
    tracepen_test::write_fixture((dir_ / "data" / "a.dat").string());
  }

  // Runs tracepen with the keys of a script; env lines are NAME=value (NAME= unsets).
  Outcome run(const std::string& keys, std::vector<std::string> env = {}) {
    testsupport::RunOptions o;
    o.unset_env = testsupport::presenter_env_names();
    o.set_env = {"SNDVIDEO=headless", "SNDKEYS=" + keys,
                 "DATADIR=" + (dir_ / "data").string() + "/", "FONTS=/usr/share/wine/fonts"};
    testsupport::apply_env(o, env);
    const testsupport::RunResult r =
        testsupport::run_program(testsupport::bin_path("tracepen"), {}, o);
    return {r.status, r.out, r.err};
  }

  // Keys that answer the directory question with the default and pick the first file.
  static std::string open_keys() { return "Enter Enter "; }
  std::string text_token(const std::string& name) {
    return "text(" + (dir_ / name).string() + ") ";
  }
  std::string shot_token(const std::string& name) {
    return "shot(" + (dir_ / name).string() + ") ";
  }

  testsupport::ScratchDir scratch_{"tracepen_e2e"};
  fs::path dir_ = scratch_.path();
};

// Default VGA palette entries of the trace colours.
constexpr uint32_t kGreen = 0x00AA00;  // amplitude and polar traces
constexpr uint32_t kCyan = 0x00AAAA;   // phase traces
constexpr uint32_t kGrey = 0xAAAAAA;   // axes, ticks and labels

TEST_F(Tracepen, CommandsInfoLinesAndCorrections) {
  const std::string keys = open_keys() + text_token("first.txt") +  //
                           "\"mo x\" Enter \"st 30\" Enter " + text_token("st30.txt") +
                           "\"START,60\" Enter " + text_token("st60.txt") + "\"s 10\" Enter " +
                           text_token("que.txt") + "\"pset 99\" Enter \"rx 0\" Enter " +
                           text_token("pset.txt") + "\"mo r\" Enter " + text_token("rms.txt") +
                           "\"ex\" Enter";
  const Outcome r = run(keys);
  EXPECT_EQ(r.status, 2) << r.err;

  const std::string first = read_file(dir_ / "first.txt");
  EXPECT_NE(first.find("Total echoes 50  Base frequency 1,234,500Hz"), std::string::npos) << first;
  EXPECT_NE(first.find("Index 0  Tiks 100000  Attenuation RF : 10dB  IF : 20dB"),
            std::string::npos);
  EXPECT_NE(first.find("Plot Mode PB[OTH]  Start 0  End 50  Max 2048 Min -2048"),
            std::string::npos);
  EXPECT_NE(first.find(" ? >"), std::string::npos);

  // Start 30 with end 50 stays; an end beyond start + echoes is cut back.
  EXPECT_NE(read_file(dir_ / "st30.txt").find("Plot Mode X  Start 30  End 50"), std::string::npos);
  EXPECT_NE(read_file(dir_ / "st60.txt").find("Plot Mode X  Start 0  End 50"), std::string::npos);
  EXPECT_NE(read_file(dir_ / "que.txt").find("  Que ?"), std::string::npos);
  const std::string pset = read_file(dir_ / "pset.txt");
  EXPECT_NE(pset.find("Index 39  Tiks 100039"), std::string::npos) << pset;
  EXPECT_NE(read_file(dir_ / "rms.txt").find("Plot Mode R[MS]  Start 0  End 50  Max 3072 Min -409"),
            std::string::npos);
}

TEST_F(Tracepen, EndCorrectedAgainstTheEchoes) {
  const Outcome r =
      run(open_keys() + "\"en 100\" Enter \"st 30\" Enter " + text_token("s.txt") + "\"q\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  // end 100 - start 0 > 50 gives end 50 first; start 30 then keeps end 50.
  EXPECT_NE(read_file(dir_ / "s.txt").find("Start 30  End 50"), std::string::npos);

  const Outcome r2 =
      run(open_keys() + "\"st 30\" Enter \"en 100\" Enter " + text_token("e.txt") + "\"q\" Enter");
  EXPECT_EQ(r2.status, 2) << r2.err;
  EXPECT_NE(read_file(dir_ / "e.txt").find("Start 30  End 80"), std::string::npos);
}

TEST_F(Tracepen, QueKeepsThePlotAndEmptyLines) {
  // An empty line and Esc at the prompt are not understood; the screen keeps its plot.
  const Outcome r =
      run(open_keys() + "\"mo x\" Enter " + shot_token("before.png") + "Enter Esc \"mo q\" Enter " +
          text_token("que.txt") + shot_token("after.png") + "\"ex\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  const auto rows = testsupport::read_lines(dir_ / "que.txt");
  int que = 0;
  for (const auto& row : rows) {
    for (size_t p = row.find("Que ?"); p != std::string::npos; p = row.find("Que ?", p + 1)) {
      ++que;
    }
  }
  EXPECT_GE(que, 1);
  const Image before = testsupport::read_png(dir_ / "before.png");
  const Image after = testsupport::read_png(dir_ / "after.png");
  ASSERT_GT(before.width, 0);
  EXPECT_EQ(before.count(kGreen, 0, 0, 639, 439), after.count(kGreen, 0, 0, 639, 439));
}

TEST_F(Tracepen, ModesFillTheirAreas) {
  // Each mode is shot after the help screen, whose return sets the graphics mode afresh, so
  // that the screen holds that plot alone. Plots between keep what lies outside their areas:
  // mode 4 after mode 0 shows the X trace beside its square, none of it inside.
  const std::string fresh = "\"?\" Enter x ";
  const Outcome r =
      run(open_keys() + "\"mo xy\" Enter " + fresh + shot_token("m2.png") + "\"mo pb\" Enter " +
          fresh + shot_token("m5.png") + "\"mo mb\" Enter " + fresh + shot_token("m7.png") +
          "\"mo p\" Enter " + fresh + shot_token("m4.png") + "\"mo x\" Enter \"mo p\" Enter " +
          shot_token("m0m4.png") + "\"ex\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  const Image m2 = testsupport::read_png(dir_ / "m2.png");
  ASSERT_EQ(m2.width, 640);
  // Mode 2: X in the upper half, Y in the lower half (H = 440 with 60 text rows).
  EXPECT_GT(m2.count(kGreen, 4, 4, 635, 216), 300);
  EXPECT_GT(m2.count(kGreen, 4, 224, 636, 437), 300);

  // Mode 5: a circle in each square, nothing above or below them.
  const Image m5 = testsupport::read_png(dir_ / "m5.png");
  EXPECT_GT(m5.count(kGreen, 1, 61, 318, 379), 300);
  EXPECT_GT(m5.count(kGreen, 320, 61, 637, 379), 200);
  EXPECT_EQ(m5.count(kGreen, 0, 0, 639, 55), 0);
  EXPECT_EQ(m5.count(kGreen, 0, 385, 639, 440), 0);  // the information text lies below

  // Mode 7: mean square and phase for each receiver, one in each half.
  const Image m7 = testsupport::read_png(dir_ / "m7.png");
  EXPECT_GT(m7.count(kGreen, 4, 4, 635, 216), 50);
  EXPECT_GT(m7.count(kGreen, 4, 224, 636, 437), 50);
  EXPECT_GT(m7.count(kCyan, 4, 4, 635, 216), 200);
  EXPECT_GT(m7.count(kCyan, 4, 224, 636, 437), 200);

  // Mode 4: one square centred on the plot.
  const Image m4 = testsupport::read_png(dir_ / "m4.png");
  EXPECT_GT(m4.count(kGreen, 100, 1, 540, 439), 300);
  EXPECT_EQ(m4.count(kGreen, 0, 0, 95, 440), 0);

  const Image m0m4 = testsupport::read_png(dir_ / "m0m4.png");
  EXPECT_GT(m0m4.count(kGreen, 4, 4, 95, 437), 20);
  EXPECT_EQ(m0m4.count(kGreen, 102, 3, 536, 437), m4.count(kGreen, 102, 3, 536, 437));
}

TEST_F(Tracepen, TickSpacing) {
  // Mode 0 over 0..100 (after "en 100" with 100 echoes), Y -2048..2048.
  tracepen_test::write_fixture((dir_ / "data" / "a.dat").string(), 2, 100);
  const Outcome r = run(open_keys() + "\"mo x\" Enter \"en 100\" Enter " + shot_token("m0.png") +
                        "\"mo ms\" Enter " + shot_token("m6.png") + "\"ex\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  const Image img = testsupport::read_png(dir_ / "m0.png");
  ASSERT_EQ(img.width, 640);
  // The view of the single area is x 4..635, y 4..437; world x -10..100, y -2048..2048.
  const auto px = [](double wx) { return 4 + (wx + 10) / 110.0 * 631; };
  const auto py = [](double wy) { return 4 + (2048 - wy) / 4096.0 * 433; };
  const int axis_y = static_cast<int>(std::lround(py(0)));
  // X ticks every 10 bins stand above the axis line, none between.
  for (int i = 10; i < 100; i += 10) {
    const int x = static_cast<int>(std::lround(px(i)));
    EXPECT_GT(img.count(kGrey, x - 1, axis_y - 4, x + 1, axis_y - 2), 0) << "tick " << i;
  }
  for (int i : {5, 15, 55}) {
    const int x = static_cast<int>(std::lround(px(i)));
    EXPECT_EQ(img.count(kGrey, x - 1, axis_y - 4, x + 1, axis_y - 2), 0) << "no tick " << i;
  }
  // Y ticks every 500 cross the Y axis at x = 0; labels stand left of it.
  const int axis_x = static_cast<int>(std::lround(px(0)));
  for (int v = -2000; v <= 2000; v += 500) {
    if (v == 0) continue;
    const int y = static_cast<int>(std::lround(py(v)));
    EXPECT_GT(img.count(kGrey, axis_x + 2, y - 1, axis_x + 4, y + 1), 0) << "tick " << v;
    EXPECT_GT(img.count(kGrey, 4, y - 6, axis_x - 6, y + 6), 0) << "label " << v;
  }
  EXPECT_EQ(img.count(kGrey, axis_x + 2, static_cast<int>(py(250)) - 1, axis_x + 4,
                      static_cast<int>(py(250)) + 1),
            0);

  // Mode 6: the Y axis marks degrees every 50.
  const Image m6 = testsupport::read_png(dir_ / "m6.png");
  const auto py6 = [](double deg) { return 4 + (180 - deg) / 360.0 * 433; };
  for (int d = -150; d <= 150; d += 50) {
    if (d == 0) continue;
    const int y = static_cast<int>(std::lround(py6(d)));
    EXPECT_GT(m6.count(kGrey, axis_x + 2, y - 1, axis_x + 4, y + 1), 0) << "degrees " << d;
  }
  EXPECT_EQ(m6.count(kGrey, axis_x + 2, static_cast<int>(py6(25)) - 1, axis_x + 4,
                     static_cast<int>(py6(25)) + 1),
            0);
}

// In the two-panel polar mode each panel's X labels (-2000 to 2000 every 500 across half the
// screen) stand apart: the Courier of 10 pixels leaves blank columns between them.
TEST_F(Tracepen, TwoPanelLabelsStandApart) {
  const Outcome r = run(open_keys() + "\"mo pb\" Enter " + shot_token("pb.png") + "\"ex\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  const Image img = testsupport::read_png(dir_ / "pb.png");
  ASSERT_EQ(img.width, 640);
  for (const auto& [x1, x2] : {std::pair{4, 316}, std::pair{324, 635}}) {
    SCOPED_TRACE(x1);
    // The X axis: the row with the most grey in the panel.
    int axis_y = 0, most = 0;
    for (int y = 0; y < img.height; ++y)
      if (const int n = img.count(kGrey, x1, y, x2, y); n > most) most = n, axis_y = y;
    ASSERT_GT(most, 200);
    // Labels below it, past the tick marks: runs of columns with grey, apart where at least a
    // character's width of blank columns lies between (characters of a label are 1 or 2 apart).
    int groups = 0, blank = 6;
    for (int x = x1; x <= x2; ++x) {
      if (img.count(kGrey, x, axis_y + 5, x, axis_y + 16) == 0) {
        ++blank;
        continue;
      }
      if (blank >= 6) ++groups;
      blank = 0;
    }
    // -1500 -1000 -500 500 1000 1500 whole, and the ends where the panel cuts them.
    EXPECT_GE(groups, 7);
  }
}

TEST_F(Tracepen, HelpScreenDoubleSpacedOn50Rows) {
  const Outcome r = run(open_keys() + "\"help\" Enter " + text_token("help.txt") + "x " +
                        text_token("back.txt") + "\"ex\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  const auto rows = testsupport::read_lines(dir_ / "help.txt");
  ASSERT_GE(rows.size(), 50u);
  EXPECT_NE(rows[0].find(" TRACEPEN V2.02 Help "), std::string::npos);
  // Row 4 of the framed window is screen row 5; each command line is followed by a blank row.
  const auto line = [](const char* word, const char* help) {
    char text[128];
    std::snprintf(text, sizeof text, "    %-11s   %s", word, help);
    return std::string(text);
  };
  EXPECT_NE(rows[4].find(line("Ex[it]", "     Exit")), std::string::npos) << rows[4];
  EXPECT_EQ(rows[5].find_first_not_of(" \u2502"), std::string::npos) << rows[5];
  EXPECT_NE(rows[6].find(line("Q[uit]", "      ditto")), std::string::npos) << rows[6];
  EXPECT_NE(rows[8].find(line("Lo[ad]", "     Load a different data file")), std::string::npos);
  bool modes = false, rms = false, more = false;
  for (const auto& row : rows) {
    modes |= row.find("   Mode can be one of :") != std::string::npos;
    rms |=
        row.find(line("R[MS]", "    RMS amplitude \u221a(X\u00b2 + Y\u00b2)")) != std::string::npos;
    more |= row.find("   Any key to continue ....") != std::string::npos;
  }
  EXPECT_TRUE(modes);
  EXPECT_TRUE(rms);
  EXPECT_TRUE(more);
  // After a key the plot is back.
  EXPECT_NE(read_file(dir_ / "back.txt").find("Total echoes 50"), std::string::npos);
}

TEST_F(Tracepen, LoadAnotherFileClampsThePulseSet) {
  tracepen_test::write_fixture((dir_ / "data" / "b.dat").string(), 3, 20);
  const Outcome r = run(open_keys() + "\"ps 30\" Enter \"load\" Enter Enter Right Enter " +
                        text_token("b.txt") + "\"ex\" Enter");
  EXPECT_EQ(r.status, 2) << r.err;
  const std::string b = read_file(dir_ / "b.txt");
  EXPECT_NE(b.find("Total echoes 20"), std::string::npos) << b;
  EXPECT_NE(b.find("Index 2  Tiks 100002"), std::string::npos) << b;
}

TEST_F(Tracepen, DamagedFilesPlotWithinTheirData) {
  // A record size too small for the pulse asked for, then a file cut inside its first pulse
  // set: every mode still plots and the program ends normally.
  const fs::path a = dir_ / "data" / "a.dat";
  {
    std::fstream f(a, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(160 + 24 + 12);  // n_adcs of the second scenario: 1, so records of 5 words
    f.put(1).put(0);
    // Index 40000 and RF attenuation 65535 in the first pulse set: shown as 16-bit ints.
    f.seekp(666 + 2);
    f.put(char(0x40)).put(char(0x9C));
    f.seekp(666 + 12);
    f.put(char(0xFF)).put(char(0xFF));
  }
  std::string keys =
      open_keys() + text_token("info.txt") + "\"pu 4\" Enter \"rx 2\" Enter \"en 30000\" Enter ";
  for (const char* m : {"x", "y", "xy", "r", "p", "pb", "ms", "mb"}) {
    keys += "\"mo " + std::string(m) + "\" Enter ";
  }
  EXPECT_EQ(run(keys + "\"ex\" Enter").status, 2);
  EXPECT_NE(read_file(dir_ / "info.txt").find("Index -25536  Tiks 100000  Attenuation RF : -1dB"),
            std::string::npos);
  fs::resize_file(a, 666 + 22 + 100);
  EXPECT_EQ(run(keys + "\"ex\" Enter").status, 2);
}

TEST_F(Tracepen, EverySampleSounding) {
  // Each file sndsynth writes (good, damaged and not soundings at all) is plotted in every
  // mode with limits beyond its data; every one keeps the session to the end.
  const fs::path samples = dir_ / "samples";
  ASSERT_EQ(testsupport::run_program(testsupport::bin_path("sndsynth"), {samples.string()}).status,
            0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(samples)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  for (size_t k = 0; k < names.size(); ++k) {
    std::string keys = "Enter ";
    for (size_t i = 0; i < k; ++i) keys += "Right ";
    keys += "Enter " + text_token("info.txt") + "\"ps 99\" Enter \"pu 9\" Enter \"rx 9\" Enter ";
    for (const char* m : {"x", "xy", "r", "p", "pb", "ms", "mb"}) {
      keys += "\"mo " + std::string(m) + "\" Enter ";
    }
    const Outcome r = run(keys + "\"ex\" Enter", {"DATADIR=" + samples.string() + "/"});
    EXPECT_EQ(r.status, 2) << names[k] << r.out << r.err;
    EXPECT_NE(read_file(dir_ / "info.txt").find("Total echoes "), std::string::npos) << names[k];
  }
}

TEST_F(Tracepen, EndsAndFatalReports) {
  // Esc at the directory question ends normally.
  EXPECT_EQ(run("Esc").status, 2);
  // Esc in the file list asks for the directory again.
  const Outcome again = run("Enter Esc " + text_token("dir.txt") + "Esc");
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(read_file(dir_ / "dir.txt").find(" Data directory ? >"), std::string::npos);

  // The input script running out ends with status 3.
  EXPECT_EQ(run(open_keys()).status, 3);

  // Abandoned font question: code 1.
  const Outcome nodir = run(open_keys() + text_token("q.txt") + "Esc", {"FONTS="});
  EXPECT_EQ(nodir.status, 1);
  EXPECT_NE(read_file(dir_ / "q.txt").find("No 'FONTS' eviroment variable set."),
            std::string::npos);
  EXPECT_NE(nodir.out.find("*** TRACEPEN ERROR ***   code : 1\n\n"
                           "No directory for courb.FON specified\n\n"
                           "Source file  tracepen  Line "),
            std::string::npos)
      << nodir.out;

  // No font files: code 2 names the font path.
  fs::create_directories(dir_ / "nofonts");
  const Outcome nofonts = run(open_keys(), {"FONTS=" + (dir_ / "nofonts").string()});
  EXPECT_EQ(nofonts.status, 1);
  EXPECT_NE(nofonts.out.find("code : 2\n\n-ve status returned from _registerfonts(" +
                             (dir_ / "nofonts").string() + "/courb.FON)"),
            std::string::npos)
      << nofonts.out;
}

TEST_F(Tracepen, FileWithoutPulseSetsShowsAnEmptyPulseSet) {
  // A sounding header alone, one cut short and an empty file: pulse set 0 lies after the
  // header and reads as zeros, every mode draws empty areas and the session goes on.
  const fs::path a = dir_ / "data" / "a.dat";
  struct Case {
    const char* name;
    uintmax_t size;  // bytes kept of a header-only file
  };
  for (const Case c : {Case{"header only", 666}, Case{"cut header", 100}, Case{"empty", 0}}) {
    SCOPED_TRACE(c.name);
    fs::remove(a);
    tracepen_test::write_fixture(a.string(), 0, 0);
    fs::resize_file(a, c.size);
    std::string keys = open_keys() + text_token("info.txt") + "\"ps 3\" Enter \"st 5\" Enter ";
    for (const char* m : {"x", "xy", "r", "p", "pb", "ms", "mb"}) {
      keys += "\"mo " + std::string(m) + "\" Enter ";
    }
    keys += text_token("after.txt") + "\"ex\" Enter";
    const Outcome r = run(keys);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    const std::string info = read_file(dir_ / "info.txt");
    EXPECT_NE(info.find("Total echoes 0  Base frequency 0Hz"), std::string::npos) << info;
    EXPECT_NE(info.find("Index 0  Tiks 0  Attenuation RF : 0dB  IF : 0dB"), std::string::npos);
    EXPECT_NE(info.find("Plot Mode PB[OTH]  Start 0  End 0  Max 2048 Min -2048"),
              std::string::npos);
    const std::string after = read_file(dir_ / "after.txt");
    EXPECT_NE(after.find("Plot Mode MB  Start 0  End 0"), std::string::npos) << after;
    EXPECT_EQ(r.out.find("TRACEPEN ERROR"), std::string::npos) << r.out;
  }
}

}  // namespace
