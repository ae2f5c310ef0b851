// Benchmark of snddump --echoes: the CSV of a 24 MB sounding (pulse sets of 60 echoes of four
// pulses and two receivers) written to /dev/null; bytes are bytes of input.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "dump.h"
#include "sounding.h"

namespace {

constexpr uint16_t kPulses = 4, kAdcs = 4;  // W = 17
constexpr uint16_t kEchoesPerSet = 60;
constexpr int kSets = 12000;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Sounding {
  std::unique_ptr<std::FILE, Closer> f{std::tmpfile()};
  long bytes = 0;
  Sounding() {
    snd::Sct s;
    s.length = snd::kSctSize;
    s.mode = "I";
    s.site_code = "GE";
    s.pulses_per_set = kPulses;
    for (int k = 0; k < 2; ++k) {
      s.scenarios[k].start_addr = 0x100;
      s.scenarios[k].end_addr = 0x200;
      s.scenarios[k].n_adcs = kAdcs;
      s.scenarios[k].tx_rate = 50;
    }
    const uint16_t w = snd::words_per_echo(s);
    const auto head = snd::encode_sct(s);
    std::fwrite(head.data(), 1, head.size(), f.get());
    bytes = static_cast<long>(head.size());
    std::vector<uint8_t> echoes(std::size_t{2} * w * kEchoesPerSet);
    uint32_t x = 12345;
    for (int set = 0; set < kSets; ++set) {
      for (auto& b : echoes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
      snd::Pct p;
      p.length = static_cast<uint16_t>(snd::kPctSize + echoes.size());
      p.index = static_cast<uint16_t>(set);
      p.base_freq = 10000 + set % 190000;
      p.tik = set * 7;
      p.mean_noise = 5;
      p.n_echoes = kEchoesPerSet;
      const auto ph = snd::encode_pct(p);
      std::fwrite(ph.data(), 1, ph.size(), f.get());
      std::fwrite(echoes.data(), 1, echoes.size(), f.get());
      bytes += p.length;
    }
    std::fflush(f.get());
  }
};

void BM_EchoCsv(benchmark::State& state) {
  static Sounding sounding;
  std::unique_ptr<std::FILE, Closer> out(std::fopen("/dev/null", "w"));
  std::unique_ptr<std::FILE, Closer> err(std::fopen("/dev/null", "w"));
  for (auto _ : state) {
    std::rewind(sounding.f.get());
    const int problems =
        snddump::write_echoes(sounding.f.get(), out.get(), err.get(), "samples/big.dat");
    if (problems != 0) state.SkipWithError("problems reading the sounding");
  }
  state.SetBytesProcessed(state.iterations() * sounding.bytes);
  state.SetItemsProcessed(state.iterations() * int64_t{kSets} * kEchoesPerSet);
}
BENCHMARK(BM_EchoCsv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
