// Benchmarks of the ionogram display, headless: a typical I-mode sounding of 400 pulse sets of
// 60 echoes opened and drawn (frame, labels and every echo), and one sounding of every other
// mode and plot type; and the typical sounding drawn as a Spotgrid map by each colour parameter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "iono.h"
#include "loader.h"
#include "map.h"
#include "platform/gfx.h"
#include "render.h"
#include "sndgio.h"
#include "soundings.h"
#include "test_soundings.h"
#include "viewer_harness.h"

namespace {

namespace fs = std::filesystem;

// The headless screen with the viewer's windows, fonts and screen record, set up once.
struct Screen {
  nr::ViewerContext ctx;
  fs::path dir = fs::temp_directory_path() / ("nr_draw_bench_" + std::to_string(::getpid()));

  Screen() {
    std::string error;
    if (!nr::testing::start_viewer_displays(ctx, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    fs::create_directories(dir);
  }
  ~Screen() { fs::remove_all(dir); }

  // Writes a sounding and makes it the current file.
  void make_current(const std::string& name, const std::vector<uint8_t>& bytes) {
    nr::testing::set_current_file(ctx, dir, name, bytes);
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

// The typical sounding of 400 pulse sets, or of `sets`.
std::vector<uint8_t> typical_ionogram(int sets = 400) {
  return sndsynth::typical_ionogram(sets, 12345);
}

void draw_current() {
  nr::iono_draw(screen().ctx, screen().ctx.iono, 0, nr::main_window_rect(screen().ctx.screen),
                nr::kMainWindow);
}

// Opened afresh (header checked, chain walked) and drawn, every iteration.
void BM_OpenAndDrawTypicalIonogram(benchmark::State& state) {
  Screen& s = screen();
  const auto bytes = typical_ionogram();
  s.make_current("TYPICAL.SND", bytes);
  for (auto _ : state) {
    screen().ctx.current_file.loaded_index = 0;
    nr::close_sounding(screen().ctx);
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
  screen().ctx.iono.state.pmode_type = pmode_type;
  for (auto _ : state) draw_current();
  screen().ctx.iono.state.pmode_type = 1;
  state.SetLabel(snd.sct.mode + " " + std::to_string(snd.sets.size()) + " sets");
}
BENCHMARK(BM_DrawOtherModes)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The typical sounding drawn again as a map (frame included); arg: the colour parameter, 0
// frequency, 1 range, 2 Doppler.
void BM_RedrawTypicalMap(benchmark::State& state) {
  Screen& s = screen();
  s.make_current("TYPICAL3.SND", typical_ionogram());
  nr::MapSettings& settings = screen().ctx.map.settings;
  settings.colour_param = int16_t(state.range(0));
  settings.data_link = 0;
  nr::map_draw(screen().ctx, screen().ctx.map, nr::kMainWindow);
  for (auto _ : state) nr::map_draw(screen().ctx, screen().ctx.map, nr::kMainWindow);
  nr::map_defaults(screen().ctx.map);
  state.SetItemsProcessed(int64_t(state.iterations()) * 400 * 60);
}
BENCHMARK(BM_RedrawTypicalMap)
    ->ArgName("colour_param")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// A typical sounding drawn by the render module: a screen context and viewer context of its own
// set up (mode, fonts, frame), the file opened and drawn, the picture read back; arg 1 also draws
// the map after the ionogram.
void BM_RenderTypical(benchmark::State& state) {
  Screen& s = screen();
  s.make_current("TYPICAL4.SND", typical_ionogram());
  const std::string dir = s.dir.string() + "/";
  nr::SoundingRenderer renderer;
  for (auto _ : state) {
    const nr::RenderResult r = renderer.render(dir, "TYPICAL4.SND", true, state.range(0) == 1);
    if (!r.drawn()) state.SkipWithError(r.message.c_str());
    benchmark::DoNotOptimize(r.ionogram->pixels.data());
  }
}
BENCHMARK(BM_RenderTypical)->ArgName("with_map")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
