// The shared command line: help and version before anything else, usage errors with status 2,
// one FILE|DIR operand, and where such an operand makes a program start.
#include "info_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int ch; (ch = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(ch));
  std::fclose(f);
  return text;
}

struct Case {
  std::vector<const char*> args;  // after the program name
  bool takes_path;
  bool run;
  int status;
  const char* path;  // the operand kept, or nullptr
  std::string out, err;
};

TEST(CommandLine, HelpVersionUsageErrorsAndTheOperand) {
  const char* usage = "usage: prog [FILE|DIR]\n";
  const std::string bad = "usage: prog [FILE|DIR]\n";
  const Case cases[] = {
      {{}, true, true, 0, nullptr, "", ""},
      {{"--help"}, true, false, 0, nullptr, usage, ""},
      {{"-h"}, false, false, 0, nullptr, usage, ""},
      {{"--version"}, true, false, 0, nullptr, "prog 1.0\n", ""},
      // The first of help and version wins, whatever else the line holds.
      {{"file.dat", "--version", "--help"}, true, false, 0, nullptr, "prog 1.0\n", ""},
      {{"-x", "-h", "--version"}, true, false, 0, nullptr, usage, ""},
      {{"/"}, true, true, 0, "/", "", ""},
      {{"--", "/dev/null"}, true, true, 0, "/dev/null", "", ""},
      // After "--" a name that looks like an option is a path (here one that is not there).
      {{"--", "-h"}, true, false, 2, nullptr, "", "prog: no such file or directory: -h\n"},
      {{"-v"}, true, false, 2, nullptr, "", "prog: unknown option '-v'\n" + bad},
      {{"--helpme"}, true, false, 2, nullptr, "", "prog: unknown option '--helpme'\n" + bad},
      {{"a", "b"}, true, false, 2, nullptr, "", "prog: one FILE or DIR at a time, not 'b'\n" + bad},
      {{"a"}, false, false, 2, nullptr, "", "prog: takes no arguments, not 'a'\n" + bad},
      {{""}, true, false, 2, nullptr, "", "prog: an empty path\n" + bad},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    const snd::ProgramInfo info{"prog", "usage: prog [FILE|DIR]\nMore help.\n", "prog 1.0",
                                c.takes_path};
    const snd::CommandLine line =
        snd::parse_command_line(static_cast<int>(argv.size()), argv.data(), info, out, err);
    const std::string where = c.args.empty() ? "no arguments" : c.args[0];
    EXPECT_EQ(line.run, c.run) << where;
    EXPECT_EQ(line.status, c.status) << where;
    EXPECT_EQ(line.path.has_value(), c.path != nullptr) << where;
    if (line.path && c.path) {
      EXPECT_EQ(*line.path, c.path) << where;
      EXPECT_TRUE(line.place) << where;
    }
    const std::string written = contents(out);
    if (c.out == usage)
      EXPECT_EQ(written, "usage: prog [FILE|DIR]\nMore help.\n") << where;
    else
      EXPECT_EQ(written, c.out) << where;
    EXPECT_EQ(contents(err), c.err) << where;
  }
}

TEST(CommandLine, StartPlaceOfAFileOrADirectory) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("start_place_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "a.SND") << "x";
  std::string error;
  const auto d = snd::start_place((dir / "sub").string(), error);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->directory, (dir / "sub").string() + "/");
  EXPECT_FALSE(d->file);
  const auto d2 = snd::start_place((dir / "sub").string() + "/", error);
  ASSERT_TRUE(d2);
  EXPECT_EQ(d2->directory, (dir / "sub").string() + "/");
  const auto f = snd::start_place((dir / "sub" / "a.SND").string(), error);
  ASSERT_TRUE(f && f->file);
  EXPECT_EQ(f->directory, (dir / "sub").string() + "/");
  EXPECT_EQ(*f->file, "a.SND");
  EXPECT_FALSE(snd::start_place((dir / "none").string(), error));
  EXPECT_EQ(error, "no such file or directory: " + (dir / "none").string());
  EXPECT_FALSE(snd::start_place((dir / "sub" / "a.SND").string() + "/", error));
  const fs::path was = fs::current_path();
  fs::current_path(dir / "sub");
  const auto here = snd::start_place("a.SND", error);
  fs::current_path(was);
  ASSERT_TRUE(here && here->file);
  EXPECT_EQ(here->directory, "./");
  EXPECT_EQ(*here->file, "a.SND");
  fs::remove_all(dir);
}

}  // namespace
