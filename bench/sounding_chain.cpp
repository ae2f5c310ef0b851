// Benchmarks of the sounding library: the sounding reader's open (header and chain walk) and
// checked count of a 50 MB file, SCT decoding, reading every pulse set of that file and of a
// typical viewer-sized one from a file and from memory, and the echo physics per echo, by the
// single functions and in one pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_sct.h"
#include "echo_physics.h"
#include "sounding.h"
#include "sounding_file.h"
#include "sounding_reader.h"

namespace {

constexpr uint16_t kEchoesPerSet = 25;  // records of 22 + 25 x 34 = 872 bytes
constexpr std::size_t kFileBytes = 50u << 20;

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

using bench::four_pulse_sct;

// A well-formed sounding of echo records of random words in an anonymous temporary file, made
// once, reached by its /proc path.
struct BigFile {
  std::unique_ptr<std::FILE, Closer> f{std::tmpfile()};
  int32_t sets = 0;
  long echoes = 0;
  std::string path = "/proc/self/fd/" + std::to_string(fileno(f.get()));
  explicit BigFile(std::size_t file_bytes) {
    const snd::Sct sct = four_pulse_sct();
    const uint16_t w = snd::words_per_echo(sct);
    snd::SoundingWriter out(f.get());
    out.sct(sct);
    std::vector<uint8_t> echo_bytes(std::size_t{2} * w * kEchoesPerSet);
    uint32_t x = 12345;
    for (auto& b : echo_bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    while (static_cast<std::size_t>(out.size()) + snd::kPctSize + echo_bytes.size() <= file_bytes) {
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
  static BigFile file(kFileBytes);
  return file;
}

// A typical sounding as the viewer draws it: 400 pulse sets of 25 echoes, 350 KB.
BigFile& typical() {
  static BigFile file(snd::kSctSize + 400 * (snd::kPctSize + 2 * 17 * kEchoesPerSet));
  return file;
}

// Opening: the SCT and the chain walk (one length word per pulse set).
void BM_OpenAndCount50MB(benchmark::State& state) {
  BigFile& b = big();
  snd::SoundingReader reader;
  for (auto _ : state) {
    if (reader.open(b.path) != snd::OpenStatus::Ok || reader.chain_records() != b.sets)
      state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * b.sets);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_OpenAndCount50MB)->Unit(benchmark::kMillisecond);

void BM_CheckedCount50MB(benchmark::State& state) {
  BigFile& b = big();
  snd::SoundingReader reader;
  if (reader.open(b.path) != snd::OpenStatus::Ok) state.SkipWithError("cannot open");
  for (auto _ : state) {
    snd::ChainCount c = reader.count_chain_checked(snd::kSctSize);
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations() * b.sets);
}
BENCHMARK(BM_CheckedCount50MB)->Unit(benchmark::kMillisecond);

void BM_OpenTypical(benchmark::State& state) {
  BigFile& b = typical();
  snd::SoundingReader reader;
  for (auto _ : state)
    if (reader.open(b.path) != snd::OpenStatus::Ok) state.SkipWithError("cannot open");
  state.SetItemsProcessed(state.iterations() * b.sets);
}
BENCHMARK(BM_OpenTypical);

// Every pulse set of an open reader, from the first; items are echoes.
void read_all(benchmark::State& state, snd::SoundingReader& reader, const BigFile& b) {
  for (auto _ : state) {
    reader.rewind();
    long n = 0;
    for (auto v = reader.next(); v.ok(); v = reader.next()) n += v.echo_count + v.echoes[0];
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * b.echoes);
}

void BM_ReadTypicalFromFile(benchmark::State& state) {
  snd::SoundingReader reader;
  if (reader.open(typical().path) != snd::OpenStatus::Ok) state.SkipWithError("cannot open");
  read_all(state, reader, typical());
}
BENCHMARK(BM_ReadTypicalFromFile);

void BM_DecodeSct(benchmark::State& state) {
  const auto bytes = snd::encode_sct(four_pulse_sct());
  for (auto _ : state) benchmark::DoNotOptimize(snd::decode_sct(bytes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeSct);

// Reading every pulse set of the 50 MB file: PCT decoding and echo spans; items are echoes.
void BM_ReadEchoes50MBFromFile(benchmark::State& state) {
  snd::SoundingReader reader;
  if (reader.open(big().path) != snd::OpenStatus::Ok) state.SkipWithError("cannot open");
  read_all(state, reader, big());
}
BENCHMARK(BM_ReadEchoes50MBFromFile)->Unit(benchmark::kMillisecond);

// The same from the file's bytes in memory (an mmap, standard input read whole): in place.
void BM_ReadEchoes50MBFromMemory(benchmark::State& state) {
  std::vector<uint8_t> bytes(kFileBytes);
  std::rewind(big().f.get());
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), big().f.get()));
  snd::SoundingReader reader;
  if (reader.open(std::span<const uint8_t>(bytes)) != snd::OpenStatus::Ok)
    state.SkipWithError("cannot open");
  read_all(state, reader, big());
}
BENCHMARK(BM_ReadEchoes50MBFromMemory)->Unit(benchmark::kMillisecond);

// 1024 echo records of random words, with the phase codes of their sounding.
struct RandomEchoes {
  uint16_t w;
  snd::PhaseCodes codes;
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
    const snd::PhaseCodes codes = echoes.codes;
    benchmark::DoNotOptimize(snd::colour_phase(codes, echo));
    benchmark::DoNotOptimize(snd::echo_colour(codes, echo));
    benchmark::DoNotOptimize(snd::east_phase(codes, echo));
    benchmark::DoNotOptimize(snd::north_phase(codes, echo));
    benchmark::DoNotOptimize(snd::k_phase(codes, echo));
    benchmark::DoNotOptimize(
        snd::echo_position(codes, static_cast<uint16_t>(echo[0]) * snd::kKmPerBin, 5e6, echo));
    benchmark::DoNotOptimize(snd::echo_doppler(codes, 50, 5e6, echo));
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
