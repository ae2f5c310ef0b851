// The sample soundings of sndsynth: each damaged one meets its warning, the gains-ratio one shows
// its ratios, and every one goes through all screens and both reports.
#include <gtest/gtest.h>

#include <filesystem>

#include "session.h"
#include "support/run.h"

namespace pvtest {
namespace {

namespace fs = std::filesystem;

const std::string kOpen = "Enter Enter ";

// The samples written into a scratch directory, removed afterwards.
class Samples {
 public:
  Samples() {
    EXPECT_EQ(testsupport::run_program(testsupport::bin_path("sndsynth"), {s_.dir()}).status, 0);
  }
  std::string path(const std::string& name) const { return s_.path(name); }
  const std::string& dir() const { return s_.dir(); }

 private:
  Session s_;  // only its scratch directory
};

struct Sample {
  std::string file;
  std::vector<std::string> shown;  // texts on the screen after opening it
};

TEST(Samples, WarningsAndRatios) {
  const std::vector<Sample> cases = {
      {"95123013.SND",
       {"Gains Ratio1 Result: 1.050000", "Gains Ratio2 Result: 0.970000",
        "Gains Ratio3 Result: 1.100000", "Gains Ratio4 Result: 0.920000"}},
      {"95123014.SND", {"The SCT read from the file is an unexpected size", "Read 665"}},
      {"95123015.SND", {"WARNING - File contains unexpected number of PCT headers."}},
      {"95123020.SND", {"WARNING - File Size Error", " Size error of 40 bytes"}},
      {"95123022.SND", {"WARNING - File Size Error"}},
      {"95123023.SND", {"Pulses sets with echoes : 0 "}},
  };
  const Samples samples;
  for (const Sample& c : cases) {
    Session s;
    fs::copy_file(samples.path(c.file), s.data_path(c.file));
    EXPECT_EQ(s.run(kOpen + s.dump("w")), 3) << c.file;
    for (const std::string& t : c.shown)
      EXPECT_TRUE(s.screen("w").contains(t)) << c.file << ": " << t;
  }
}

TEST(Samples, EverySampleThroughAllScreensAndReports) {
  const Samples samples;
  for (const auto& entry : fs::directory_iterator(samples.dir())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename();
    Session s;
    fs::copy_file(entry.path(), s.data_path(name));
    const std::string keys = kOpen +
                             "x x x x x x F1 Enter Enter Enter Esc F2 \"full.txt\" Enter F3 " +
                             "\"ftr.txt\" Enter";
    // Warnings take some of the keys; the run ends with the script or at a warning's Esc.
    const int status = s.run(keys);
    EXPECT_TRUE(status == 3 || status == 0) << name << ": " << status << " " << s.errors();
  }
}

}  // namespace
}  // namespace pvtest
