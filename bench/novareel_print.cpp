// The F6 full-page dump (about a megabyte of PCL) of a drawn screen to a printer file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "platform/testing.h"
#include "print.h"
#include "sndgio.h"
#include "viewer.h"

namespace {

// The viewer's screen: 640 x 480 mode, message, main and legend windows, a busy picture.
void set_up_screen() {
  std::string error;
  // The key checks of the dumps advance the virtual clock; the long wait keeps the script
  // (and so the run) from ending.
  if (!platform::install_headless("wait(99999999) x", true, error)) std::abort();
  snd::init_mouse();
  gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows);
  const gfx::VideoConfig v = gfx::getvideoconfig();
  nr::ScreenInfo& s = nr::screen_info();
  s.pixels_x = v.numxpixels;
  s.pixels_y = v.numypixels;
  s.text_cols = v.numtextcols;
  s.text_rows = v.numtextrows;
  s.cell_width = int16_t(v.numxpixels / v.numtextcols);
  s.cell_height = int16_t(v.numypixels / v.numtextrows);
  s.mouse_present = true;
  s.windows[nr::kMessageWindow] = {1, 1, 4, 80, 3, 7, 0, "NOVAREEL 3.01 "};
  s.windows[nr::kMainWindow] = {5, 1, s.text_rows, 74, 0, 7, 0, ""};
  s.windows[nr::kLegendWindow] = {5, 75, s.text_rows, 80, 0, 7, 0, ""};
  for (int16_t w : {nr::kMessageWindow, nr::kMainWindow, nr::kLegendWindow})
    snd::wopen(w, &s.windows[w]);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      gfx::setcolor(int16_t((x / 7 + y / 5 + x * y) % 16));
      gfx::setpixel(int16_t(x), int16_t(y));
    }
}

void FullPageDumpToFile(benchmark::State& state) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("nr_print_bench_" + std::to_string(::getpid()));
  ::setenv("LPT1", out.c_str(), 1);
  set_up_screen();
  for (auto _ : state) {
    const int16_t event = nr::print_screen(nr::key::kF6);
    benchmark::DoNotOptimize(event);
  }
  const auto bytes = std::filesystem::file_size(out);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["print_bytes"] = double(bytes);
  std::filesystem::remove(out);
}
BENCHMARK(FullPageDumpToFile)->Unit(benchmark::kMillisecond)->Iterations(100);

// The key check a dump makes after each plane (5760 in a full page), against the cost of the
// plane itself above.
void KeyCheckAfterAPlane(benchmark::State& state) {
  set_up_screen();
  for (auto _ : state) benchmark::DoNotOptimize(dos::kbhit());
}
BENCHMARK(KeyCheckAfterAPlane)->Iterations(1000000);  // within the script's long wait

}  // namespace

BENCHMARK_MAIN();
