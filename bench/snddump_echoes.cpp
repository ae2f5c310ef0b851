// Benchmark of snddump --echoes: the CSV of a 24 MB sounding (pulse sets of 60 echoes of four
// pulses and two receivers, random samples) written to /dev/null, bytes being bytes of input.
// The physics of one echo is measured in sounding_chain.cpp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_sct.h"
#include "dump.h"
#include "sounding.h"
#include "sounding_file.h"
#include "sounding_reader.h"

namespace {

constexpr uint16_t kEchoesPerSet = 60;
constexpr int kSets = 12000;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Sounding {
  std::unique_ptr<std::FILE, Closer> f{std::tmpfile()};
  long bytes = 0;
  Sounding() {
    const snd::Sct s = bench::four_pulse_sct();
    const uint16_t w = snd::words_per_echo(s);
    snd::SoundingWriter out(f.get());
    out.sct(s);
    std::vector<uint8_t> echoes(std::size_t{2} * w * kEchoesPerSet);
    uint32_t x = 12345;
    for (int set = 0; set < kSets; ++set) {
      for (auto& b : echoes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
      // Range bins of echoes between 90 and 690 km, in increasing order as the sounder
      // writes them; the samples stay random.
      for (int e = 0; e < kEchoesPerSet; ++e) {
        const auto bin =
            static_cast<uint16_t>(600 + e * 66 + ((x = x * 1103515245u + 12345u) >> 28));
        echoes[std::size_t{2} * w * e] = static_cast<uint8_t>(bin & 0xFF);
        echoes[std::size_t{2} * w * e + 1] = static_cast<uint8_t>(bin >> 8);
      }
      snd::Pct p;
      p.length = static_cast<uint16_t>(snd::kPctSize + echoes.size());
      p.index = static_cast<uint16_t>(set);
      p.base_freq = 10000 + set % 190000;
      p.tik = set * 7;
      p.mean_noise = 5;
      p.n_echoes = kEchoesPerSet;
      out.pulse_set(p, {});
      out.bytes(echoes);
    }
    bytes = out.size();
    std::fflush(f.get());
  }
};

void BM_EchoCsv(benchmark::State& state) {
  static Sounding sounding;
  std::unique_ptr<std::FILE, Closer> out(std::fopen("/dev/null", "w"));
  std::unique_ptr<std::FILE, Closer> err(std::fopen("/dev/null", "w"));
  snd::SoundingReader reader;
  const std::string path = "/proc/self/fd/" + std::to_string(fileno(sounding.f.get()));
  if (reader.open(path) != snd::OpenStatus::Ok) state.SkipWithError("cannot open the sounding");
  for (auto _ : state) {
    const int problems = snddump::write_echoes(reader, out.get(), err.get(), "samples/big.dat");
    if (problems != 0) state.SkipWithError("problems reading the sounding");
  }
  state.SetBytesProcessed(state.iterations() * sounding.bytes);
  state.SetItemsProcessed(state.iterations() * int64_t{kSets} * kEchoesPerSet);
}
BENCHMARK(BM_EchoCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
