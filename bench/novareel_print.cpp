// The F6 full-page dump (about a megabyte of PCL) of a drawn screen to a printer file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "display.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "print.h"
#include "sndgio.h"
#include "viewer.h"
#include "viewer_harness.h"

namespace {

// The viewer's screen: 640 x 480 mode, message, main and legend windows, a busy picture.
void set_up_screen(nr::ViewerContext& viewer) {
  std::string error;
  // The key checks of the dumps advance the virtual clock; the long wait keeps the script
  // (and so the run) from ending.
  if (!nr::testing::start_viewer_screen(viewer, error, "wait(99999999) x", true)) std::abort();
  nr::testing::open_viewer_windows(viewer);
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
  nr::ViewerContext viewer;
  set_up_screen(viewer);
  for (auto _ : state) {
    const int16_t event = nr::print_screen(viewer, viewer.print, nr::key::kF6);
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
  nr::ViewerContext viewer;
  set_up_screen(viewer);
  for (auto _ : state) benchmark::DoNotOptimize(dos::kbhit());
}
BENCHMARK(KeyCheckAfterAPlane)->Iterations(1000000);  // within the script's long wait

}  // namespace

BENCHMARK_MAIN();
