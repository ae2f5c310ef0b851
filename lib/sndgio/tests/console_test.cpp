// Tests of the keyword matcher and the console routines without screen: lcommas, setenvvar
// and freespace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sndgio.h"

namespace {

// The command list of the pulse plotter.
const char* const kCommands[] = {
    "Ex[it]", "Q[uit]",     "Lo[ad]", "Fi[le]",  "St[art]", "En[d]",  "Mi[nimum]", "Ma[ximum]",
    "Rx",     "Rec[eiver]", "PS[et]", "Pu[lse]", "?",       "H[elp]", "Mo[de]",    nullptr};

TEST(MatchKeyword, CommandList) {
  struct Case {
    const char* word;
    int expected;
  };
  const Case cases[] = {
      {"ex", 0},    {"EXIT", 0},     {"exi", 0},     {"exits", -99}, {"e", -99}, {"?", 12},
      {"pu", 11},   {"ps", 10},      {"pset", 10},   {"Rx", 8},      {"r", -99}, {"rec", 9},
      {"st 10", 4}, {"START,10", 4}, {"s", -99},     {"q", 1},       {"h", 13},  {"", -99},
      {"mo", 14},   {"m", -99},      {"exit2", -99}, {"\x80", -99},  {"ex_", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(snd::matchkw(kCommands, c.word), c.expected) << c.word;
  EXPECT_EQ(snd::matchkw(kCommands, nullptr), -99);
}

TEST(MatchKeyword, UnderscoreContinuesAWordInTheExtensionVariant) {
  const char* const skip[] = {"IRG", "PRG", ".IR", "A_B", "XXX", nullptr};
  struct Case {
    const char* word;
    int expected;
  };
  const Case cases[] = {
      {"irg", 0},   {"PRG", 1},   {".IR", 2},   {"a_b", 3},
      {"Y.Z", -99}, {"IR_", -99}, {"I.G", -99}, {"xxx", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snd::matchkw_underscore(skip, c.word), c.expected) << c.word;
  }
  // In the plain matcher "_" ends the word.
  EXPECT_EQ(snd::matchkw(skip, "IR_"), -99);
  const char* const ex[] = {"Ex[it]", nullptr};
  EXPECT_EQ(snd::matchkw(ex, "ex_x"), 0);
  EXPECT_EQ(snd::matchkw_underscore(ex, "ex_x"), -99);
}

TEST(Commas, GroupsOfThreeDigits) {
  struct Case {
    int32_t value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {1001, "1,001"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      {-1, "-1"},
      {-1234, "-1,234"},
      {-1000000, "-1,000,000"},
      {INT32_MIN, "-2,147,483,648"},
  };
  for (const Case& c : cases) EXPECT_STREQ(snd::lcommas(c.value), c.expected) << c.value;
}

TEST(Environment, SetsForTheRestOfTheRunAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(snd::setenvvar("SND_TEST_VAR", "first"), 0);
  EXPECT_STREQ(std::getenv("SND_TEST_VAR"), "first");
  EXPECT_EQ(snd::setenvvar("SND_TEST_VAR", "second"), 0);
  EXPECT_STREQ(std::getenv("SND_TEST_VAR"), "second");
  EXPECT_EQ(snd::setenvvar(nullptr, "x"), -4);
  EXPECT_EQ(snd::setenvvar("SND_TEST_VAR", nullptr), -4);
  // "SND_TEST_VAR=" is 13 characters: 246 more fill the 260-character buffer with its end.
  EXPECT_EQ(snd::setenvvar("SND_TEST_VAR", std::string(246, 'v').c_str()), 0);
  EXPECT_EQ(snd::setenvvar("SND_TEST_VAR", std::string(247, 'w').c_str()), -3);
  EXPECT_EQ(std::string(std::getenv("SND_TEST_VAR")), std::string(246, 'v'));
}

TEST(FreeSpace, DirectoriesAndTheCurrentDirectoryRestored) {
  namespace fs = std::filesystem;
  const fs::path start = fs::current_path();
  const fs::path dir = fs::path(testing::TempDir()) / ("free_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    std::string path;
    bool ok;
  };
  const Case cases[] = {
      {dir.string(), true}, {"  " + dir.string() + "/", true},   {"", true},          {".", true},
      {"/", true},          {(dir / "missing").string(), false}, {"C:\\DATA", false},
  };
  for (const Case& c : cases) {
    const int32_t free = snd::freespace(c.path.c_str());
    if (c.ok)
      EXPECT_GE(free, 0) << c.path;
    else
      EXPECT_EQ(free, -1) << c.path;
    EXPECT_EQ(fs::current_path(), start) << c.path;
  }

  // From a current directory deeper than any path buffer the way back still works.
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  const std::string step(200, 'd');
  constexpr int kDepth = 25;  // more than 4096 characters below dir
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(::mkdir(step.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(step.c_str()), 0);
  }
  struct stat before {
  }, after{};
  ::stat(".", &before);
  EXPECT_GE(snd::freespace("/"), 0);
  ::stat(".", &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  for (int i = 0; i < kDepth; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    ::rmdir(step.c_str());
  }
  fs::current_path(start);
  fs::remove_all(dir);
}

}  // namespace
