// Benchmarks of the viewer's sounding loader: opening a file for a new index (header check and
// chain walk), opening it again for a redraw (rewind and seek only), and reading every pulse set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "loader.h"
#include "platform/gfx.h"
#include "sndgio.h"
#include "sounding.h"
#include "sounding_file.h"
#include "viewer.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kSets = 400, kEchoes = 25;  // W = 17: 400 records of 872 bytes

// A sounding of 400 pulse sets written once into a temporary folder; the loader's current file.
struct Sounding {
  nr::ViewerCore viewer;  // the loader's viewer
  fs::path dir = fs::temp_directory_path() / ("nr_bench_" + std::to_string(::getpid()));
  Sounding() {
    fs::create_directories(dir);
    snd::Sct sct;
    sct.length = snd::kSctSize;
    sct.mode = "I";
    sct.pulses_per_set = 4;
    sct.scenarios[1].n_adcs = 4;
    const uint16_t w = snd::words_per_echo(sct);
    const std::vector<int16_t> echoes(std::size_t(kEchoes) * w, 0x0101);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(
        std::fopen((dir / "BENCH.SND").c_str(), "wb"), &std::fclose);
    snd::SoundingWriter writer(out.get());
    writer.sct(sct);
    for (uint16_t i = 0; i < kSets; ++i) {
      snd::Pct pct;
      pct.length = uint16_t(snd::kPctSize + 2 * echoes.size());
      pct.index = i;
      pct.n_echoes = kEchoes;
      writer.pulse_set(pct, echoes);
    }
    out.reset();
    // The loader's messages go to a message window on the screen model.
    gfx::setvideomode(gfx::kDefaultMode);
    snd::winspec w1{1, 1, 4, 80, 3, 7, 0, ""};
    snd::wopen(nr::kMessageWindow, &w1);
    nr::CurrentFile& cf = viewer.current_file;
    cf.data_dir = dir.string() + "/";
    cf.current_name = "BENCH.SND";
    cf.current_index = 1;
  }
  ~Sounding() { fs::remove_all(dir); }
};

Sounding& sounding() {
  static Sounding s;
  return s;
}

void BM_OpenNewIndex(benchmark::State& state) {
  sounding();
  for (auto _ : state) {
    sounding().viewer.current_file.loaded_index = 0;
    benchmark::DoNotOptimize(nr::open_sounding(sounding().viewer));
  }
}
BENCHMARK(BM_OpenNewIndex);

void BM_OpenForRedraw(benchmark::State& state) {
  sounding();
  sounding().viewer.current_file.loaded_index = 0;
  nr::open_sounding(sounding().viewer);
  for (auto _ : state) benchmark::DoNotOptimize(nr::open_sounding(sounding().viewer));
}
BENCHMARK(BM_OpenForRedraw);

void BM_ReadAllPulseSets(benchmark::State& state) {
  sounding();
  sounding().viewer.current_file.loaded_index = 0;
  nr::open_sounding(sounding().viewer);
  for (auto _ : state) {
    nr::open_sounding(sounding().viewer);
    long echoes = 0;
    for (uint16_t i = 0; i < nr::pulse_set_count(sounding().viewer); ++i) {
      const snd::Pct* p = nr::read_pulse_set(sounding().viewer);
      if (p == nullptr || !nr::has_echo_block(sounding().viewer)) break;
      echoes += nr::echo_record(sounding().viewer, 0)[0];
    }
    benchmark::DoNotOptimize(echoes);
  }
  state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_ReadAllPulseSets);

}  // namespace

BENCHMARK_MAIN();
