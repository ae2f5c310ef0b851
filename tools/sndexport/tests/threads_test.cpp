// sndexport's worker threads drawing different soundings at once (labelled tsan, so that the
// ThreadSanitizer build runs it): eight threads over every sample in both layouts give the
// pictures and the listing of one thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using namespace exporttest;

namespace {

TEST(Threads, EightAtOnceDrawWhatOneDraws) {
  testsupport::ScratchDir scratch("sndexport_threads");
  for (const bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "--mouse" : "no mouse");
    std::vector<std::string> listings;
    for (const char* workers : {"1", "8"}) {
      const fs::path out = scratch / (std::string("out") + workers);
      std::vector<std::string> args = {"--both", "-j", workers, "-o", out.string(),
                                       samples().string()};
      if (mouse) args.insert(args.begin(), "--mouse");
      const auto r = sndexport(args);
      EXPECT_EQ(r.status, 1) << r.out << r.err;  // three samples are not soundings
      EXPECT_EQ(r.err, "");
      listings.push_back(r.out.substr(0, r.out.find(" pictures in ")));
    }
    EXPECT_EQ(listings[0], listings[1]);
    const auto names = files_in(scratch / "out1");
    EXPECT_EQ(names.size(), 30u);
    EXPECT_EQ(names, files_in(scratch / "out8"));
    for (const std::string& n : names)
      EXPECT_TRUE(testsupport::read_file(scratch / "out1" / n) ==
                  testsupport::read_file(scratch / "out8" / n))
          << n;
    fs::remove_all(scratch / "out1");
    fs::remove_all(scratch / "out8");
  }
}

}  // namespace
