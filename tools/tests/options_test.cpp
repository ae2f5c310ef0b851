// Command-line options of the programs and tools: --help and --version answer on standard
// output and exit 0 without starting a screen; the programs ignore every other argument.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

// The words of a space-separated list.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Runs a built program with no display, no terminal and no presenter chosen, so that one
// that started its screen would fail; env holds NAME=value words set for it.
testsupport::RunResult run(const std::string& program, const std::string& args,
                           const std::string& env = "") {
  testsupport::RunOptions o;
  o.unset_env = testsupport::presenter_env_names();
  testsupport::apply_env(o, words(env));
  return testsupport::run_program(testsupport::bin_path(program), words(args), o);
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
      {"novareel", "--help", "usage: novareel", {"F10", "UTILDIR", "LPT1"}},
      {"novareel", "extra --version", "novareel 3.01\n", {"", "", ""}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const testsupport::RunResult r = run(c.program, c.args);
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
    const char* env;
  } cases[] = {
      {"pulsview", 0, ""}, {"tracepen", 2, ""}, {"novareel", 2, "FONTS=/usr/share/wine/fonts/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const testsupport::RunResult r = run(c.program, "-v --helpme file.dat",
                                         std::string("SNDVIDEO=headless SNDKEYS=Esc ") + c.env);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.find("usage:"), std::string::npos) << r.out;
  }
}

}  // namespace
