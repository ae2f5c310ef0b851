// The echo record buffer on headers whose sample layout disagrees with the record size: samples
// beyond the record read as 0, and the buffer holds only the record, however far the shown
// sample positions reach.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "pulsview.h"

#if defined(__SANITIZE_ADDRESS__)
#define PV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_ASAN 1
#endif
#endif

namespace pvtest {
namespace {

// A record of the given words (range bin first) in a scratch file, positioned at its start.
FILE* record_file(const std::vector<int16_t>& words) {
  FILE* f = std::tmpfile();
  for (int16_t w : words) {
    const unsigned char b[2] = {static_cast<unsigned char>(w & 0xFF),
                                static_cast<unsigned char>((w >> 8) & 0xFF)};
    std::fwrite(b, 1, 2, f);
  }
  std::rewind(f);
  return f;
}

snd::Sct header(uint16_t adcs0, uint16_t adcs1, uint16_t pulses) {
  snd::Sct s;
  s.scenarios[0].n_adcs = adcs0;
  s.scenarios[1].n_adcs = adcs1;
  s.pulses_per_set = pulses;
  return s;
}

TEST(EchoRecord, SamplesBeyondTheRecordReadAsZero) {
  // Eight ADCs shown (stride 8) but records sized for two ADCs: 2 pulses x 2 + 1 = 5 words.
  const snd::Sct s = header(8, 2, 2);
  FILE* f = record_file({300, 11, 12, 13, 14});
  pv::EchoRecord rec(s, snd::words_per_echo(s));
  rec.read(f);
  std::fclose(f);
  EXPECT_EQ(rec.range_bin(), 300);
  EXPECT_EQ(rec.receivers(), 4);
  EXPECT_EQ(rec.x(0, 0), 11);
  EXPECT_EQ(rec.y(0, 0), 12);
  EXPECT_EQ(rec.x(0, 1), 13);
  EXPECT_EQ(rec.y(0, 1), 14);
  EXPECT_EQ(rec.x(0, 3), 0);
  EXPECT_EQ(rec.y(1, 3), 0);
}

// Builds a record and ends the process: 0 when the far sample reads as 0. The record must not
// need a buffer reaching the far sample: the process may use at most 1 GB (an address-space limit,
// or under the address sanitizer its largest allocation, see __asan_default_options below).
[[noreturn]] void build_under_limit(const snd::Sct& s) {
#ifndef PV_ASAN
  const rlimit lim{1u << 30, 1u << 30};
  setrlimit(RLIMIT_AS, &lim);
#endif
  pv::EchoRecord rec(s, snd::words_per_echo(s));
  std::exit(rec.x(s.pulses_per_set - 1, 3) == 0 ? 0 : 1);
}

TEST(EchoRecord, FarSamplePositionsNeedNoLargeBuffer) {
  // 65535 ADCs and 65535 pulses put the last sample shown some 8 GB past the record start.
  EXPECT_EXIT(build_under_limit(header(65535, 4, 65535)), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pvtest

#ifdef PV_ASAN
// Address-space limits do not apply under the address sanitizer: a larger allocation than 1 GB
// ends the process instead.
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=1024";
}
#endif
