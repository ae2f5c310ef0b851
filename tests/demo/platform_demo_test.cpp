// End-to-end test: runs the platform demo program in the headless presenter from a script and
// checks its text dumps, screenshots and exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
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

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

// Runs the demo in dir with only the given presenter variables set (no display named).
RunResult run_demo(const std::vector<std::string>& env, const fs::path& dir) {
  testsupport::RunOptions o;
  o.set_env = env;
  o.unset_env = testsupport::presenter_env_names();
  o.cwd = dir;
  const testsupport::RunResult r =
      testsupport::run_program(testsupport::bin_path("platform_demo"), {}, o);
  return {r.status, r.out + r.err};
}

const auto lines = testsupport::read_lines;

using testsupport::Image;
using testsupport::read_png;

class Demo : public ::testing::Test {
 protected:
  testsupport::ScratchDir scratch_{"platform_demo"};
  const fs::path& dir_ = scratch_.path();
};

constexpr uint32_t kBlue = 0x0000AA, kYellow = 0xFFFF55, kLightRed = 0xFF5555, kGreen = 0x00AA00,
                   kLightCyan = 0x55FFFF;

TEST_F(Demo, WindowsDrawingKeysAndMouseShowInDumpsAndScreenshots) {
  const RunResult r = run_demo({"SNDVIDEO=headless",
                                "SNDKEYS=\"ab\" F1 text(t1.txt) shot(t1.png) Enter move(320,240) "
                                "click(100,150) text(t2.txt) shot(g.png) Esc"},
                               dir_);
  ASSERT_EQ(r.status, 0) << r.output;

  const auto t1 = lines(dir_ / "t1.txt");
  ASSERT_EQ(t1.size(), 25u);
  EXPECT_EQ(t1[1].substr(0, 4 + 3 * 17 + 4), "    ┌────────────────Demo");
  EXPECT_EQ(t1[2].find("│Keys are echoed below."), 4u);
  EXPECT_EQ(t1[9].substr(0, 19), "    1061 1062 303B ");

  const Image text = read_png(dir_ / "t1.png");
  ASSERT_EQ(text.width, 640);
  ASSERT_EQ(text.height, 400);
  // The top edge of the frame: a row of the frame colour somewhere in row 2's cells.
  int edge = 0;
  for (int y = 16; y < 32; ++y) edge += text.at(8 * 10 + 4, y) == kYellow;
  EXPECT_GT(edge, 0);
  EXPECT_EQ(text.at(8 * 10 + 4, 16 + 1), kBlue);

  const auto t2 = lines(dir_ / "t2.txt");
  ASSERT_EQ(t2.size(), 30u);
  EXPECT_EQ(t2[22].find("┌───"), 1u);
  EXPECT_EQ(t2[26].find("│mouse 100,150 buttons 1"), 1u);
  EXPECT_EQ(t2[27].find("│mouse 100,150 buttons 0"), 1u);

  const Image g = read_png(dir_ / "g.png");
  ASSERT_EQ(g.width, 640);
  ASSERT_EQ(g.height, 480);
  struct Probe {
    int x, y;
    uint32_t rgb;
  } probes[] = {
      {20, 40, kYellow},      {619, 40, kYellow},     {20, 60, kYellow}, {21, 60, kBlue},
      {100, 150, kLightRed},  {300, 100, kLightRed},  {200, 150, kBlue}, {420, 150, kGreen},
      {100, 319, kLightCyan}, {299, 220, kLightCyan}, {639, 0, kBlue},
  };
  for (const Probe& p : probes) EXPECT_EQ(g.at(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(Demo, ScriptProblemsAndMissingScreensEndWithTheirStatus) {
  RunResult r = run_demo({"SNDVIDEO=headless", "SNDKEYS=a Bogus"}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("bad token 'Bogus'"), std::string::npos) << r.output;

  r = run_demo({"SNDVIDEO=headless", "SNDKEYS=a", "SNDSHOT=last.png"}, dir_);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "input script ended\n");
  EXPECT_EQ(read_png(dir_ / "last.png").height, 400);

  std::ofstream(dir_ / "keys.txt") << "Esc\n";
  r = run_demo({"SNDVIDEO=headless", "SNDKEYS=@keys.txt"}, dir_);
  EXPECT_EQ(r.status, 0) << r.output;

  r = run_demo({}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

}  // namespace
