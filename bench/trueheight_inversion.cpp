// The true-height inversion of one sounding: an E and F2 day sounding (O, and O with X) and a
// night F2 sounding, their traces made once by the forward model at the sweep's 50 kHz step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "trueheight.h"
#include "forward_model.h"

namespace {

using namespace snd::trueheight;

const Field kStationField{1.3, 0.0, 60.0};

double parabola_fn2(double h, double fc, double hm, double ym) {
  const double d = (h - hm) / ym;
  return std::max(0.0, fc * fc * (1.0 - d * d));
}

TabulatedProfile day_profile(bool with_e) {
  TabulatedProfile p;
  for (double h = 60.0; h <= 700.0; h += 0.1) {
    double fn2 = parabola_fn2(h, 9.0, 260.0, 110.0);
    if (with_e) fn2 = std::max(fn2, parabola_fn2(h, 3.0, 110.0, 35.0));
    p.height_km.push_back(h);
    p.plasma_mhz.push_back(std::sqrt(fn2));
  }
  return p;
}

LayerTrace trace(const TabulatedProfile& p, Layer layer, Wave wave, double f0, double f1,
                 std::optional<double> fc) {
  const FieldModel field(kStationField);
  LayerTrace t{layer, {}, {}, fc};
  for (double f = f0; f <= f1 + 1e-9; f += 0.05)
    if (const auto hv = virtual_height(p, f, wave, field)) {
      t.freq_mhz.push_back(f);
      t.virtual_km.push_back(*hv);
    }
  return t;
}

TraceSet sounding(bool with_e, bool with_x) {
  const TabulatedProfile p = day_profile(with_e);
  TraceSet s;
  if (with_e) s.ordinary.push_back(trace(p, Layer::E, Wave::ordinary, 1.6, 2.95, 3.0));
  s.ordinary.push_back(trace(p, Layer::F2, Wave::ordinary, with_e ? 3.1 : 2.0, 8.95, 9.0));
  if (with_x) s.extraordinary.push_back(trace(p, Layer::F2, Wave::extraordinary, 2.2, 9.6, {}));
  return s;
}

void run(benchmark::State& state, bool with_e, bool with_x) {
  const TraceSet s = sounding(with_e, with_x);
  InversionSettings settings;
  settings.field = kStationField;
  for (auto _ : state) {
    TrueHeightProfile prof = invert(s, settings);
    benchmark::DoNotOptimize(prof);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_InvertDayEF2(benchmark::State& s) { run(s, true, false); }
void BM_InvertDayEF2WithX(benchmark::State& s) { run(s, true, true); }
void BM_InvertNightF2(benchmark::State& s) { run(s, false, false); }
void BM_InvertNightF2WithX(benchmark::State& s) { run(s, false, true); }

BENCHMARK(BM_InvertDayEF2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvertDayEF2WithX)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvertNightF2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvertNightF2WithX)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
