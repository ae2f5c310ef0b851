// The URL parsing that stands between a request and the file system, and the dates it reads.
#include <gtest/gtest.h>

#include "url.h"

namespace sndserve {
namespace {

TEST(ArchiveName, KeepsPlainNamesAndRefusesEverythingThatCouldLeaveTheArchive) {
  const struct {
    const char* encoded;
    const char* name;  // nullptr: refused
  } cases[] = {
      {"03210000.SND", "03210000.SND"},
      {"2024-03-21/03210000.SND", "2024-03-21/03210000.SND"},
      {"a%20b.SND", "a b.SND"},
      {"caf%C3%A9/x", "caf\xC3\xA9/x"},
      {"", nullptr},
      {"..", nullptr},
      {"a/../b", nullptr},
      {"%2e%2e/b", nullptr},
      {"a/./b", nullptr},
      {"a%2Fb", nullptr},
      {"a%2fb", nullptr},
      {"..%2F..%2Fetc", nullptr},
      {"/etc/passwd", nullptr},
      {"a//b", nullptr},
      {"a/", nullptr},
      {".hidden", nullptr},
      {"a%00b", nullptr},
      {"a\\b", nullptr},
      {"a%5Cb", nullptr},
      {"a%0Ab", nullptr},
      {"a%", nullptr},
      {"a%4", nullptr},
      {"a%g1", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = archive_name(c.encoded);
    if (c.name) {
      ASSERT_TRUE(got) << c.encoded;
      EXPECT_EQ(*got, c.name);
    } else {
      EXPECT_FALSE(got) << c.encoded << " gave " << got.value_or("");
    }
  }
  EXPECT_TRUE(archive_name(std::string(kMaxNameBytes, 'a')));
  EXPECT_FALSE(archive_name(std::string(kMaxNameBytes + 1, 'a')));
}

TEST(Query, DecodesBoundsAndRefusesRepeats) {
  std::string reason;
  const auto q = parse_query("day=2024-03-21&x=a+b%21&&flag", reason);
  ASSERT_TRUE(q);
  EXPECT_EQ(query_value(*q, "day"), "2024-03-21");
  EXPECT_EQ(query_value(*q, "x"), "a b!");
  EXPECT_EQ(query_value(*q, "flag"), "");
  EXPECT_FALSE(query_value(*q, "none"));
  EXPECT_FALSE(parse_query("a=1&a=2", reason));
  EXPECT_EQ(reason, "query parameter 'a' given twice");
  EXPECT_FALSE(parse_query("a=%zz", reason));
  EXPECT_FALSE(parse_query("a=%00", reason));
  EXPECT_FALSE(parse_query("a=" + std::string(kMaxQueryValueBytes + 1, 'v'), reason));
  std::string many;
  for (std::size_t i = 0; i <= kMaxQueryParams; ++i) many += "k" + std::to_string(i) + "=1&";
  EXPECT_FALSE(parse_query(many, reason));
  EXPECT_EQ(split_target("/a/b?x=1?y").query, "x=1?y");
  EXPECT_EQ(split_target("/a/b").path, "/a/b");
}

TEST(Dates, ReadRealCalendarDaysAndTimesOfDay) {
  std::string reason;
  EXPECT_EQ(parse_date("1970-01-01", reason), 0);
  EXPECT_EQ(parse_date("2024-03-21", reason), 1710979200);
  EXPECT_EQ(parse_date("2024-02-29", reason), 1709164800);
  for (const char* bad : {"2023-02-29", "2024-04-31", "2024-13-01", "1969-12-31", "2024-3-21",
                          "2024-03-21 ", "2024/03/21", "", "+024-03-21"})
    EXPECT_FALSE(parse_date(bad, reason)) << bad;
  EXPECT_EQ(date_text(1710979200 + 86399), "2024-03-21");
  const auto t = parse_time("2024-03-21T06:15Z", reason);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->seconds, 1710979200 + 6 * 3600 + 15 * 60);
  EXPECT_FALSE(t->whole_day);
  EXPECT_EQ(parse_time("2024-03-21T06:15:30Z", reason)->seconds, 1710979200 + 22530);
  EXPECT_TRUE(parse_time("2024-03-21", reason)->whole_day);
  for (const char* bad : {"2024-03-21T24:00Z", "2024-03-21T06:60Z", "2024-03-21T06:15",
                          "2024-03-21 06:15Z", "2024-03-21T06:15:61Z"})
    EXPECT_FALSE(parse_time(bad, reason)) << bad;
}

}  // namespace
}  // namespace sndserve
