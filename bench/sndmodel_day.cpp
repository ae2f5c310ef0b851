// A day of model soundings: 96 typical soundings (15-minute cadence) built with their truth, on
// one core, and the virtual height of one O and one X echo.
#include <benchmark/benchmark.h>

#include "day.h"
#include "virtual_height.h"

namespace {

void BM_TypicalDay(benchmark::State& state) {
  sndmodel::DayOptions o;
  o.date = *sndmodel::CivilDate::parse("2024-03-21");
  o.tier = sndmodel::Tier::Typical;
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<sndmodel::DaySounding> all;
    make_day(o, [&](sndmodel::DaySounding& d) {
      bytes += d.bytes.size();
      d.bytes.clear();
      all.push_back(std::move(d));
    });
    benchmark::DoNotOptimize(sndmodel::truth_json(o, all));
  }
  state.counters["soundings/s"] = benchmark::Counter(96.0 * state.iterations(),
                                                     benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TypicalDay)->Unit(benchmark::kMillisecond);

void BM_VirtualHeight(benchmark::State& state) {
  sndmodel::DayModel model(*sndmodel::CivilDate::parse("2024-03-21"), {-34.1, 117.7},
                           sndmodel::Tier::Typical, 1);
  const auto c = model.at(240);
  const sndmodel::Profile p(c.layers, c.field);
  const sndmodel::VirtualHeights vh(p);
  const auto mode = state.range(0) ? sndmodel::Mode::Extraordinary : sndmodel::Mode::Ordinary;
  for (auto _ : state) benchmark::DoNotOptimize(vh.reflect(mode, 8.5));
}
BENCHMARK(BM_VirtualHeight)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
