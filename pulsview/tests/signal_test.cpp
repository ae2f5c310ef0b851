// A SIGTERM during a report ends the program at the report's next poll point instead of after
// the whole report: the sounding is read through a stream that raises the signal half-way.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixture.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace pvtest {
namespace {

// A read-only stream over bytes that raises SIGTERM once the reads pass half of them.
struct SignallingBytes {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  bool raised = false;
};

ssize_t read_bytes(void* cookie, char* buf, size_t n) {
  auto* s = static_cast<SignallingBytes*>(cookie);
  const size_t take = std::min(n, s->bytes.size() - std::min(s->pos, s->bytes.size()));
  std::memcpy(buf, s->bytes.data() + s->pos, take);
  s->pos += take;
  if (!s->raised && s->pos > s->bytes.size() / 2) {
    s->raised = true;
    std::raise(SIGTERM);
  }
  return static_cast<ssize_t>(take);
}

int seek_bytes(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<SignallingBytes*>(cookie);
  const off64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off64_t>(s->pos)
                                            : static_cast<off64_t>(s->bytes.size());
  if (base + *offset < 0) return -1;
  s->pos = static_cast<size_t>(base + *offset);
  *offset = static_cast<off64_t>(s->pos);
  return 0;
}

// Sets up the pass for a large sounding, runs the report on it and ends the process with 0 when
// the report ran to its end.
void report_until_signal(pv::ReportOutcome (*write)(FILE*, FILE*, const std::string&)) {
  setenv("SNDVIDEO", "headless", 1);
  setenv("SNDKEYS", "wait(2000000000)", 1);
  platform::init("pulsview_signal_test", platform::Preference::TerminalFirst);
  Sounding snd;
  for (int k = 0; k < 200; ++k) snd.add_set(25000 + k, 100);
  static SignallingBytes data;
  data.bytes = snd.bytes();
  cookie_io_functions_t io{read_bytes, nullptr, seek_bytes, nullptr};
  FILE* in = fopencookie(&data, "r", io);
  pv::pass.sct = snd.sct;
  pv::pass.echowords = snd.words();
  pv::pass.npsets = 200;
  pv::pass.filename = "big.snd";
  FILE* out = std::fopen("/dev/null", "w");
  write(out, in, "big.snd");
  std::_Exit(0);
}

TEST(Signals, TermDuringAReportEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(report_until_signal(pv::write_report_ftr), testing::ExitedWithCode(128 + SIGTERM),
              "");
  EXPECT_EXIT(report_until_signal(pv::write_report_full), testing::ExitedWithCode(128 + SIGTERM),
              "");
}

}  // namespace
}  // namespace pvtest
