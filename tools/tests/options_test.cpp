// Command-line options of the programs and tools: --help and --version answer on standard
// output and exit 0 without starting a screen; the programs ignore every other argument.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a built program with no display, no terminal and no presenter chosen, so that one
// that started its screen would fail; env is put before the command as NAME=value words.
Outcome run(const std::string& program, const std::string& args, const std::string& env = "") {
  const fs::path dir = fs::temp_directory_path() / ("options_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SNDVIDEO -u SNDKEYS -u SNDSHOT " +
                          env + " " + SND_BIN_DIR + "/" + program + " " + args + " >" +
                          (dir / "out").string() + " 2>" + (dir / "err").string() + " </dev/null";
  const int rc = std::system(cmd.c_str());
  Outcome r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = slurp(dir / "out");
  r.err = slurp(dir / "err");
  fs::remove_all(dir);
  return r;
}

struct OptionCase {
  const char* program;
  const char* args;
  const char* begins;       // what standard output begins with
  const char* mentions[3];  // texts the output holds as well
};

TEST(ProgramOptions, HelpAndVersionWithoutAScreen) {
  const OptionCase cases[] = {
      {"pulsview", "--help", "usage: pulsview", {"F1", "DATADIR", "SNDVIDEO"}},
      {"pulsview", "extra --help", "usage: pulsview", {"Esc", "TEXTMODE", "LPT1"}},
      {"pulsview", "--version", "pulsview " SND_SUITE_VERSION "\n", {"", "", ""}},
      {"pulsview", "extra --version --help", "pulsview " SND_SUITE_VERSION "\n", {"", "", ""}},
      {"tracepen", "--help", "usage: tracepen", {"? lists them", "DATADIR", "FONTS"}},
      {"tracepen", "extra --help", "usage: tracepen", {"mo x", "SNDKEYS", ""}},
      {"tracepen", "--version", "tracepen " SND_SUITE_VERSION, {"V2.02", "", ""}},
      {"sndsynth", "--version", "sndsynth " SND_SUITE_VERSION "\n", {"", "", ""}},
      {"sndsynth", "--help", "usage: sndsynth", {"--version", "", ""}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with(c.begins)) << r.out;
    for (const char* m : c.mentions) EXPECT_NE(r.out.find(m), std::string::npos) << m;
    EXPECT_EQ(r.err, "");
  }
}

TEST(ProgramOptions, OtherArgumentsAreIgnored) {
  // Headless runs that end at the data-directory question with Esc, whatever the arguments.
  const struct {
    const char* program;
    int status;  // each program's own status for that end
  } cases[] = {{"pulsview", 0}, {"tracepen", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const Outcome r = run(c.program, "-v --helpme file.dat", "SNDVIDEO=headless SNDKEYS=Esc");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.find("usage:"), std::string::npos) << r.out;
  }
}

}  // namespace
