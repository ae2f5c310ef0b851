// A print never ends the program: a FIFO whose reader leaves, and a signal while the print
// command stalls (it neither reads nor ends) - the program ends promptly and the command's
// process group with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts the demo headless with LPT1 set, its standard output into out.
pid_t start_demo(const std::string& lpt1, const std::string& count, const std::string& out) {
  const std::string program = testsupport::bin_path("printer_demo");
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("LPT1=", 0) == 0 || entry.rfind("SNDVIDEO=", 0) == 0 ||
        entry.rfind("SNDKEYS=", 0) == 0)
      continue;
    env_text.push_back(entry);
  }
  env_text.push_back("LPT1=" + lpt1);
  env_text.push_back("SNDVIDEO=headless");
  env_text.push_back("SNDKEYS=");
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string arg0 = "printer_demo", arg1 = count;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  return r == 0 ? pid : -1;
}

// Whether a process is still alive (a zombie counts as ended).
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

TEST(PrinterSignals, ATermDuringAStalledCommandEndsTheProgramAndTheCommandPromptly) {
  struct Case {
    const char* what;
    const char* count;  // bytes printed: few wait in close, many block the writes
  };
  for (const Case c : {Case{"waiting for the command's end", "100"},
                       Case{"writing into the full pipe", "1000000"}}) {
    testsupport::ScratchDir dir("printer_stall");
    const std::string pid_file = dir / "command.pid";
    // The command says who it is (its shell leads its process group) and then stalls.
    const std::string lpt1 = "|echo $$ > '" + pid_file + "'; exec sleep 60";
    const pid_t demo = start_demo(lpt1, c.count, dir / "out.txt");
    ASSERT_GT(demo, 0);
    // Until the command runs and the demo is stuck in the print.
    for (int i = 0; i < 400 && testsupport::read_file(pid_file).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t command = std::atoi(testsupport::read_file(pid_file).c_str());
    ASSERT_GT(command, 0) << c.what;
    ASSERT_TRUE(alive(command)) << c.what;
    const auto signalled = Clock::now();
    ::kill(demo, SIGTERM);
    EXPECT_EQ(platform_test::wait_for_exit(demo, std::chrono::seconds(5)), 128 + SIGTERM) << c.what;
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(2)) << c.what;
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
      ended = !alive(command);
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << c.what << ": the print command is still running";
    if (!ended) ::kill(-command, SIGKILL);
  }
}

TEST(PrinterSignals, AFifoWhoseReaderLeavesIsAPrinterErrorNotTheEnd) {
  testsupport::ScratchDir dir("printer_fifo");
  const std::string fifo = dir / "lpt1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader that takes a little and leaves.
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buf[256];
    (void)!::read(fd, buf, sizeof buf);
    ::close(fd);
  });
  const pid_t demo = start_demo(fifo, "2000000", dir / "out.txt");
  ASSERT_GT(demo, 0);
  EXPECT_EQ(platform_test::wait_for_exit(demo, std::chrono::seconds(20)), 0);
  reader.join();
  const std::string out = testsupport::read_file(dir / "out.txt");
  EXPECT_EQ(out.rfind("status 0x18 after ", 0), 0u) << out;  // I/O error, selected
  EXPECT_NE(out.find("closed with 0x18"), std::string::npos) << out;
}

TEST(PrinterSignals, AFifoWithoutAReaderIsNotReadyAtOnce) {
  testsupport::ScratchDir dir("printer_fifo");
  const std::string fifo = dir / "lpt1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t demo = start_demo(fifo, "10", dir / "out.txt");
  ASSERT_GT(demo, 0);
  EXPECT_EQ(platform_test::wait_for_exit(demo, std::chrono::seconds(5)), 0);
  EXPECT_EQ(testsupport::read_file(dir / "out.txt").rfind("status 0x1 after 0 bytes", 0), 0u)
      << testsupport::read_file(dir / "out.txt");
}

}  // namespace
