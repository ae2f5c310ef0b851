// The report's field formatting gives exactly the bytes printf gives, and its buffer writes the
// text in order and keeps the first write error.
#include "report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "pulsview.h"

namespace pvtest {
namespace {

// Runs fill on a ReportText over a scratch stream and returns what reached the stream.
template <typename Fill>
std::string written(Fill fill, size_t capacity = 1 << 20) {
  FILE* f = std::tmpfile();
  {
    pv::ReportText t(f, capacity);
    fill(t);
    EXPECT_TRUE(t.finish());
  }
  std::string out(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

std::string printed(const char* format, auto... values) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, values...);
  return buf;
}

TEST(ReportText, IntegersAsPrintfPadsThem) {
  const long values[] = {0,       1,       -1,       9,        -9,           99999,
                         -9999,   100000,  -10000,   32767,    -32768,       65535,
                         INT_MAX, INT_MIN, LONG_MAX, LONG_MIN, 123456789012L};
  for (int width : {0, 5, 6, 12}) {
    for (long v : values) {
      const std::string want = printed("%*li", width, v);
      EXPECT_EQ(written([&](pv::ReportText& t) { t.integer(v, width); }), want)
          << "width " << width << " value " << v;
    }
  }
}

TEST(ReportText, FixedPointAsPrintfRoundsIt) {
  std::vector<double> values = {
      0.0,     -0.0,     0.005,   0.015,        0.025,       0.125,        0.375, -0.005,
      -0.004,  -0.0049,  2.675,   1.005,        179.995,     -179.995,     180.0, -180.0,
      45.0,    -135.0,   0.5e-2,  99999999.995, -999999.995, 1e15,         -1e15, 1e20,
      DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN,     5e-324,      123456789.125};
  // The phase differences the report writes, over random samples.
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  for (int i = 0; i < 20000; ++i) {
    const auto s = [&] { return static_cast<int16_t>(sample(rng)); };
    values.push_back(pv::phase_difference(s(), s(), s(), s()));
  }
  for (int x = -3; x <= 3; ++x)
    for (int y = -3; y <= 3; ++y)
      values.push_back(
          pv::phase_difference(static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 0));
  for (int width : {0, 6, 12}) {
    std::string want;
    for (double v : values) want += printed("%*.2f", width, v) + "\n";
    const std::string got = written([&](pv::ReportText& t) {
      for (double v : values) {
        t.fixed2(v, width);
        t.put('\n');
      }
    });
    if (got == want) continue;
    // The first value that differs.
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const size_t line = static_cast<size_t>(std::count(want.begin(), want.begin() + at, '\n'));
    ADD_FAILURE() << "width " << width << " value " << values[line];
  }
}

TEST(ReportText, TextInOrderAcrossBufferRefills) {
  // A small buffer refills many times; printf text longer than the buffer goes through whole.
  std::string want;
  const std::string longer(300, 'L');
  const auto fill = [&](pv::ReportText& t) {
    for (int i = 0; i < 500; ++i) {
      t.printf("[%d]", i);
      t.put(' ');
      t.integer(i, 7);
      t.put("ab");
      t.fixed2(i / 8.0, 9);
      if (i % 100 == 0) t.printf("%s", longer.c_str());
    }
  };
  for (int i = 0; i < 500; ++i) {
    want += printed("[%d]", i) + " " + printed("%7i", i) + "ab" + printed("%9.2f", i / 8.0);
    if (i % 100 == 0) want += longer;
  }
  EXPECT_EQ(written(fill, 64), want);
  EXPECT_EQ(written(fill), want);
}

TEST(ReportText, AWriteErrorIsKeptAndCounted) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  pv::ReportText t(full, 64);
  for (int i = 0; i < 1000; ++i) t.integer(i, 12);
  EXPECT_FALSE(t.finish());
  EXPECT_EQ(t.error(), ENOSPC);
  EXPECT_EQ(t.bytes(), 12000u);
  std::fclose(full);
}

}  // namespace
}  // namespace pvtest
