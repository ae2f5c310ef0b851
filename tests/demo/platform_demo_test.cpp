// End-to-end test: runs the platform demo program in the headless presenter from a script and
// checks its text dumps, screenshots and exit statuses.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

RunResult run_demo(const std::string& env, const fs::path& dir) {
  const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + env +
                          " '" SND_BIN_DIR "/platform_demo' </dev/null 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::vector<std::string> lines(const fs::path& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

Image read_png(const fs::path& path) {
  Image img;
  png_image pi{};
  pi.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&pi, path.c_str())) return img;
  pi.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> data(PNG_IMAGE_SIZE(pi));
  if (!png_image_finish_read(&pi, nullptr, data.data(), 0, nullptr)) return img;
  img.width = int(pi.width);
  img.height = int(pi.height);
  for (size_t i = 0; i + 2 < data.size(); i += 3)
    img.rgb.push_back(uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2]);
  return img;
}

class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("platform_demo_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

constexpr uint32_t kBlue = 0x0000AA, kYellow = 0xFFFF55, kLightRed = 0xFF5555, kGreen = 0x00AA00,
                   kLightCyan = 0x55FFFF;

TEST_F(Demo, WindowsDrawingKeysAndMouseShowInDumpsAndScreenshots) {
  const RunResult r = run_demo(
      "SNDVIDEO=headless SNDKEYS='\"ab\" F1 text(t1.txt) shot(t1.png) Enter move(320,240) "
      "click(100,150) text(t2.txt) shot(g.png) Esc'",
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
  RunResult r = run_demo("SNDVIDEO=headless SNDKEYS='a Bogus'", dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("bad token 'Bogus'"), std::string::npos) << r.output;

  r = run_demo("SNDVIDEO=headless SNDKEYS='a' SNDSHOT=last.png", dir_);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "input script ended\n");
  EXPECT_EQ(read_png(dir_ / "last.png").height, 400);

  std::ofstream(dir_ / "keys.txt") << "Esc\n";
  r = run_demo("SNDVIDEO=headless SNDKEYS=@keys.txt", dir_);
  EXPECT_EQ(r.status, 0) << r.output;

  r = run_demo("-u SNDVIDEO", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

}  // namespace
