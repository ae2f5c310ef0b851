// Benchmark of the echo physics: colour, arrival position and Doppler velocity of each echo, by
// the three single functions and from one pass (echo_quantities), at the general site and with
// both "TR" codes.
#include "echo_physics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "sample_atan2.h"

namespace {

// 1024 echo records of 17 words with varied phases.
std::vector<int16_t> make_echoes() {
  std::vector<int16_t> words;
  for (int e = 0; e < 1024; ++e) {
    words.push_back(static_cast<int16_t>(500 + e));
    for (int j = 0; j < 8; ++j) {
      const double a = 0.37 * e + 1.1 * j;
      words.push_back(static_cast<int16_t>(std::lround(2000 * std::cos(a))));
      words.push_back(static_cast<int16_t>(std::lround(2000 * std::sin(a))));
    }
  }
  return words;
}

// The three quantities of every echo by the single functions, as a display asking for them one
// at a time gets them.
void run_single(benchmark::State& state, uint16_t letters, uint32_t mux) {
  const auto words = make_echoes();
  const std::span<const int16_t> all(words);
  const snd::PhaseCodes codes{letters, mux};
  for (auto _ : state) {
    for (size_t off = 0; off + 17 <= all.size(); off += 17) {
      const auto echo = all.subspan(off, 17);
      benchmark::DoNotOptimize(snd::echo_colour(codes, echo));
      benchmark::DoNotOptimize(snd::echo_position(codes, all[off] * snd::kKmPerBin, 5e6, echo));
      benchmark::DoNotOptimize(snd::echo_doppler(codes, 50, 5e6, echo));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

// The same from one pass over each echo's samples.
void run_one_pass(benchmark::State& state, uint16_t letters, uint32_t mux) {
  const auto words = make_echoes();
  const std::span<const int16_t> all(words);
  const snd::PhaseCodes codes{letters, mux};
  for (auto _ : state) {
    for (size_t off = 0; off + 17 <= all.size(); off += 17) {
      const auto echo = all.subspan(off, 17);
      const snd::EchoQuantities q =
          snd::echo_quantities(codes, 50, all[off] * snd::kKmPerBin, 5e6, echo);
      benchmark::DoNotOptimize(q.colour);
      benchmark::DoNotOptimize(q.position);
      benchmark::DoNotOptimize(q.doppler);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

// The sample phases under both: the six (general site) or eight ("TR") an echo needs, by the C
// library's atan2 (iq_phase) and by sample_atan2s, which gives the same bits.
void run_library_phases(benchmark::State& state, int samples) {
  const auto words = make_echoes();
  const std::span<const int16_t> all(words);
  for (auto _ : state) {
    for (size_t off = 0; off + 17 <= all.size(); off += 17) {
      for (int j = 0; j < samples; ++j)
        benchmark::DoNotOptimize(snd::iq_phase(all[off + 2 * j + 2], all[off + 2 * j + 1]));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

void run_fast_phases(benchmark::State& state, unsigned wanted,
                     std::optional<snd::detail::Atan2Kernel> kernel = std::nullopt) {
  const auto words = make_echoes();
  for (auto _ : state) {
    for (size_t off = 0; off + 17 <= words.size(); off += 17) {
      int16_t iq[16];
      std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(off) + 1, 16, iq);
      double phases[8];
      if (kernel)
        snd::detail::sample_atan2s_by(*kernel, iq, wanted, phases);
      else
        snd::sample_atan2s(iq, wanted, phases);
      benchmark::DoNotOptimize(phases);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_PhaseGeneralSite(benchmark::State& state) {
  run_single(state, 0x4441, 0);
}
void BM_PhaseTRSite(benchmark::State& state) {
  run_single(state, snd::kSiteTR, snd::kMuxTR1);
}
void BM_PhaseTRSite2(benchmark::State& state) {
  run_single(state, snd::kSiteTR, snd::kMuxTR2);
}
void BM_OnePassGeneralSite(benchmark::State& state) {
  run_one_pass(state, 0x4441, 0);
}
void BM_OnePassTRSite(benchmark::State& state) {
  run_one_pass(state, snd::kSiteTR, snd::kMuxTR1);
}
void BM_OnePassTRSite2(benchmark::State& state) {
  run_one_pass(state, snd::kSiteTR, snd::kMuxTR2);
}
void BM_SixSamplePhases(benchmark::State& state) {
  run_library_phases(state, 6);
}
void BM_EightSamplePhases(benchmark::State& state) {
  run_library_phases(state, 8);
}
void BM_SixSamplePhasesFast(benchmark::State& state) {
  run_fast_phases(state, 0xF3);
}
void BM_EightSamplePhasesFast(benchmark::State& state) {
  run_fast_phases(state, 0xFF);
}
// The SSE2 kernel, which processors without AVX2 run.
void BM_EightSamplePhasesSse2(benchmark::State& state) {
  run_fast_phases(state, 0xFF, snd::detail::Atan2Kernel::Sse2);
}
BENCHMARK(BM_PhaseGeneralSite);
BENCHMARK(BM_PhaseTRSite);
BENCHMARK(BM_PhaseTRSite2);
BENCHMARK(BM_OnePassGeneralSite);
BENCHMARK(BM_OnePassTRSite);
BENCHMARK(BM_OnePassTRSite2);
BENCHMARK(BM_SixSamplePhases);
BENCHMARK(BM_EightSamplePhases);
BENCHMARK(BM_SixSamplePhasesFast);
BENCHMARK(BM_EightSamplePhasesFast);
BENCHMARK(BM_EightSamplePhasesSse2);

}  // namespace

BENCHMARK_MAIN();
