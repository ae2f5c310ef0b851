// Archives at scale: N shards of sndexport, sndscale and sndday together give exactly what one
// unsharded run gives, and outputs newer than their soundings are kept unless --force.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using testsupport::bin_path;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::ScratchDir;

std::map<std::string, std::string> folder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

// The rows of a CSV after its header line, as a set (shards may list them in any order).
std::multiset<std::string> rows(const std::string& csv) {
  std::multiset<std::string> out;
  std::size_t at = csv.find('\n');
  while (at != std::string::npos && at + 1 < csv.size()) {
    const std::size_t end = csv.find('\n', at + 1);
    out.insert(csv.substr(at + 1, end - at - 1));
    at = end;
  }
  return out;
}

int64_t mtime_ns(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

class Shards : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto r = run_program(bin_path("sndsynth"), {"--day", "2024-03-21", "--cadence", "120",
                                                      (dir_ / "days").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    fs::remove(dir_ / "days" / "truth.json");
  }
  ScratchDir dir_{"shards"};
  std::string days() const { return (dir_ / "days").string(); }
};

TEST_F(Shards, SndexportShardsAreTheWholeRunAndNewerPicturesAreKept) {
  ASSERT_EQ(run_program(bin_path("sndexport"), {"--both", "-o", (dir_ / "whole").string(), days()}).status, 0);
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    const auto r = run_program(bin_path("sndexport"),
                               {"--both", "--shard", shard, "-o", (dir_ / "shards").string(), days()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const auto whole = folder(dir_ / "whole");
  EXPECT_EQ(whole.size(), 24u);  // 12 soundings, two pictures each
  EXPECT_EQ(folder(dir_ / "shards"), whole);

  const fs::path picture = dir_ / "whole" / "03210000.SND.png";
  const int64_t before = mtime_ns(picture);
  const auto again = run_program(bin_path("sndexport"), {"--both", "-o", (dir_ / "whole").string(), days()});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("12 up to date (kept)"), std::string::npos) << again.out;
  EXPECT_EQ(mtime_ns(picture), before);
  const auto forced = run_program(bin_path("sndexport"),
                                  {"--both", "--force", "-o", (dir_ / "whole").string(), days()});
  EXPECT_NE(forced.out.find("12 of 12 soundings drawn"), std::string::npos) << forced.out;
  EXPECT_NE(mtime_ns(picture), before);
}

TEST_F(Shards, SndscaleShardsAreTheWholeRunAndANewerOutputIsKept) {
  const auto whole = run_program(bin_path("sndscale"), {days()});
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::multiset<std::string> together;
  std::string header;
  for (const char* shard : {"1/4", "2/4", "3/4", "4/4"}) {
    const auto r = run_program(bin_path("sndscale"), {"--shard", shard, days()});
    ASSERT_EQ(r.status, 0) << r.err;
    header = r.out.substr(0, r.out.find('\n'));
    const auto part = rows(r.out);
    EXPECT_EQ(part.size(), 3u) << shard;
    together.insert(part.begin(), part.end());
  }
  EXPECT_EQ(header, whole.out.substr(0, whole.out.find('\n')));
  EXPECT_EQ(together, rows(whole.out));

  const fs::path out = dir_ / "day.csv";
  ASSERT_EQ(run_program(bin_path("sndscale"), {"-o", out.string(), days()}).status, 0);
  const auto kept = run_program(bin_path("sndscale"), {"-o", out.string(), days()});
  EXPECT_EQ(kept.status, 0);
  EXPECT_NE(kept.err.find("kept (--force scales again)"), std::string::npos) << kept.err;
  const auto forced = run_program(bin_path("sndscale"), {"--force", "-o", out.string(), days()});
  EXPECT_EQ(forced.err.find("kept"), std::string::npos) << forced.err;
  EXPECT_EQ(read_file(out), whole.out);

  for (const char* bad : {"0/2", "3/2", "1/", "x/2", "1/0"}) {
    const auto r = run_program(bin_path("sndscale"), {"--shard", bad, days()});
    EXPECT_EQ(r.status, 2) << bad;
  }
}

}  // namespace
