// Speed of pulsview's two reports on a large sounding (400 pulse sets of 60 echoes, four pulses,
// two receivers): bytes of report written per second (goal: 250 MB/s or more on one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "pulsview.h"
#include "sounding_file.h"

namespace {

constexpr int kSets = 400;
constexpr int kEchoes = 60;

struct LargeSounding {
  std::string path = "/tmp/pulsview_bench.snd";
  pv::File file;

  LargeSounding() {
    snd::Sct s;
    s.length = 666;
    s.mode = "I";
    s.site_code = "BN";
    s.description = "Benchmark sounding";
    s.pulses_per_set = 4;
    s.n_receivers = 2;
    s.delta_freq = {0, 250, 500, 750, 0, 0, 0, 0};
    for (int k = 0; k < 2; ++k) {
      s.scenarios[k].n_adcs = 4;
      s.scenarios[k].start_addr = 0x100;
      s.scenarios[k].end_addr = 0x900;
    }
    s.antennas[0].mux = 1;
    s.antennas[1].mux = 2;
    const uint16_t w = snd::words_per_echo(s);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
      std::perror(path.c_str());
      std::exit(1);
    }
    snd::SoundingWriter writer(out);
    writer.sct(s);
    std::vector<int16_t> words(std::size_t{w} * kEchoes);
    for (int k = 0; k < kSets; ++k) {
      snd::Pct p;
      p.index = static_cast<uint16_t>(k);
      p.n_echoes = kEchoes;
      p.length = static_cast<uint16_t>(snd::kPctSize + kEchoes * 2 * w);
      p.base_freq = 10000 + 50 * k;
      p.tik = 1000 * k;
      for (int e = 0; e < kEchoes; ++e)
        for (int i = 0; i < w; ++i)
          words[std::size_t{w} * e + i] =
              static_cast<int16_t>(i == 0 ? 50 + e : (i * 37 + e * 11 + k) % 2001 - 1000);
      writer.pulse_set(p, words);
    }
    const long size = writer.size();
    std::fclose(out);

    pv::pass.sct = s;
    pv::pass.datadir = "/tmp/";
    pv::pass.filename = "pulsview_bench.snd";
    pv::pass.filesize = static_cast<int32_t>(size);
    pv::pass.echowords = w;
    pv::pass.npsets = kSets;
    file.reset(std::fopen(path.c_str(), "rb"));
  }
  ~LargeSounding() { std::remove(path.c_str()); }
};

LargeSounding& sounding() {
  static LargeSounding s;
  return s;
}

void run_report(benchmark::State& state,
                pv::ReportOutcome (*write)(FILE*, FILE*, const std::string&)) {
  LargeSounding& s = sounding();
  FILE* out = std::tmpfile();
  int64_t bytes = 0;
  for (auto _ : state) {
    std::rewind(out);
    write(out, s.file.get(), pv::pass.filename);
    std::fflush(out);
    bytes += std::ftell(out);
  }
  std::fclose(out);
  state.SetBytesProcessed(bytes);
}

void BM_FullReport(benchmark::State& state) {
  run_report(state, pv::write_report_full);
}
void BM_FtrReport(benchmark::State& state) {
  run_report(state, pv::write_report_ftr);
}

// The full report's key check after each echo (a poll point of the platform), to set against
// the time of one echo's text (full report time / 24,000 echoes).
void BM_KeyCheck(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(dos::kbhit());
}

// The same key check in a window or a terminal, on a real clock: a presenter that only keeps
// time, between pieces of work of about an echo's text (arg: 1 with the key check, 0 without).
class RealClock : public platform::Presenter {
 public:
  void present(const platform::Screen&) override {}
  void wait_events(const platform::Wait&, std::vector<platform::InputEvent>&) override {}
  uint32_t now_ms() override {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void BM_WorkAndKeyCheckOnARealClock(benchmark::State& state) {
  platform::runtime::install(std::make_unique<RealClock>());
  const bool check = state.range(0) != 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 900; ++i) benchmark::DoNotOptimize(sum += uint64_t(i) * 2654435761u);
    if (check) benchmark::DoNotOptimize(dos::kbhit());
  }
  std::string error;
  platform::install_headless("wait(2000000000)", false, error);
}

BENCHMARK(BM_FullReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FtrReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyCheck);
BENCHMARK(BM_WorkAndKeyCheckOnARealClock)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  // The headless screen takes the progress line; its script never runs out during the run.
  setenv("SNDVIDEO", "headless", 1);
  setenv("SNDKEYS", "wait(2000000000) wait(2000000000) wait(2000000000) wait(2000000000)", 1);
  platform::init("pulsview_bench", platform::Preference::TerminalFirst);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
