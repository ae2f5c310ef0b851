// Benchmark of the Spotgrid map: a typical sounding (400 pulse sets of 60 echoes) drawn as a
// map, frame included, coloured by each parameter in turn, on the headless screen model.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "font_paths.h"
#include "gfx.h"
#include "headless.h"
#include "map.h"
#include "sndgio.h"
#include "sounding.h"

namespace {

namespace fs = std::filesystem;

void put_word(std::vector<uint8_t>& out, int v) {
  const auto w = static_cast<uint16_t>(v);
  out.push_back(static_cast<uint8_t>(w & 0xFF));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

// An I-mode log sweep from 1 to 20 MHz at a general site: 400 pulse sets of 60 echoes of 17
// words, with phases spread over the map.
std::string write_sounding(const fs::path& dir) {
  snd::Sct sct;
  sct.length = snd::kSctSize;
  sct.mode = "I";
  sct.site_code = "WK";
  sct.pulses_per_set = 2;
  sct.scenarios[1].n_adcs = 8;
  sct.scenarios[1].tx_rate = 50;
  sct.start_freq = 1000000;
  sct.finish_freq = 20000000;
  sct.sweep_type = 1;
  sct.min_range = 0;
  sct.max_range = 1500;
  const auto head = snd::encode_sct(sct);
  std::vector<uint8_t> bytes(head.begin(), head.end());
  for (int s = 0; s < 400; ++s) {
    snd::Pct pct;
    pct.index = static_cast<uint16_t>(s);
    pct.base_freq = static_cast<int32_t>(10000 * std::pow(20.0, s / 400.0));
    pct.tik = 4 * s;
    pct.mean_noise = 12;
    pct.n_echoes = 60;
    pct.length = static_cast<uint16_t>(snd::kPctSize + 60 * 17 * 2);
    const auto p = snd::encode_pct(pct);
    bytes.insert(bytes.end(), p.begin(), p.end());
    for (int e = 0; e < 60; ++e) {
      put_word(bytes, 600 + 25 * e);
      for (int j = 0; j < 8; ++j) {
        const double a = 0.37 * e + 1.1 * j + 0.013 * s;
        put_word(bytes, static_cast<int>(std::lround(3000 * std::cos(a))));
        put_word(bytes, static_cast<int>(std::lround(3000 * std::sin(a))));
      }
    }
  }
  put_word(bytes, 0);
  std::ofstream(dir / "bench.snd", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return "bench.snd";
}

// The screen, windows and fonts as the viewer's start-up leaves them, and the file chosen.
bool start(const fs::path& dir, const std::string& name) {
  std::string error;
  if (!platform::install_headless("", false, error)) return false;
  if (gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows) == 0) return false;
  const gfx::VideoConfig v = gfx::getvideoconfig();
  nr::ScreenInfo& screen = nr::screen_info();
  screen.cell_width = static_cast<int16_t>(v.numxpixels / v.numtextcols);
  screen.cell_height = static_cast<int16_t>(v.numypixels / v.numtextrows);
  screen.windows[nr::kMessageWindow] = {1, 1, 4, 80, 3, 7, 0, "NOVAREEL 3.01 "};
  screen.windows[nr::kMainWindow] = {5, 1, v.numtextrows, 74, 0, 7, 0, ""};
  snd::wopen(nr::kMessageWindow, &screen.windows[nr::kMessageWindow]);
  snd::wopen(nr::kMainWindow, &screen.windows[nr::kMainWindow]);
  if (gfx::registerfonts((fonts::default_font_directory() + "*.FON").c_str()) <= 0) return false;
  nr::map_layout(nr::main_window_rect());
  nr::CurrentFile& f = nr::current_file();
  f.data_dir = dir.string() + "/";
  f.current_name = name;
  f.current_index = 1;
  return true;
}

void BM_MapDraw(benchmark::State& state) {
  static const fs::path dir =
      fs::temp_directory_path() / ("nr_map_bench_" + std::to_string(getpid()));
  static bool ready = [] {
    fs::create_directories(dir);
    return start(dir, write_sounding(dir));
  }();
  if (!ready) {
    state.SkipWithError("no headless screen or fonts");
    return;
  }
  nr::MapSettings& s = nr::map_settings();
  s.colour_param = static_cast<int16_t>(state.range(0));
  s.data_link = 0;
  nr::map_draw(nr::kMainWindow);  // the file's header is read and its chain counted once
  for (auto _ : state) benchmark::DoNotOptimize(nr::map_draw(nr::kMainWindow));
  state.SetItemsProcessed(state.iterations() * 400 * 60);
}
// 0 frequency, 1 range, 2 Doppler.
BENCHMARK(BM_MapDraw)
    ->ArgName("colour_param")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
