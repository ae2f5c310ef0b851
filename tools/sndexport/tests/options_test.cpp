// sndexport's command line: what each option sets, and the arguments it refuses.
#include "options.h"

#include <gtest/gtest.h>

namespace {

using sndexport::parse_options;

TEST(Options, SetTheOutputsWorkersAndSources) {
  std::string error;
  auto o =
      parse_options({"-j4", "-o", "out", "--both", "--mouse", "a", "--files-from=-", "b"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->workers, 4);
  EXPECT_EQ(o->out_dir, "out");
  EXPECT_TRUE(o->ionogram && o->map && o->mouse);
  EXPECT_EQ(o->inputs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(o->files_from, (std::vector<std::string>{"-"}));

  o = parse_options({"--map", "-j", "2", "--watch", "dir"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_FALSE(o->ionogram);
  EXPECT_TRUE(o->map);
  EXPECT_EQ(o->workers, 2);
  EXPECT_EQ(o->watch_dir, "dir");
  EXPECT_EQ(o->settle_seconds, 0.5);

  o = parse_options({"--watch", "dir", "--settle", "0.2"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->settle_seconds, 0.2);

  o = parse_options({"--", "-odd-name"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->inputs, (std::vector<std::string>{"-odd-name"}));
}

TEST(Options, RefuseBadArguments) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"-j", "0", "a"},
      {"-j", "x", "a"},
      {"-j", "4x", "a"},
      {"-j", "100000", "a"},
      {"a", "-j"},
      {"--map", "--both", "a"},
      {"-o", "", "a"},
      {"--frobnicate", "a"},
      {"--watch", "x", "--watch", "y"},
      {"--settle", "1", "a"},
      {"--watch", "x", "--settle", "-1"},
      {"--watch", "x", "--settle", "nan"},
      {"--watch", "x", "--settle", "1s"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parse_options(args, error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
