// Benchmarks of the ionogram display, headless: a typical I-mode sounding of 400 pulse sets of
// 60 echoes opened and drawn (frame, labels and every echo), and one sounding of every other
// mode and plot type; and the typical sounding drawn as a Spotgrid map by each colour parameter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "iono.h"
#include "loader.h"
#include "map.h"
#include "platform/gfx.h"
#include "sndgio.h"
#include "soundings.h"
#include "viewer_harness.h"

namespace {

namespace fs = std::filesystem;

// The headless screen with the viewer's windows, fonts and screen record, set up once.
struct Screen {
  fs::path dir = fs::temp_directory_path() / ("nr_draw_bench_" + std::to_string(::getpid()));

  Screen() {
    std::string error;
    nr::testing::start_viewer_screen(error);
    nr::testing::register_viewer_fonts(error);
    nr::testing::open_viewer_windows();
    fs::create_directories(dir);
    nr::map_layout(nr::main_window_rect());
  }
  ~Screen() { fs::remove_all(dir); }

  // Writes a sounding and makes it the current file.
  void make_current(const std::string& name, const std::vector<uint8_t>& bytes) {
    nr::testing::set_current_file(dir, name, bytes);
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

// 400 pulse sets of 60 echoes, four pulses of two receivers each (34-byte records): about
// 825 KB, a linear sweep from 1 to 16 MHz with echoes spread over the range.
std::vector<uint8_t> typical_ionogram(int sets = 400) {
  sndsynth::Sounding s;
  snd::Sct& sct = s.sct;
  sct.length = 666;
  sct.mode = "I";
  sct.site_code = "GE";
  sct.description = "Typical ionogram";
  for (int k = 0; k < 2; ++k) {
    sct.scenarios[k].start_addr = 0x100;
    sct.scenarios[k].end_addr = 0x200;
    sct.scenarios[k].n_adcs = 4;
    sct.scenarios[k].cram_clock = 20000;
  }
  sct.pulses_per_set = 4;
  sct.start_freq = 1000000;
  sct.finish_freq = 16000000;
  sct.min_range = 0;
  sct.max_range = 1000;
  const uint16_t w = snd::words_per_echo(sct);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int16_t>(seed >> 16);
  };
  for (int i = 0; i < sets; ++i) {
    snd::PulseSetRecord r;
    r.pct.base_freq = 10000 + i * 375;
    r.pct.tik = 4 + 4 * i;
    r.pct.mean_noise = 20;
    for (int e = 0; e < 60; ++e) {
      r.words.push_back(static_cast<int16_t>(600 + 90 * e + (next() & 63)));
      for (int j = 1; j < w; ++j) r.words.push_back(next());
    }
    s.sets.push_back(std::move(r));
  }
  snd::finalize(s);
  return snd::to_bytes(s);
}

void draw_current() {
  nr::iono_draw(0, nr::main_window_rect(), nr::kMainWindow);
}

// Opened afresh (header checked, chain walked) and drawn, every iteration.
void BM_OpenAndDrawTypicalIonogram(benchmark::State& state) {
  Screen& s = screen();
  const auto bytes = typical_ionogram();
  s.make_current("TYPICAL.SND", bytes);
  for (auto _ : state) {
    nr::current_file().loaded_index = 0;
    nr::close_sounding();
    draw_current();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["file_KB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_OpenAndDrawTypicalIonogram)->Unit(benchmark::kMillisecond);

// The same file drawn again (the loader rewinds the open file).
void BM_RedrawTypicalIonogram(benchmark::State& state) {
  Screen& s = screen();
  s.make_current("TYPICAL2.SND", typical_ionogram());
  for (auto _ : state) draw_current();
}
BENCHMARK(BM_RedrawTypicalIonogram)->Unit(benchmark::kMillisecond);

// The frame, grid, labels and titles alone (a sounding without pulse sets).
void BM_DrawFrameOnly(benchmark::State& state) {
  Screen& s = screen();
  s.make_current("EMPTY.SND", typical_ionogram(0));
  for (auto _ : state) draw_current();
}
BENCHMARK(BM_DrawFrameOnly)->Unit(benchmark::kMillisecond);

// One sounding of each other mode from the sample-data generator; arg: 0 B, 1 IF, 2 P
// amplitude, 3 P range and phase, 4 K, 5 I with a log sweep.
void BM_DrawOtherModes(benchmark::State& state) {
  Screen& s = screen();
  const sndsynth::Setting st{sndsynth::SiteId::General, 800000000, 7};
  sndsynth::Sounding snd;
  int16_t pmode_type = 1;
  switch (state.range(0)) {
    case 0:
      snd = sndsynth::ramps(st, 2000000, 8000000, 1000000, 6, 60);
      break;
    case 1:
      snd = sndsynth::stepped_range(st, 2000000, 12000000, 100);
      break;
    case 2:
      snd = sndsynth::p_mode(st, 400);
      break;
    case 3:
      snd = sndsynth::p_mode(st, 400);
      pmode_type = 0;
      break;
    case 4:
      snd = sndsynth::k_mode(st, 400);
      break;
    default:
      snd = sndsynth::ionogram(st, sndsynth::Sweep::Log, 1000000, 20000000, 400);
      break;
  }
  snd::finalize(snd);
  s.make_current("MODE" + std::to_string(state.range(0)) + ".SND", snd::to_bytes(snd));
  nr::iono_state().pmode_type = pmode_type;
  for (auto _ : state) draw_current();
  nr::iono_state().pmode_type = 1;
  state.SetLabel(snd.sct.mode + " " + std::to_string(snd.sets.size()) + " sets");
}
BENCHMARK(BM_DrawOtherModes)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The typical sounding drawn again as a map (frame included); arg: the colour parameter, 0
// frequency, 1 range, 2 Doppler.
void BM_RedrawTypicalMap(benchmark::State& state) {
  Screen& s = screen();
  s.make_current("TYPICAL3.SND", typical_ionogram());
  nr::MapSettings& settings = nr::map_settings();
  settings.colour_param = int16_t(state.range(0));
  settings.data_link = 0;
  nr::map_draw(nr::kMainWindow);
  for (auto _ : state) nr::map_draw(nr::kMainWindow);
  nr::map_defaults();
  state.SetItemsProcessed(int64_t(state.iterations()) * 400 * 60);
}
BENCHMARK(BM_RedrawTypicalMap)
    ->ArgName("colour_param")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
