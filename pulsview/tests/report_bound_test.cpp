// Damaged pulse counts: a report holds no more text per byte of the file than a sounding of eight
// pulses and four receivers gives, however many pulses the header claims, and an echo record
// shows past the eighth pulse only the pulses whose samples it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "fixture.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace pvtest {
namespace {

struct Layout {
  uint16_t pulses, adcs0, adcs1;
};

snd::Sct header(const Layout& l) {
  snd::Sct s;
  s.pulses_per_set = l.pulses;
  s.scenarios[0].n_adcs = l.adcs0;
  s.scenarios[1].n_adcs = l.adcs1;
  return s;
}

TEST(EchoRecord, PulsesShownPastTheTablesAreThoseTheRecordHolds) {
  const struct {
    Layout layout;
    int shown;
  } cases[] = {
      {{2, 4, 4}, 2},          // ordinary
      {{8, 8, 0}, 8},          // every pulse the tables describe, even beyond the record
      {{300, 4, 4}, 300},      // a record of 1201 words holds all 300
      {{300, 8, 2}, 75},       // 601 words at a stride of 8
      {{65535, 4, 0}, 8},      // one-word records
      {{16384, 4, 4}, 8},      // the record size wraps to one word
      {{30000, 0, 1}, 30000},  // stride 0 counts as 1: 30001 words
  };
  for (const auto& c : cases) {
    const snd::Sct s = header(c.layout);
    pv::EchoRecord rec(s, snd::words_per_echo(s));
    EXPECT_EQ(rec.pulses(), c.shown)
        << c.layout.pulses << " pulses, ADCs " << c.layout.adcs0 << "/" << c.layout.adcs1;
  }
}

// Report bytes per byte of the file when every record is a single word (the range bin) and the
// samples shown all read as 0: eight pulses of four receivers, some 600.
constexpr uint64_t kBytesPerFileByte = 1000;
constexpr uint64_t kHeaderBytes = 8192;

// Runs both reports on a small file of the given layout and ends the process: 0 when both stay
// within the bound, 1 otherwise (with the sizes on standard error).
[[noreturn]] void reports_within_bound(const Layout& l) {
  setenv("SNDVIDEO", "headless", 1);
  setenv("SNDKEYS", "wait(2000000000)", 1);
  platform::init("pulsview_report_bound_test", platform::Preference::TerminalFirst);
  Sounding snd;
  snd.sct.pulses_per_set = l.pulses;
  snd.sct.scenarios[0].n_adcs = l.adcs0;
  snd.sct.scenarios[1].n_adcs = l.adcs1;
  snd.add_set(25000, 40);
  snd.add_set(26000, 40);
  std::vector<uint8_t> bytes = snd.bytes();
  FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
  pv::pass.sct = snd.sct;
  pv::pass.echowords = snd.words();
  pv::pass.npsets = 2;
  pv::pass.filesize = static_cast<int32_t>(bytes.size());
  pv::pass.filename = "damaged.snd";
  FILE* out = std::fopen("/dev/null", "w");
  const uint64_t bound = kHeaderBytes + kBytesPerFileByte * bytes.size();
  bool within = true;
  for (auto write : {pv::write_report_full, pv::write_report_ftr}) {
    const pv::ReportOutcome r = write(out, in, "damaged.snd");
    if (r.bytes > bound || r.end != pv::ReportOutcome::End::Complete) {
      std::fprintf(stderr, "report of %llu bytes from a file of %zu\n",
                   static_cast<unsigned long long>(r.bytes), bytes.size());
      within = false;
    }
  }
  std::_Exit(within ? 0 : 1);
}

TEST(Reports, DamagedPulseCountsKeepTheReportBoundedByTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Layout cases[] = {
      {8, 8, 0},      // the largest ordinary echo text, for the bound itself
      {65535, 4, 0},  // one-word records claiming 65535 pulses
      {16384, 4, 4},  // the record size wraps to one word
      {65535, 8, 0},  // and four receivers shown
  };
  for (const Layout& l : cases)
    EXPECT_EXIT(reports_within_bound(l), testing::ExitedWithCode(0), "")
        << l.pulses << " pulses, ADCs " << l.adcs0 << "/" << l.adcs1;
}

}  // namespace
}  // namespace pvtest
