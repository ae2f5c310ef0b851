// Benchmarks of the sounding library: the chain count of a 50 MB file, SCT decoding, pulse-set
// decoding and the echo physics per echo, by the single functions and in one pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench_sct.h"
#include "echo_physics.h"
#include "sounding.h"
#include "sounding_file.h"

namespace {

constexpr uint16_t kEchoesPerSet = 25;  // records of 22 + 25 x 34 = 872 bytes
constexpr std::size_t kFileBytes = 50u << 20;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

using bench::four_pulse_sct;

// A well-formed sounding of about 50 MB in an anonymous temporary file, made once.
struct BigFile {
  std::unique_ptr<std::FILE, Closer> f{std::tmpfile()};
  int32_t sets = 0;
  long echoes = 0;
  BigFile() {
    const snd::Sct sct = four_pulse_sct();
    const uint16_t w = snd::words_per_echo(sct);
    snd::SoundingWriter out(f.get());
    out.sct(sct);
    std::vector<uint8_t> echo_bytes(std::size_t{2} * w * kEchoesPerSet);
    uint32_t x = 12345;
    for (auto& b : echo_bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    while (static_cast<std::size_t>(out.size()) + snd::kPctSize + echo_bytes.size() <= kFileBytes) {
      snd::Pct p;
      p.length = static_cast<uint16_t>(snd::kPctSize + echo_bytes.size());
      p.index = static_cast<uint16_t>(sets);
      p.base_freq = 10000 + sets % 190000;
      p.mean_noise = 5;
      p.n_echoes = kEchoesPerSet;
      out.pulse_set(p, {});
      out.bytes(echo_bytes);
      ++sets;
      echoes += kEchoesPerSet;
    }
    std::fflush(f.get());
  }
};

BigFile& big() {
  static BigFile file;
  return file;
}

void BM_CountChain50MB(benchmark::State& state) {
  BigFile& b = big();
  for (auto _ : state) {
    int32_t n = snd::count_chain(b.f.get(), snd::kSctSize);
    if (n != b.sets) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * b.sets);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_CountChain50MB)->Unit(benchmark::kMillisecond);

void BM_CheckedCount50MB(benchmark::State& state) {
  BigFile& b = big();
  for (auto _ : state) {
    snd::ChainCount c = snd::count_chain_checked(b.f.get(), snd::kSctSize, kFileBytes, {});
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations() * b.sets);
}
BENCHMARK(BM_CheckedCount50MB)->Unit(benchmark::kMillisecond);

void BM_DecodeSct(benchmark::State& state) {
  const auto bytes = snd::encode_sct(four_pulse_sct());
  for (auto _ : state) benchmark::DoNotOptimize(snd::decode_sct(bytes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeSct);

// Reading every pulse set of the 50 MB file: PCT decoding and echo words; items are echoes.
void BM_DecodeEchoes50MB(benchmark::State& state) {
  BigFile& b = big();
  const uint16_t w = snd::words_per_echo(four_pulse_sct());
  snd::PulseSet ps;
  for (auto _ : state) {
    std::fseek(b.f.get(), snd::kSctSize, SEEK_SET);
    long n = 0;
    while (snd::read_pulse_set(b.f.get(), w, ps) == snd::ReadStatus::Ok) n += ps.echo_count();
    if (n != b.echoes) state.SkipWithError("wrong echo count");
  }
  state.SetItemsProcessed(state.iterations() * b.echoes);
}
BENCHMARK(BM_DecodeEchoes50MB)->Unit(benchmark::kMillisecond);

// 1024 echo records of random words, with the phase codes of their sounding set up.
struct RandomEchoes {
  snd::PhaseCodes codes;
  uint16_t w;
  std::vector<int16_t> words;
  RandomEchoes() {
    const snd::Sct sct = four_pulse_sct();
    codes = snd::phase_codes(sct);
    w = snd::words_per_echo(sct);
    words.resize(std::size_t{w} * 1024);
    uint32_t x = 99;
    for (auto& v : words) v = static_cast<int16_t>((x = x * 1103515245u + 12345u) >> 16);
  }
  std::span<const int16_t> echo(std::size_t e) const { return {words.data() + (e % 1024) * w, w}; }
};

// Everything the displays and snddump derive from one echo, by the seven single functions.
void BM_PhysicsPerEcho(benchmark::State& state) {
  const RandomEchoes echoes;
  std::size_t e = 0;
  for (auto _ : state) {
    const std::span<const int16_t> echo = echoes.echo(e++);
    benchmark::DoNotOptimize(snd::colour_phase(echoes.codes, echo));
    benchmark::DoNotOptimize(snd::echo_colour(echoes.codes, echo));
    benchmark::DoNotOptimize(snd::east_phase(echoes.codes, echo));
    benchmark::DoNotOptimize(snd::north_phase(echoes.codes, echo));
    benchmark::DoNotOptimize(snd::k_phase(echoes.codes, echo));
    benchmark::DoNotOptimize(snd::echo_position(
        echoes.codes, static_cast<uint16_t>(echo[0]) * snd::kKmPerBin, 5e6, echo));
    benchmark::DoNotOptimize(snd::echo_doppler(echoes.codes, 50, 5e6, echo));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsPerEcho);

// The same quantities from one pass over the echo (what a snddump CSV row needs).
void BM_PhysicsPerEchoOnePass(benchmark::State& state) {
  const RandomEchoes echoes;
  std::size_t e = 0;
  for (auto _ : state) {
    const std::span<const int16_t> echo = echoes.echo(e++);
    benchmark::DoNotOptimize(snd::echo_quantities(
        echoes.codes, 50, static_cast<uint16_t>(echo[0]) * snd::kKmPerBin, 5e6, echo));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsPerEchoOnePass);

}  // namespace

BENCHMARK_MAIN();
