// sndserve drawing on many request threads at once (also run under ThreadSanitizer): each thread
// draws with contexts of its own, so different soundings at the same time give the pictures of
// separate sndexport runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "server_process.h"
#include "support/run.h"

namespace sndserve_test {
namespace {

namespace fs = std::filesystem;

TEST_F(SndserveTest, PicturesDrawnOnManyThreadsAtOnceAreEachSndexports) {
  ServerProcess server({"--threads", "8", "--cache-mb", "0", archive.root.string()});
  ASSERT_TRUE(server.started());
  std::vector<std::string> names;
  for (int hour = 0; hour < 16; ++hour)
    names.push_back(std::string(kDay) + "/0321" + (hour < 10 ? "0" : "") + std::to_string(hour) +
                    (hour % 2 ? "30" : "00") + ".SND");
  const fs::path out = archive.scratch / "export";
  std::vector<std::string> args{"--both", "-j", "1", "-o", out.string()};
  args.insert(args.end(), names.begin(), names.end());
  testsupport::RunOptions in_archive;
  in_archive.cwd = archive.root;
  ASSERT_EQ(testsupport::run_program(testsupport::bin_path("sndexport"), args, in_archive).status, 0);
  std::vector<std::string> served(names.size() * 2);
  std::vector<std::thread> clients;
  for (std::size_t c = 0; c < 8; ++c)
    clients.emplace_back([&, c] {
      for (std::size_t i = c; i < served.size(); i += 8)
        served[i] = get(server.port(), "/png/" + names[i / 2] + (i % 2 ? "?kind=map" : "")).body;
    });
  for (auto& t : clients) t.join();
  for (std::size_t i = 0; i < served.size(); ++i) {
    const std::string leaf = fs::path(names[i / 2]).filename().string();
    EXPECT_TRUE(served[i] == testsupport::read_file(out / (leaf + (i % 2 ? "-map.png" : ".png"))))
        << names[i / 2] << (i % 2 ? " map" : " ionogram");
  }
  // A day page gathers its soundings on threads too.
  EXPECT_EQ(get(server.port(), std::string("/day/") + kDay).status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace sndserve_test
