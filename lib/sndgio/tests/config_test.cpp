// Tests of the configuration readers cfgword, cfgrest, cfgnextline and cfgsignificant.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "sndgio.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File text_file(const std::string& content) {
  File f(std::tmpfile());
  std::fputs(content.c_str(), f.get());
  std::rewind(f.get());
  return f;
}

std::string or_none(const char* s) {
  return s ? std::string("\"") + s + "\"" : "none";
}

TEST(Config, SignificantLinesHaveALetterOrDigitBeforeTheComment) {
  EXPECT_TRUE(snd::cfgsignificant("GWMIN 10"));
  EXPECT_TRUE(snd::cfgsignificant("  -1 ;"));
  EXPECT_FALSE(snd::cfgsignificant(""));
  EXPECT_FALSE(snd::cfgsignificant("   \t\n"));
  EXPECT_FALSE(snd::cfgsignificant("; GWMIN 10"));
  EXPECT_FALSE(snd::cfgsignificant("--- ; x"));
}

TEST(Config, WordFindsTheValueOfTheFirstMatchingLine) {
  const std::string content =
      "; graph limits\n"
      "\n"
      "GWMIN 10 ; lower edge\n"
      "GWMAX\t20\n"
      "GWMIN 99\n"
      "gwlog 1\n"
      "EMPTY\n"
      "SEMI ;x\n";
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"GWMIN", "10"},   {"GWMAX", "20"}, {"GWLOG", nullptr}, {"gwlog", "1"},
      {"NONE", nullptr}, {"EMPTY", ""},   {"SEMI", ";x"},     {"graph", nullptr},
  };
  File f = text_file(content);
  // Every lookup rewinds, so the order of the lookups does not matter.
  for (const Case& c : cases) {
    EXPECT_EQ(or_none(snd::cfgword(c.key, f.get())), or_none(c.expected)) << c.key;
  }
}

TEST(Config, LongLinesAreReadInPiecesWithoutOverflow) {
  const std::string long_word(150, 'A');
  File f = text_file(long_word + " 5\nKEY " + std::string(200, 'v') + "\n");
  EXPECT_EQ(snd::cfgword(long_word.c_str(), f.get()), nullptr);
  const char* v = snd::cfgword("KEY", f.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v), std::string(95, 'v'));  // the rest of the first 99-character piece
}

TEST(Config, RestSearchesOnFromThePresentPosition) {
  File f = text_file(
      "NAME first  value ; comment\n"
      "NAME\tsecond\tvalue\n"
      "NAME   \n"
      "NAME\n");
  EXPECT_EQ(or_none(snd::cfgrest("NAME", f.get())), "\"first  value \"");
  EXPECT_EQ(or_none(snd::cfgrest("NAME", f.get())), "\"second value\"");
  EXPECT_EQ(or_none(snd::cfgrest("NAME", f.get())), "\"\"");
  EXPECT_EQ(or_none(snd::cfgrest("NAME", f.get())), "\"\"");
  EXPECT_EQ(or_none(snd::cfgrest("NAME", f.get())), "none");
}

TEST(Config, NextLineSkipsEmptyAndCommentLinesAndCountsEveryRead) {
  File f = text_file("; header\n\n  alpha\tbeta ; c\n   \nlast");
  int16_t counter = 0;
  EXPECT_EQ(or_none(snd::cfgnextline(f.get(), &counter)), "\"  alpha beta \"");
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(or_none(snd::cfgnextline(f.get(), &counter)), "\"last\"");
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(or_none(snd::cfgnextline(f.get(), &counter)), "none");
  EXPECT_EQ(counter, 6);  // the read that meets the end is counted too
}

}  // namespace
