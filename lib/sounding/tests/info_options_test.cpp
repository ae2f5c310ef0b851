// The --help and --version answer: which argument wins and exactly what is written.
#include "info_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<const char*> args;  // after the program name
  bool answered;
  std::string written;
};

TEST(InfoOptions, FirstHelpOrVersionIsAnsweredOthersPassedOver) {
  const Case cases[] = {
      {{}, false, ""},
      {{"--help"}, true, "usage: prog\n"},
      {{"--version"}, true, "prog 1.0\n"},
      {{"file.dat", "--version", "--help"}, true, "prog 1.0\n"},
      {{"-x", "--help", "--version"}, true, "usage: prog\n"},
      {{"--helpme", "-help", "--version=2", "help"}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const bool answered = snd::answer_info_option(static_cast<int>(argv.size()), argv.data(),
                                                  "usage: prog\n", "prog 1.0", out);
    std::rewind(out);
    std::string written;
    for (int ch; (ch = std::fgetc(out)) != EOF;) written.push_back(static_cast<char>(ch));
    std::fclose(out);
    EXPECT_EQ(answered, c.answered) << c.args.size() << " arguments";
    EXPECT_EQ(written, c.written) << c.args.size() << " arguments";
  }
}

}  // namespace
