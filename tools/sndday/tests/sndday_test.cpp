// sndday end to end on model days: its series are sndscale's values, every format is readable,
// the shards of an archive together are the whole run byte for byte, outputs newer than their
// soundings are kept, the watch mode draws a sounding that arrives, and bad input is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "pictures.h"
#include "support/png.h"
#include "support/run.h"
#include "support/scratch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::bin_path;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::ScratchDir;

// Writes model days into dir (one sounding every `cadence` minutes).
void write_days(const fs::path& dir, const std::vector<std::string>& dates, int cadence) {
  for (const std::string& d : dates) {
    const auto r = run_program(bin_path("sndsynth"), {"--day", d, "--cadence", std::to_string(cadence),
                                                      "--tier", "typical", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  fs::remove(dir / "truth.json");
}

// The rows of a CSV without its file column (the path differs only in how it was written).
std::vector<std::string> rows_without_file(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    rows.push_back(line.substr(line.find(',') + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return rows;
}

std::map<std::string, std::string> folder_files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

TEST(Sndday, SeriesAreSndscalesValuesAndEveryFormatReads) {
  ScratchDir dir("sndday_series");
  write_days(dir / "days", {"2024-03-21"}, 60);
  const auto scaled = run_program(bin_path("sndscale"), {(dir / "days").string()});
  ASSERT_EQ(scaled.status, 0) << scaled.err;
  const auto r = run_program(bin_path("sndday"), {"--csv", "--rti", "4.5-5.5", "-o",
                                                  (dir / "out").string(), (dir / "days").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rows_without_file(read_file(dir / "out" / "2024-03-21.csv")), rows_without_file(scaled.out));
  for (const char* kind : {"characteristics", "fti", "rti", "stacked"}) {
    const auto img = testsupport::read_png(dir / "out" / ("2024-03-21-" + std::string(kind) + ".png"));
    EXPECT_EQ(img.width, 1050) << kind;
    EXPECT_EQ(img.height, 750) << kind;
  }
  // The first small ionogram is sndexport's picture of the day's first sounding, reduced.
  std::vector<fs::path> soundings;
  for (const auto& e : fs::directory_iterator(dir / "days")) soundings.push_back(e.path());
  std::sort(soundings.begin(), soundings.end());
  const auto exported = run_program(bin_path("sndexport"), {"-j", "1", "-o", (dir / "png").string(),
                                                            soundings.front().string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto ionogram = testsupport::read_png(dir / "png" / (soundings.front().filename().string() + ".png"));
  ASSERT_EQ(ionogram.width, 640);
  std::vector<uint8_t> rgb;
  for (uint32_t c : ionogram.rgb) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  const std::vector<uint8_t> small = sndday::reduce_ionogram(rgb);
  const auto stacked = testsupport::read_png(dir / "out" / "2024-03-21-stacked.png");
  const sndday::CellDots cell = sndday::stacked_cell(0);
  int differing = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const uint8_t* p = &small[(std::size_t(y) * 160 + std::size_t(x)) * 3];
      differing += stacked.at(cell.x + x, cell.y + y) != ((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
    }
  EXPECT_EQ(differing, 0);

  for (const char* format : {"svg", "pdf"}) {
    const auto f = run_program(bin_path("sndday"), {"--format", format, "-o", (dir / "out").string(),
                                                    (dir / "days").string()});
    ASSERT_EQ(f.status, 0) << f.err;
  }
  const std::string svg = read_file(dir / "out" / "2024-03-21-fti.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  const auto lint = run_program("/usr/bin/xmllint", {"--noout", (dir / "out" / "2024-03-21-fti.svg").string()});
  EXPECT_EQ(lint.status, 0) << lint.err;
  const std::string pdf = read_file(dir / "out" / "2024-03-21-characteristics.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
}

TEST(Sndday, ShardsTogetherAreTheWholeRunAndUpToDateOutputsAreKept) {
  ScratchDir dir("sndday_shards");
  write_days(dir / "days", {"2024-03-21", "2024-03-22", "2024-03-23"}, 120);
  const std::string days = (dir / "days").string();
  ASSERT_EQ(run_program(bin_path("sndday"), {"--csv", "-o", (dir / "whole").string(), days}).status, 0);
  for (const char* shard : {"1/2", "2/2"}) {
    const auto r = run_program(bin_path("sndday"), {"--csv", "--shard", shard, "-o",
                                                    (dir / "shards").string(), days});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const auto whole = folder_files(dir / "whole");
  EXPECT_EQ(whole.size(), 3u * 4u);  // three days: three pictures and a CSV each
  EXPECT_EQ(folder_files(dir / "shards"), whole);

  // Again: everything is newer than its soundings, nothing is drawn; --force draws again.
  const auto again = run_program(bin_path("sndday"), {"--csv", "-o", (dir / "whole").string(), days});
  EXPECT_NE(again.err.find("0 spans drawn, 3 up to date"), std::string::npos) << again.err;
  const auto forced = run_program(bin_path("sndday"), {"--csv", "--force", "-o", (dir / "whole").string(), days});
  EXPECT_NE(forced.err.find("3 spans drawn"), std::string::npos) << forced.err;
}

TEST(Sndday, FromCsvDrawsTheCharacteristicsWithoutSoundings) {
  ScratchDir dir("sndday_csv");
  write_days(dir / "days", {"2024-06-01"}, 120);
  const auto scaled = run_program(bin_path("sndscale"), {"-o", (dir / "day.csv").string(), (dir / "days").string()});
  ASSERT_EQ(scaled.status, 0) << scaled.err;
  const auto r = run_program(bin_path("sndday"), {"--from-csv", "-o", (dir / "out").string(), (dir / "day.csv").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testsupport::read_png(dir / "out" / "2024-06-01-characteristics.png").width, 1050);
  EXPECT_FALSE(fs::exists(dir / "out" / "2024-06-01-fti.png"));
}

TEST(Sndday, BadInputIsListedAndAnEmptySpanWritesNothing) {
  ScratchDir dir("sndday_bad");
  write_days(dir / "days", {"2024-03-21"}, 240);
  std::ofstream(dir / "days" / "junk.SND") << "not a sounding";
  const auto r = run_program(bin_path("sndday"), {"-o", (dir / "out").string(), (dir / "days").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("junk.SND"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "2024-03-21-characteristics.png"));

  const auto empty = run_program(bin_path("sndday"), {"--from", "2020-01-01", "--to", "2020-01-02", "-o",
                                                      (dir / "none").string(), (dir / "days").string()});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("nothing to draw"), std::string::npos) << empty.err;
  EXPECT_TRUE(!fs::exists(dir / "none") || fs::is_empty(dir / "none"));

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{{"--format", "gif", "x"}, "png, svg or pdf"},
                                         {{"--rti", "5", "x"}, "band of MHz"},
                                         {{"--shard", "3/2", "x"}, "I/N"},
                                         {{"--from", "2024-02-30", "--to", "2024-03-01", "x"}, "not a UT date"},
                                         {{"--bogus"}, "unknown option"},
                                         {{}, "no input"}}) {
    const auto b = run_program(bin_path("sndday"), c.args);
    EXPECT_EQ(b.status, 2) << c.message;
    EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
  }
}

TEST(Sndday, WatchDrawsASoundingThatArrives) {
  ScratchDir dir("sndday_watch");
  write_days(dir / "all", {"2024-03-21"}, 180);
  fs::create_directories(dir / "in");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "all")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  fs::copy_file(files[0], dir / "in" / files[0].filename());

  const std::string program = bin_path("sndday");
  const std::string in = (dir / "in").string(), out = (dir / "out").string();
  const char* argv[] = {program.c_str(), "--watch", in.c_str(), "-o", out.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  const fs::path picture = dir / "out" / "today-characteristics.png";
  auto wait_for = [&](auto condition) {
    for (int i = 0; i < 200 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return condition();
  };
  ASSERT_TRUE(wait_for([&] { return fs::exists(picture); }));
  const auto first = fs::last_write_time(picture);
  // A sounding written into the folder (a temporary renamed in, as acquisition software does).
  fs::copy_file(files[1], dir / "in" / ".partial");
  fs::rename(dir / "in" / ".partial", dir / "in" / files[1].filename());
  EXPECT_TRUE(wait_for([&] { return fs::last_write_time(picture) != first; }));
  EXPECT_TRUE(fs::exists(dir / "out" / "last24h-fti.png"));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // No temporaries left behind.
  for (const auto& e : fs::directory_iterator(dir / "out")) EXPECT_NE(e.path().filename().string()[0], '.');
}

}  // namespace
