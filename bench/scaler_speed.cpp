// The scaler's speed: one typical model sounding scaled in process (from memory, reading
// included), a typical day's soundings one after another, the sample generator's noisy log sweep
// (dense noise among its echoes), the viewer benchmarks' sounding of random records, and sndscale
// -j 1 over 200 typical soundings on disk, whole run (soundings a second as a counter).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog.h"
#include "day.h"
#include "scale_file.h"
#include "test_soundings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Two typical days at a 14-minute cadence: 206 soundings.
std::vector<sndmodel::DaySounding> typical_days() {
  std::vector<sndmodel::DaySounding> out;
  for (const char* date : {"2024-03-21", "2024-06-21"}) {
    sndmodel::DayOptions o;
    o.date = *sndmodel::CivilDate::parse(date);
    o.cadence_min = 14;
    o.seed = 3;
    sndmodel::make_day(o, [&](sndmodel::DaySounding& s) { out.push_back(std::move(s)); });
  }
  return out;
}

const std::vector<sndmodel::DaySounding>& days() {
  static const std::vector<sndmodel::DaySounding> d = typical_days();
  return d;
}

void BM_ScaleTypicalNoon(benchmark::State& state) {
  const auto& s = days()[days().size() / 4];  // about local noon of the first day
  for (auto _ : state) benchmark::DoNotOptimize(snd::scaler::scale_bytes(s.bytes));
}
BENCHMARK(BM_ScaleTypicalNoon)->Unit(benchmark::kMicrosecond);

void BM_ScaleTypicalDays(benchmark::State& state) {
  // The days are made before timing starts (the first call builds them).
  const auto& soundings = days();
  for (auto _ : state)
    for (const auto& s : soundings) benchmark::DoNotOptimize(snd::scaler::scale_bytes(s.bytes));
  state.counters["per_sounding_ms"] = benchmark::Counter(
      double(soundings.size()) * 1e-3,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScaleTypicalDays)->Unit(benchmark::kMillisecond);

// The first of the generator's samples: a 400-pulse-set log sweep with about 3,150 echo records,
// many of them noise.
void BM_ScaleNoisyLogSweep(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = sndsynth::build_samples().front().bytes;
  for (auto _ : state) benchmark::DoNotOptimize(snd::scaler::scale_bytes(bytes));
}
BENCHMARK(BM_ScaleNoisyLogSweep)->Unit(benchmark::kMillisecond);

// The viewer's drawing benchmarks' sounding: 400 pulse sets of 60 records of random words, all
// noise (24,000 echo groups); arg: pulse sets (fewer shows whether the cost grows faster than
// the echoes).
void BM_ScaleRandomRecords(benchmark::State& state) {
  const std::vector<uint8_t> bytes = sndsynth::typical_ionogram(int(state.range(0)), 12345);
  for (auto _ : state) benchmark::DoNotOptimize(snd::scaler::scale_bytes(bytes));
  const snd::scaler::Flags f = snd::scaler::scale_bytes(bytes).result.flags;
  state.counters["echoes"] = f.echoes;
  state.counters["isolated"] = f.isolated;
  state.counters["unpolarized"] = f.unpolarized;
  state.counters["oblique"] = f.oblique + f.impossible;
}
BENCHMARK(BM_ScaleRandomRecords)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_SndscaleWholeRun(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("scaler_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::size_t n = std::min<std::size_t>(200, days().size());
  for (std::size_t i = 0; i < n; ++i) {
    std::ofstream f(dir / ("S" + std::to_string(1000 + i) + ".SND"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(days()[i].bytes.data()),
            std::streamsize(days()[i].bytes.size()));
  }
  const std::string prog = std::string(SND_BIN_DIR) + "/sndscale";
  const std::string out = (dir / "out.csv").string(), folder = dir.string();
  for (auto _ : state) {
    std::vector<char*> argv = {const_cast<char*>(prog.c_str()),
                               const_cast<char*>("-j"),
                               const_cast<char*>("1"),
                               const_cast<char*>("-o"),
                               const_cast<char*>(out.c_str()),
                               const_cast<char*>(folder.c_str()),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start sndscale");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  state.counters["soundings_per_s"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_SndscaleWholeRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
