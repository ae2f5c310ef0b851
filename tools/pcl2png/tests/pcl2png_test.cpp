// The PCL reader: what it refuses and where, where it places pictures and their colours, and
// the program's exits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "pcl_page.h"
#include "support/run.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

std::optional<pcl::Page> render(const std::string& stream, std::string& error) {
  return pcl::render(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), error);
}

const uint32_t kWhite = 0xFFFFFF;

TEST(Reader, RefusesOtherInputNamingTheOffset) {
  const struct {
    std::string stream;
    std::string message;  // as it starts
  } cases[] = {
      {"hello", "byte offset 0: unexpected byte 0x68"},
      {"\033E", "byte offset 0: stream ends inside an escape sequence"},
      {"\033E\033E", "byte offset 0: unsupported escape sequence: ESC followed by 0x45"},
      {"\033*r640S\033*p5X", "byte offset 7: unsupported command ESC*p5X"},
      {"\033*r640s5X", "byte offset 0: unsupported command ESC*r5X"},
      {"\033*t300R", "byte offset 0: resolution not supported in ESC*t300R"},
      {"\033*r5U", "byte offset 0: value out of range in ESC*r5U"},
      {"\033*v16I", "byte offset 0: value out of range in ESC*v16I"},
      {"\033*r1A\033*b10W\001\002", "byte offset 5: stream ends inside raster data of ESC*b10W"},
      {"\033*b0W", "byte offset 0: raster data outside a picture in ESC*b0W"},
      {"\033*r1A\033*b2w\0\0", "byte offset 5: raster data must end its escape sequence"},
      {"\033*r640", "byte offset 0: stream ends inside an escape sequence"},
      {"\033*r1234567890S", "byte offset 0: value too long in an escape sequence"},
      {"\033*t1.5R", "byte offset 0: fractional values are not supported"},
      {"\033*r1A\033*b1W\xff\033*b1M", "byte offset 11: unsupported command ESC*b1M"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(render(c.stream, error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
}

// One row of 8 dots in palette entry 1 (red) at (1 inch, 0.1 inch), alternate dots set.
TEST(Reader, PlacesRowsWithTheirPaletteColours) {
  const std::string stream =
      "\033*t90R\033*r1U\033*v90a0b0c1I\033&a720H\033&a+72V\033*r8S\033*r1A"
      "\033*b1W\xaa\033*b1W\x01\033*rB";
  std::string error;
  const auto page = render(stream, error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->dots_per_inch, 90);
  EXPECT_EQ(page->width, 744);  // A4 at 90 dots per inch
  EXPECT_EQ(page->height, 1052);
  const uint32_t red = 0xFF0000;
  for (int d = 0; d < 8; ++d) {
    EXPECT_EQ(page->at(90 + d, 9), d % 2 == 0 ? red : kWhite) << d;
    EXPECT_EQ(page->at(90 + d, 10), d == 7 ? red : kWhite) << d;
  }
  EXPECT_EQ(page->at(89, 9), kWhite);
  EXPECT_EQ(page->at(98, 10), kWhite);  // past the raster width
  EXPECT_EQ(page->at(90, 11), kWhite);
}

// Planes give the bits of the colour index, plane 0 the lowest; planes beyond the count are
// ignored; a second picture at 180 dots per inch makes the page finer and the first one
// doubled.
TEST(Reader, PlanesAndResolutions) {
  const std::string stream =
      "\033*r2U\033*v0a90b0c2I\033*v0a0b90c3I\033*r0A"
      "\033*b1V\x80\033*b1V\xc0\033*b1V\xff\033*b0W\033*rB"  // dots: 3, 2, then entry 0
      "\033*t180R\033*r1U\033*v0a0b0c1I\033&a0V\033&a360H\033*r1A\033*b1W\x80\033*rC";
  std::string error;
  const auto page = render(stream, error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->dots_per_inch, 180);
  EXPECT_EQ(page->width, 1488);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(page->at(x, y), 0x0000FF) << "entry 3";
      EXPECT_EQ(page->at(2 + x, y), 0x00FF00) << "entry 2";
      EXPECT_EQ(page->at(4 + x, y), kWhite) << "entry 0";
    }
  EXPECT_EQ(page->at(0, 2), kWhite);  // one row of 90 dpi is two of 180
  EXPECT_EQ(page->at(90, 0), 0x000000) << "second picture, 0.5 inch right";
  EXPECT_EQ(page->at(91, 0), kWhite);
}

// An unended raster (a print stopped part way) shows the rows it got; positions stay on the
// page whatever the moves.
TEST(Reader, UnendedRasterAndPositionsOffThePage) {
  const std::string stream =
      "\033*v0a0b0c1I\033&a-99999V\033&a+99999999H\033&a-99999999H\033*r1A\033*b1W\x80"
      "\033&a99999V\033*b1W\xff";
  std::string error;
  const auto page = render(stream, error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->at(0, 0), 0x000000);
  EXPECT_EQ(page->at(1, 0), kWhite);
  for (int x = 0; x < page->width; ++x) ASSERT_EQ(page->at(x, page->height - 1), kWhite) << x;
}

TEST(Reader, PaletteParametersScaleToEightBits) {
  EXPECT_EQ(pcl::palette_rgb(90, 45, 0), 0xFF8000u);
  EXPECT_EQ(pcl::palette_rgb(200, -5, 9), 0xFF001Au);
}

// The program: --help, a refused stream, a written picture.
TEST(Program, ExitsAndMessages) {
  const fs::path dir = fs::temp_directory_path() / ("pcl2png_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto run = [&](const std::vector<std::string>& args) {
    const testsupport::RunResult r =
        testsupport::run_program(testsupport::bin_path("pcl2png"), args);
    return std::make_pair(r.status, r.out + r.err);
  };
  auto [help_status, help] = run({"--help"});
  EXPECT_EQ(help_status, 0);
  EXPECT_NE(help.find("ESC*b#V"), std::string::npos) << help;

  std::ofstream(dir / "bad.pcl", std::ios::binary) << "\033*r640S\033E";
  auto [bad_status, bad] = run({(dir / "bad.pcl").string(), (dir / "bad.png").string()});
  EXPECT_EQ(bad_status, 1);
  EXPECT_NE(bad.find("byte offset 7"), std::string::npos) << bad;
  EXPECT_FALSE(fs::exists(dir / "bad.png"));

  std::ofstream(dir / "good.pcl", std::ios::binary) << "\033*r1A\033*b1W\x80\033*rB";
  auto [good_status, good] = run({(dir / "good.pcl").string(), (dir / "good.png").string()});
  EXPECT_EQ(good_status, 0) << good;
  EXPECT_GT(fs::file_size(dir / "good.png"), 0u);

  auto [usage_status, usage] = run({});
  EXPECT_EQ(usage_status, 2);
  auto [version_status, version] = run({"--version"});
  EXPECT_EQ(version_status, 0);
  EXPECT_EQ(version, std::string("pcl2png ") + SND_SUITE_VERSION + "\n");
  fs::remove_all(dir);
}

// A page of random dots: its picture does not compress much below 32 KB.
std::string noisy_page() {
  std::string stream = "\033*r1U\033*v90a90b90c0I\033*v0a0b0c1I\033*r640S\033*r1A";
  std::mt19937 random(4);
  for (int row = 0; row < 400; ++row) {
    stream += "\033*b80W";
    for (int k = 0; k < 80; ++k) stream += char(random() & 0xFF);
  }
  return stream + "\033*rB";
}

testsupport::RunResult shell(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-c", script, testsupport::bin_path("pcl2png")};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::run_program("/bin/sh", all);
}

// '-' reads standard input and writes standard output, the same picture as from and to files.
TEST(Program, StandardInputAndOutput) {
  testsupport::ScratchDir dir("pcl2png_stdio");
  const fs::path in = dir / "page.pcl";
  std::ofstream(in, std::ios::binary) << noisy_page();
  const auto to_file = testsupport::run_program(testsupport::bin_path("pcl2png"),
                                                {in.string(), (dir / "page.png").string()});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  const auto piped = shell("exec \"$0\" - - < \"$1\"", {in.string()});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, testsupport::read_file(dir / "page.png"));
}

// A write that fails says why and leaves no picture (and no temporary): a full device, a full
// file system, a file size limit; a file that was there keeps its contents.
TEST(Program, AFailedWriteLeavesNoTruncatedPicture) {
  testsupport::ScratchDir dir("pcl2png_full");
  const fs::path in = dir / "page.pcl";
  std::ofstream(in, std::ios::binary) << noisy_page();
  const std::string kFull = "No space left on device\n";

  const auto to_stdout = shell("exec \"$0\" \"$1\" - > /dev/full", {in.string()});
  EXPECT_EQ(to_stdout.status, 1);
  EXPECT_EQ(to_stdout.err, "pcl2png: standard output: " + kFull);
  const auto to_device =
      testsupport::run_program(testsupport::bin_path("pcl2png"), {in.string(), "/dev/full"});
  EXPECT_EQ(to_device.status, 1);
  EXPECT_EQ(to_device.err, "pcl2png: /dev/full: " + kFull);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  // The file size limit (in blocks of 512 bytes or more) is below the picture's size.
  const fs::path out = dir / "out.png";
  std::ofstream(out) << "old";
  const auto limited =
      shell("ulimit -f 16 && exec \"$0\" \"$1\" \"$2\"", {in.string(), out.string()});
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "pcl2png: " + out.string() + ": File too large\n");
  EXPECT_EQ(testsupport::read_file(out), "old");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.png", "page.pcl"}));

  // A tiny file system of its own where user namespaces allow one to be mounted.
  if (testsupport::run_program("/usr/bin/unshare", {"-rm", "true"}).status != 0) return;
  const fs::path mount = dir / "tiny";
  fs::create_directories(mount);
  const auto tiny = testsupport::run_program(
      "/usr/bin/unshare", {"-rm", "/bin/sh", "-c",
                           "mount -t tmpfs -o size=16k tiny \"$2\" || exit 99\n"
                           "echo old > \"$2/out.png\"\n"
                           "\"$0\" \"$1\" \"$2/out.png\"; echo \"status $?\"\n"
                           "ls -A \"$2\"; cat \"$2/out.png\"",
                           testsupport::bin_path("pcl2png"), in.string(), mount.string()});
  ASSERT_NE(tiny.status, 99) << tiny.err;
  EXPECT_EQ(tiny.err, "pcl2png: " + mount.string() + "/out.png: " + kFull);
  EXPECT_EQ(tiny.out, "status 1\nout.png\nold\n");
}

}  // namespace
