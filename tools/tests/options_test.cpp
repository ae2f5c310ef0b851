// Command-line options of the programs and tools: -h, --help and --version answer on standard
// output and exit 0 without starting a screen; bad arguments end with status 2.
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
      {"pulsview",
       "--help",
       "usage: pulsview [-h | --help | --version] [FILE | DIR]\n",
       {"F1", "SNDREPORTUTF8", "Exit status: 0"}},
      {"pulsview", "extra -h", "usage: pulsview", {"Esc", "TEXTMODE", "LPT1"}},
      {"pulsview", "--version", "pulsview " SND_SUITE_VERSION " (Pulsview 6.08)\n", {"", "", ""}},
      {"pulsview",
       "extra --version --help",
       "pulsview " SND_SUITE_VERSION " (Pulsview 6.08)\n",
       {"", "", ""}},
      {"tracepen",
       "--help",
       "usage: tracepen [-h | --help | --version] [FILE | DIR]\n",
       {"? lists them", "FONTS", "Exit status: 2"}},
      {"tracepen", "-h", "usage: tracepen", {"mo x", "SNDKEYS", ""}},
      {"tracepen", "--version", "tracepen " SND_SUITE_VERSION " (TRACEPEN V2.02)\n", {"", "", ""}},
      {"novareel",
       "--help",
       "usage: novareel [-h | --help | --version] [DIR | FILE]\n",
       {"F10", "UTILDIR", "Exit status: 2"}},
      {"novareel", "-h", "usage: novareel", {"LPT1", "1 the fatal report", ""}},
      {"novareel",
       "extra --version",
       "novareel " SND_SUITE_VERSION " (NOVAREEL 3.01)\n",
       {"", "", ""}},
      {"sndsynth", "--version", "sndsynth " SND_SUITE_VERSION "\n", {"", "", ""}},
      {"sndsynth",
       "-h",
       "usage: sndsynth [-h | --help | --version] DIR\n",
       {"Exit status: 0", "", ""}},
      {"snddump", "--version", "snddump " SND_SUITE_VERSION "\n", {"", "", ""}},
      {"snddump", "-h", "usage: snddump [-h | --help | --version]", {"Exit status: 0", "", ""}},
      {"sndexport", "--version", "sndexport " SND_SUITE_VERSION "\n", {"", "", ""}},
      {"sndexport", "-h", "usage: sndexport [-h | --help | --version]", {"Exit status: 0", "", ""}},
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

TEST(ProgramOptions, BadArgumentsGiveTheUsageLineAndStatusTwo) {
  const struct {
    const char* program;
    const char* args;
    const char* says;  // the first line on standard error
  } cases[] = {
      {"pulsview", "-v", "pulsview: unknown option '-v'"},
      {"pulsview", "--helpme", "pulsview: unknown option '--helpme'"},
      {"pulsview", "a b", "pulsview: one FILE or DIR at a time, not 'b'"},
      {"pulsview", "/nonexistent/x.SND", "pulsview: no such file or directory: /nonexistent/x.SND"},
      {"tracepen", "-x", "tracepen: unknown option '-x'"},
      {"tracepen", "/nonexistent/", "tracepen: no such file or directory: /nonexistent/"},
      {"novareel", "--fonts", "novareel: unknown option '--fonts'"},
      {"novareel", "/nonexistent", "novareel: no such file or directory: /nonexistent"},
      {"sndsynth", "-q", "sndsynth: unknown option '-q'"},
      {"snddump", "-q", "snddump: unknown option -q (try --help)"},
      {"sndexport", "-q", "sndexport: unknown option '-q'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const testsupport::RunResult r = run(c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(std::string(c.says) + "\n")) << r.err;
    // The programs add their usage line.
    if (std::string(c.program) != "snddump" && std::string(c.args).find('/') == std::string::npos) {
      EXPECT_NE(r.err.find("usage: " + std::string(c.program)), std::string::npos) << r.err;
    }
  }
}

}  // namespace
