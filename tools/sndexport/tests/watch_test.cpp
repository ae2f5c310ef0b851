// The watch mode through real inotify runs: a newer version of a file supersedes its export
// still running (one export per name at a time), a file written in pieces is drawn once it has
// settled and only a whole sounding becomes latest.png, an overflowed event queue is made good by
// listing the folder again (also during the first export), a folder that goes away is waited
// for, a signal ends the run whatever a worker is doing, and no temporary is ever left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "export_fixture.h"
#include "support/scratch.h"
#include "test_soundings.h"

namespace fs = std::filesystem;
using namespace exporttest;
using testsupport::read_file;
using testsupport::ScratchDir;

namespace {

void write_bytes(const fs::path& path, const std::string& bytes, std::ios::openmode mode = {}) {
  std::ofstream f(path, std::ios::binary | mode);
  f << bytes;
}

std::string as_string(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Moves bytes into the folder under name in one step, as a finished download arrives.
void move_in(const std::string& bytes, const fs::path& dir, const std::string& name) {
  const fs::path staged = dir.parent_path() / ("staged-" + name);
  write_bytes(staged, bytes);
  fs::rename(staged, dir / name);
}

// A watched folder in/ with the pictures in out/ of a scratch folder, and the exporter watching
// it with the given options (fill puts files in before it starts).
struct WatchedFolder {
  explicit WatchedFolder(const std::string& name, const std::vector<std::string>& options,
                         const std::function<void(const fs::path& in)>& fill = {},
                         const std::vector<std::string>& env = {})
      : scratch(name), in(scratch / "in"), out(scratch / "out") {
    fs::create_directories(in);
    if (fill) fill(in);
    std::vector<std::string> args = {"--watch", in.string(), "-o", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    exporter.emplace(args, scratch.path(), env);
  }
  ScratchDir scratch;
  fs::path in, out;
  std::optional<Background> exporter;
};

// The pictures sndexport makes of the file by itself, outside the watch mode.
std::string picture_alone(const fs::path& file, const fs::path& out) {
  const auto r = sndexport({"-o", out.string(), file.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return read_file(out / (file.filename().string() + ".png"));
}

// An export of X.SND is held in the act (by the preloaded hooks) while a newer version comes:
// the newer one waits for it, its result is dropped, and the newer one's is kept. Held again, it
// does not keep a signal from ending the run at once.
TEST(Watch, ANewerVersionSupersedesTheExportOfAnOlderOneAndASignalEndsAHeldWorker) {
  ScratchDir holding("sndexport_hold");
  const fs::path hold = holding / "hold", log = holding / "held.log";
  std::vector<std::string> env = open_hooks_env();
  env.push_back("SNDEXPORT_TEST_HOLD_NAME=X.SND");
  env.push_back("SNDEXPORT_TEST_HOLD_WHILE=" + hold.string());
  env.push_back("SNDEXPORT_TEST_HOLD_LOG=" + log.string());
  WatchedFolder w("sndexport_supersede", {"-j", "2", "--settle", "0.1"}, {}, env);
  const fs::path &in = w.in, &out = w.out;
  Background& b = *w.exporter;
  const auto held = [&] { return count(read_file(log), "held\n"); };

  write_bytes(hold, "");
  move_in(as_string(sndsynth::typical_ionogram(400, 11)), in, "X.SND");
  ASSERT_TRUE(Background::wait_for([&] { return held() == 1; }, 10)) << b.out() << b.err();
  move_in(read_file(samples() / "95123001.SND"), in, "X.SND");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(held(), 1u) << "two exports of one name at once";
  fs::remove(hold);
  EXPECT_TRUE(Background::wait_for([&] { return count(b.out(), "X.SND: drawn") == 1; }, 10))
      << b.out() << b.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(count(b.out(), "X.SND: drawn"), 1u) << b.out();
  const std::string expected = picture_alone(in / "X.SND", w.scratch / "alone");
  EXPECT_TRUE(read_file(out / "X.SND.png") == expected);
  EXPECT_TRUE(read_file(out / "latest.png") == expected);
  EXPECT_EQ(temporaries_in(out), std::vector<std::string>{});

  write_bytes(hold, "");
  move_in(as_string(sndsynth::typical_ionogram(400, 12)), in, "X.SND");
  ASSERT_TRUE(Background::wait_for([&] { return held() == 2; }, 10)) << b.out() << b.err();
  ::kill(b.pid(), SIGTERM);
  EXPECT_EQ(b.wait_exit(3), 0) << b.out() << b.err();
  EXPECT_NE(b.out().find("stopped by a signal"), std::string::npos) << b.out();
  EXPECT_EQ(temporaries_in(out), std::vector<std::string>{});
  EXPECT_TRUE(read_file(out / "latest.png") == expected);
}

TEST(Watch, AFileWrittenInPiecesIsDrawnOnceAndOnlyAWholeSoundingBecomesTheLatest) {
  WatchedFolder w("sndexport_pieces", {"--settle", "0.3"});
  const fs::path &in = w.in, &out = w.out;
  Background& b = *w.exporter;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  constexpr std::size_t kPiece = 8192;
  const std::vector<std::string> names = {"95123000.SND", "95123002.SND", "95123004.SND"};
  for (const std::string& name : names) {
    const std::string bytes = read_file(samples() / name);
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      write_bytes(in / name, bytes.substr(at, kPiece), std::ios::app);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_TRUE(Background::wait_for([&] { return count(b.out(), ": drawn\n") == 3; }, 10))
      << b.out() << b.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(count(b.out(), ": drawn"), 3u) << b.out();
  EXPECT_TRUE(read_file(out / "latest.png") == read_file(out / "95123004.SND.png"));

  // Half a sounding is drawn with what it holds but is not the latest; once whole it is drawn
  // again and is.
  const std::string whole = read_file(samples() / "95123011.SND");
  write_bytes(in / "G.SND", whole.substr(0, whole.size() / 2));
  EXPECT_TRUE(Background::wait_for(
      [&] { return count(b.out(), "G.SND: drawn (its chain is not whole yet") == 1; }, 10))
      << b.out() << b.err();
  EXPECT_TRUE(read_file(out / "latest.png") == read_file(out / "95123004.SND.png"));
  write_bytes(in / "G.SND", whole.substr(whole.size() / 2), std::ios::app);
  EXPECT_TRUE(Background::wait_for([&] { return count(b.out(), "G.SND: drawn\n") == 1; }, 10))
      << b.out() << b.err();
  const std::string expected = picture_alone(in / "G.SND", w.scratch / "alone");
  EXPECT_TRUE(read_file(out / "G.SND.png") == expected);
  EXPECT_TRUE(read_file(out / "latest.png") == expected);
  EXPECT_EQ(temporaries_in(out), std::vector<std::string>{});
}

int max_queued_events() {
  std::ifstream f("/proc/sys/fs/inotify/max_queued_events");
  int n = 0;
  f >> n;
  return n;
}

TEST(Watch, AnOverflowedEventQueueDuringTheFirstExportLosesNoSounding) {
  constexpr int kFirst = 300;
  WatchedFolder w("sndexport_overflow", {"-j", "1", "--settle", "0.2"}, [](const fs::path& in) {
    for (int k = 0; k < kFirst; ++k)
      fs::copy_file(samples() / "95123013.SND", in / ("F" + std::to_string(k) + ".SND"));
  });
  const fs::path &in = w.in, &out = w.out;
  Background& b = *w.exporter;
  // Stopped in its first export (watching since before it listed the folder): the queue fills
  // with more events than it holds, and the soundings moved in after them have none.
  ASSERT_TRUE(Background::wait_for([&] { return fs::exists(out / "F0.SND.png"); }, 10));
  ASSERT_EQ(::kill(b.pid(), SIGSTOP), 0);
  const int events = max_queued_events();
  ASSERT_GT(events, 0);
  for (int k = 0; k <= events / 2; ++k) {
    const std::string flood = (in / (".sndexport-flood" + std::to_string(k % 2))).string();
    const int fd = ::open(flood.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
  }
  const std::vector<std::string> late = {"L1.SND", "L2.SND", "L3.SND"};
  for (const std::string& name : late) move_in(read_file(samples() / "95123010.SND"), in, name);
  ASSERT_EQ(::kill(b.pid(), SIGCONT), 0);

  const std::size_t soundings = kFirst + late.size();
  EXPECT_TRUE(Background::wait_for(
      [&] {
        std::size_t pictures = 0;
        for (const std::string& n : files_in(out)) pictures += n.ends_with(".SND.png");
        return pictures == soundings && count(b.out(), ": drawn\n") == late.size();
      },
      20))
      << b.out() << b.err();
  EXPECT_NE(b.err().find("overflowed: looking at every file there again"), std::string::npos)
      << b.err();
  for (const std::string& name : late) EXPECT_EQ(count(b.out(), name + ": drawn\n"), 1u);
  ::kill(b.pid(), SIGTERM);
  EXPECT_EQ(b.wait_exit(5), 0);
  EXPECT_NE(b.out().find("sndexport: 303 of 303 soundings drawn"), std::string::npos) << b.out();
  EXPECT_EQ(temporaries_in(out), std::vector<std::string>{});
}

TEST(Watch, AFolderThatGoesAwayIsWaitedForAndWatchedAgain) {
  WatchedFolder w("sndexport_gone", {"--settle", "0.1"});
  const fs::path &in = w.in, &out = w.out;
  Background& b = *w.exporter;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fs::remove_all(in);
  const std::string gone =
      "sndexport: the watched folder " + in.string() + "/ is gone; waiting for it to come back\n";
  EXPECT_TRUE(Background::wait_for([&] { return b.err().find(gone) != std::string::npos; }, 5))
      << b.err();
  fs::create_directories(in);
  EXPECT_TRUE(Background::wait_for(
      [&] {
        return b.err().find("the watched folder " + in.string() + "/ is back\n") !=
               std::string::npos;
      },
      5))
      << b.err();
  fs::copy_file(samples() / "95123001.SND", in / "95123001.SND");
  EXPECT_TRUE(Background::wait_for([&] { return count(b.out(), "95123001.SND: drawn\n") == 1; }, 5))
      << b.out() << b.err();
  EXPECT_TRUE(read_file(out / "latest.png") == read_file(out / "95123001.SND.png"));
  ::kill(b.pid(), SIGTERM);
  EXPECT_EQ(b.wait_exit(5), 0);
}

}  // namespace
