// The inversion against known profiles: the virtual heights of a profile computed forward, then
// inverted, must give the profile's true heights back; the assumptions are recorded; traces too
// short give no profile and say so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "forward_model.h"
#include "model_profiles.h"
#include "plasma_density.h"
#include "trueheight.h"

namespace snd::trueheight {
namespace {

using testing::Chapman;
using testing::Parabola;
using testing::tabulate;
using testing::tabulated_height_of;

const Field kNoField{};
const Field kField{1.3, 0.0, 60.0};

// A layer trace from the forward model at evenly spaced frequencies.
LayerTrace trace_of(const TabulatedProfile& tab, Layer layer, Wave wave, double f0, double f1,
                    double step, const FieldModel& field, std::optional<double> fc) {
  LayerTrace t{layer, {}, {}, fc};
  for (double f = f0; f <= f1 + 1e-9; f += step) {
    if (const auto hv = virtual_height(tab, f, wave, field)) {
      t.freq_mhz.push_back(f);
      t.virtual_km.push_back(*hv);
    }
  }
  return t;
}

// The O trace of one F2 layer of critical frequency fc from f0 up to a step below it, and where
// asked the X trace from x0 to 0.5 MHz above fc.
TraceSet single_layer(const TabulatedProfile& truth, double fc, double f0, double step, bool with_x,
                      double x0, const FieldModel& field) {
  TraceSet traces;
  traces.ordinary.push_back(
      trace_of(truth, Layer::F2, Wave::ordinary, f0, fc - step, step, field, fc));
  if (with_x)
    traces.extraordinary.push_back(
        trace_of(truth, Layer::F2, Wave::extraordinary, x0, fc + 0.5, step, field, std::nullopt));
  return traces;
}

// The O traces of an E layer, from 1.5 MHz to 0.98 of its critical frequency, and of an F2 above
// it from a step over foE to a step under foF2.
TraceSet e_and_f2_traces(const TabulatedProfile& truth, double foe, double fof2, double f2_step,
                         const FieldModel& field) {
  TraceSet traces;
  traces.ordinary.push_back(
      trace_of(truth, Layer::E, Wave::ordinary, 1.5, 0.98 * foe, 0.05, field, foe));
  traces.ordinary.push_back(trace_of(truth, Layer::F2, Wave::ordinary, foe + f2_step,
                                     fof2 - f2_step, f2_step, field, fof2));
  return traces;
}

// Largest difference between the inverted and the true height over the trace's frequencies.
double worst_height_error(const TrueHeightProfile& prof, const TabulatedProfile& truth,
                          const LayerTrace& trace) {
  double worst = 0.0;
  for (double f : trace.freq_mhz) {
    const auto h = true_height_at(prof, f);
    if (!h) return INFINITY;
    worst = std::max(worst, std::abs(*h - tabulated_height_of(truth, f)));
  }
  return worst;
}

struct SingleLayerCase {
  const char* name;
  Field field;
  bool with_x;
};

class ParabolicLayer : public ::testing::TestWithParam<SingleLayerCase> {};

TEST_P(ParabolicLayer, InversionReturnsTheProfileWithinOneKm) {
  const SingleLayerCase c = GetParam();
  const FieldModel field(c.field);
  const Parabola f2{8.0, 300.0, 100.0};
  const TabulatedProfile truth = tabulate([&](double h) { return f2.fn2(h); });
  const TraceSet traces = single_layer(truth, f2.fc, 2.0, 0.1, c.with_x, 2.5, field);
  InversionSettings settings;
  settings.field = c.field;
  const TrueHeightProfile prof = invert(traces, settings);
  ASSERT_TRUE(prof.ok()) << status_name(prof.status);
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[0]), 1.0);
  ASSERT_TRUE(prof.hmF2 && prof.ymF2);
  EXPECT_NEAR(*prof.hmF2, f2.hm, 1.0);
  EXPECT_NEAR(*prof.ymF2, f2.ym, 1.0);
  EXPECT_FALSE(prof.hmE);
  // The start: from the first echo down to the layer's base.
  ASSERT_TRUE(prof.assumptions.start);
  EXPECT_DOUBLE_EQ(prof.assumptions.start->fmin_mhz, 2.0);
  EXPECT_NEAR(prof.assumptions.start->base_height_km, f2.hm - f2.ym, 1.0);
  EXPECT_EQ(prof.assumptions.start->extraordinary_points > 0, c.with_x && c.field.gyro_mhz > 0);
  EXPECT_EQ(prof.assumptions.field_used, c.field.gyro_mhz > 0);
  // The points climb, their densities follow from the plasma frequency, the topside is a model.
  for (std::size_t i = 1; i < prof.points.size(); ++i)
    EXPECT_GT(prof.points[i].height_km, prof.points[i - 1].height_km);
  for (const ProfilePoint& p : prof.points)
    EXPECT_DOUBLE_EQ(p.density_m3, kDensityPerMhzSquared * p.plasma_mhz * p.plasma_mhz);
  EXPECT_EQ(prof.points.back().source, PointSource::topside_model);
  EXPECT_GT(prof.points.back().height_km, *prof.hmF2);
}

INSTANTIATE_TEST_SUITE_P(FieldAndTraces, ParabolicLayer,
                         ::testing::Values(SingleLayerCase{"no_field", kNoField, false},
                                           SingleLayerCase{"field", kField, false},
                                           SingleLayerCase{"field_and_x", kField, true},
                                           SingleLayerCase{"steep_dip", {1.5, 0, 75}, false},
                                           SingleLayerCase{"shallow_dip", {0.9, 0, 20}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// E and F2 as the larger of two parabolas: the E topside meets the F2 underside in a valley, or
// empties below it, leaving a gap without electrons.
struct ValleyCase {
  const char* name;
  Parabola e, f2;
};

class TwoLayers : public ::testing::TestWithParam<ValleyCase> {};

TEST_P(TwoLayers, EAndF2ReturnWithinOneKmAndTheValleyIsRecorded) {
  const FieldModel field(kField);
  const Parabola e = GetParam().e, f2 = GetParam().f2;
  const TabulatedProfile truth =
      tabulate([&](double h) { return std::max(e.fn2(h), f2.fn2(h)); }, 0.02);
  TraceSet traces = e_and_f2_traces(truth, e.fc, f2.fc, 0.1, field);
  InversionSettings settings;
  settings.field = kField;
  settings.valley_topside = TopsideKind::parabolic;
  const TrueHeightProfile prof = invert(traces, settings);
  ASSERT_TRUE(prof.ok()) << status_name(prof.status);
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[0]), 1.0);
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[1]), 1.0);
  ASSERT_TRUE(prof.hmE && prof.hmF2);
  EXPECT_NEAR(*prof.hmE, e.hm, 1.0);
  EXPECT_NEAR(*prof.hmF2, f2.hm, 1.0);
  ASSERT_EQ(prof.assumptions.valleys.size(), 1u);
  const ValleyAssumption& v = prof.assumptions.valleys[0];
  EXPECT_EQ(v.below, Layer::E);
  EXPECT_EQ(v.above, Layer::F2);
  // The deepest point: where the parabolas cross, or no electrons between them.
  double cross = e.hm;
  while (e.fn2(cross) > f2.fn2(cross)) cross += 0.01;
  const double bottom_fn = std::sqrt(e.fn2(cross));
  EXPECT_NEAR(v.bottom_plasma_mhz, bottom_fn, 0.05);
  if (bottom_fn > 0.0) {
    EXPECT_NEAR(v.bottom_height_km, cross, 1.0);
  }
  EXPECT_NEAR(v.top_height_km, f2.height_of(e.fc), 1.0);
  EXPECT_NEAR(v.width_km, f2.height_of(e.fc) - e.hm, 1.5);
  bool valley_points = false;
  for (const ProfilePoint& p : prof.points) valley_points |= p.source == PointSource::valley_model;
  EXPECT_TRUE(valley_points);
  bool noted = false;
  for (const std::string& n : prof.assumptions.notes) noted |= n.starts_with("valley E-F2");
  EXPECT_TRUE(noted);
}

INSTANTIATE_TEST_SUITE_P(
    Valleys, TwoLayers,
    ::testing::Values(ValleyCase{"crossing", {3.0, 110.0, 40.0}, {9.0, 250.0, 110.0}},
                      ValleyCase{"gap", {3.0, 110.0, 20.0}, {9.0, 280.0, 120.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// E and F2 as two Chapman layers (the E's Chapman topside assumed), the F2's long underside
// filling the valley: its few lowest echoes above foE fix the valley only when more of them are
// fitted with the Chapman underside.
// A flat X trace of sporadic E at the E's height, taken for the E's, reaches into the F2's start
// frequencies: it must not pull the F2 underside down to it.
TEST(Inversion, ChapmanValleyReturnsTheF2AndIgnoresAFlatXTraceBelowIt) {
  const FieldModel field(kField);
  const Chapman e{3.0, 110.0, 10.0}, f2{8.0, 290.0, 45.0};
  const TabulatedProfile truth =
      tabulate([&](double h) { return std::max(e.fn2(h), f2.fn2(h)); }, 0.02);
  TraceSet traces = e_and_f2_traces(truth, e.fc, f2.fc, 0.05, field);
  InversionSettings settings;
  settings.field = kField;
  settings.valley_topside = TopsideKind::chapman;
  const TrueHeightProfile prof = invert(traces, settings);
  ASSERT_TRUE(prof.ok()) << status_name(prof.status);
  ASSERT_TRUE(prof.hmF2);
  EXPECT_NEAR(*prof.hmF2, f2.hm, 2.0);
  // The lowest echoes, just above foE, least exactly.
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[1]), 4.0);
  ASSERT_EQ(prof.assumptions.valleys.size(), 1u);
  EXPECT_EQ(prof.assumptions.valleys[0].shape, StartShapeKind::chapman);

  LayerTrace es_x{Layer::E, {}, {}, std::nullopt};
  for (double f = 2.5; f <= 6.0; f += 0.05) {
    es_x.freq_mhz.push_back(f);
    es_x.virtual_km.push_back(112.0);
  }
  traces.extraordinary.push_back(es_x);
  const TrueHeightProfile with_es = invert(traces, settings);
  ASSERT_TRUE(with_es.ok() && with_es.hmF2);
  EXPECT_NEAR(*with_es.hmF2, *prof.hmF2, 0.5);
  EXPECT_EQ(with_es.assumptions.valleys[0].extraordinary_points, 0);
}

// A lower trace scaled on past its cusp into the upper layer's first echoes, its critical
// frequency too high by 2%: the E-F1 valley, 35 km wide, is found from the F1's lowest echoes all
// the same, not closed up with the F1 laid down on the E's peak.
TEST(Inversion, LowerCriticalFrequencyScaledTooHighStillGivesTheValley) {
  const FieldModel field(kField);
  const Chapman e{3.17, 112.8, 10.0};
  const Parabola f1{4.72, 185.0, 50.0};
  const TabulatedProfile truth =
      tabulate([&](double h) { return std::max(e.fn2(h), f1.fn2(h)); }, 0.02);
  const double scaled_foe = 1.02 * e.fc;
  TraceSet traces;
  traces.ordinary.push_back(
      trace_of(truth, Layer::E, Wave::ordinary, 1.6, scaled_foe - 0.01, 0.01, field, scaled_foe));
  traces.ordinary.push_back(trace_of(truth, Layer::F1, Wave::ordinary, scaled_foe + 0.005,
                                     f1.fc - 0.02, 0.01, field, f1.fc));
  InversionSettings settings;
  settings.field = kField;
  const TrueHeightProfile prof = invert(traces, settings);
  ASSERT_TRUE(prof.ok()) << status_name(prof.status);
  ASSERT_TRUE(prof.hmF1);
  EXPECT_NEAR(*prof.hmF1, f1.hm, 3.0);
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[1]), 5.0);
  ASSERT_EQ(prof.assumptions.valleys.size(), 1u);
  EXPECT_GT(prof.assumptions.valleys[0].width_km, 15.0);
}

// A Chapman layer has more ionization under its lowest echo than a parabola: the X trace, which
// reflects lower at the same frequency, chooses the Chapman start; so does the setting.
struct ChapmanCase {
  const char* name;
  bool with_x;
  StartShapeKind setting;
  double tolerance_km;  // from O points alone the start is less well determined
};

class ChapmanLayer : public ::testing::TestWithParam<ChapmanCase> {};

TEST_P(ChapmanLayer, StartsFromTheChapmanUnderside) {
  const ChapmanCase c = GetParam();
  const FieldModel field(kField);
  const Chapman f2{7.0, 290.0, 45.0};
  const TabulatedProfile truth = tabulate([&](double h) { return f2.fn2(h); });
  const TraceSet traces = single_layer(truth, f2.fc, 3.0, 0.05, c.with_x, 3.0, field);
  InversionSettings settings;
  settings.field = kField;
  settings.start_shape = c.setting;
  const TrueHeightProfile prof = invert(traces, settings);
  ASSERT_TRUE(prof.ok());
  ASSERT_TRUE(prof.assumptions.start);
  EXPECT_EQ(prof.assumptions.start->shape, StartShapeKind::chapman);
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[0]), c.tolerance_km);
  ASSERT_TRUE(prof.hmF2);
  EXPECT_NEAR(*prof.hmF2, f2.hm, c.tolerance_km);
}

INSTANTIATE_TEST_SUITE_P(StartShapes, ChapmanLayer,
                         ::testing::Values(ChapmanCase{"x_trace_decides", true,
                                                       StartShapeKind::from_x, 1.0},
                                           ChapmanCase{"set", false, StartShapeKind::chapman, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Inversion, TooShortOrMissingTracesGiveNoProfile) {
  InversionSettings settings;
  const TrueHeightProfile none = invert({}, settings);
  EXPECT_EQ(none.status, InversionStatus::no_trace);
  EXPECT_TRUE(none.points.empty());

  TraceSet traces;
  traces.ordinary.push_back({Layer::F2, {3.0, 4.0}, {250.0, 260.0}, 6.0});
  const TrueHeightProfile short_trace = invert(traces, settings);
  EXPECT_EQ(short_trace.status, InversionStatus::trace_too_short);
  EXPECT_FALSE(short_trace.ok());
  EXPECT_TRUE(short_trace.points.empty());
  EXPECT_FALSE(short_trace.hmF2);
  ASSERT_EQ(short_trace.skipped.size(), 1u);
  EXPECT_EQ(short_trace.skipped[0], "F2: 2 usable points, 3 needed");

  // Points at or above the critical frequency, and damaged values, are not usable.
  traces.ordinary[0] = {
      Layer::F2, {3.0, 4.0, 6.0, 6.5, NAN}, {250.0, 260.0, 300.0, 310.0, 270.0}, 6.0};
  EXPECT_EQ(invert(traces, settings).status, InversionStatus::trace_too_short);
}

TEST(Inversion, ShortLayerIsPassedOverAndTheNextStartsFromTheGround) {
  const FieldModel field(kNoField);
  const Parabola f2{8.0, 300.0, 100.0};
  const TabulatedProfile truth = tabulate([&](double h) { return f2.fn2(h); });
  TraceSet traces;
  traces.ordinary.push_back({Layer::E, {1.5, 1.6}, {105.0, 106.0}, 2.0});
  traces.ordinary.push_back(trace_of(truth, Layer::F2, Wave::ordinary, 2.5, 7.9, 0.1, field, 8.0));
  const TrueHeightProfile prof = invert(traces, {});
  ASSERT_TRUE(prof.ok());
  EXPECT_FALSE(prof.hmE);
  ASSERT_EQ(prof.skipped.size(), 1u);
  EXPECT_TRUE(prof.skipped[0].starts_with("E: "));
  EXPECT_NEAR(*prof.hmF2, f2.hm, 1.0);
}

// By day an E the ionogram does not show (fmin above foE) still retards the lowest F echoes: the
// model E laid below them gives the F2 layer back. An underside reaching below any ionosphere is
// no profile.
TEST(Inversion, HiddenEIsModelledOrTheStartIsRejected) {
  const FieldModel field(kField);
  const Chapman e{3.0, 110.0, 10.0};
  const Parabola f2{8.0, 280.0, 100.0};
  const TabulatedProfile truth =
      tabulate([&](double h) { return std::max(e.fn2(h), f2.fn2(h)); }, 0.02);
  TraceSet traces;
  traces.ordinary.push_back(trace_of(truth, Layer::F2, Wave::ordinary, 3.3, 7.9, 0.1, field, 8.0));
  InversionSettings settings;
  settings.field = kField;
  const TrueHeightProfile bare = invert(traces, settings);
  ASSERT_TRUE(bare.hmF2);
  EXPECT_GT(std::abs(*bare.hmF2 - f2.hm), 5.0);

  settings.model_e_mhz = e.fc;
  const TrueHeightProfile prof = invert(traces, settings);
  ASSERT_TRUE(prof.ok()) << status_name(prof.status);
  ASSERT_TRUE(prof.hmF2);
  EXPECT_NEAR(*prof.hmF2, f2.hm, 2.0);
  EXPECT_LT(worst_height_error(prof, truth, traces.ordinary[0]), 2.0);
  EXPECT_FALSE(prof.hmE);  // a model, not a measured layer
  ASSERT_TRUE(prof.assumptions.model_e);
  EXPECT_DOUBLE_EQ(prof.assumptions.model_e->critical_mhz, e.fc);
  bool noted = false;
  for (const std::string& n : prof.assumptions.notes) noted |= n.starts_with("start: no E scaled");
  EXPECT_TRUE(noted);

  // An echo below the model's foE: the model is not laid.
  settings.model_e_mhz = 3.5;
  EXPECT_FALSE(invert(traces, settings).assumptions.model_e);
}

TEST(Inversion, StartBelowTheIonosphereGivesNoProfile) {
  const FieldModel field(kNoField);
  const Parabola deep{8.0, 300.0, 270.0};  // its underside reaches down to 30 km
  const TabulatedProfile truth = tabulate([&](double h) { return deep.fn2(h); }, 0.05, 20.0);
  TraceSet traces;
  traces.ordinary.push_back(trace_of(truth, Layer::F2, Wave::ordinary, 2.0, 7.9, 0.1, field, 8.0));
  const TrueHeightProfile prof = invert(traces, {});
  EXPECT_EQ(prof.status, InversionStatus::start_too_low);
  EXPECT_FALSE(prof.ok());
  EXPECT_FALSE(prof.hmF2);
  EXPECT_TRUE(prof.points.empty());
  ASSERT_FALSE(prof.skipped.empty());
  EXPECT_TRUE(prof.skipped.back().starts_with("F2: the start fitted reaches down to 3"))
      << prof.skipped.back();
}

}  // namespace
}  // namespace snd::trueheight

namespace snd::trueheight {
namespace {

// Traces of any values (a scaler's mistakes, damaged input): an answer, never a crash or a hang,
// and a profile only of finite, climbing points.
TEST(Inversion, ArbitraryTracesGiveFiniteProfilesOrNone) {
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  InversionSettings settings;
  settings.field = {1.3, 0.0, 60.0};
  for (int round = 0; round < 60; ++round) {
    TraceSet traces;
    for (Layer layer : {Layer::E, Layer::F1, Layer::F2}) {
      if (next() < 0.3) continue;
      LayerTrace t{layer, {}, {}, std::nullopt};
      if (next() < 0.7) t.critical_mhz = 1.0 + 10.0 * next();
      const int n = static_cast<int>(next() * 30);
      for (int i = 0; i < n; ++i) {
        t.freq_mhz.push_back(0.5 + 12.0 * next());
        t.virtual_km.push_back(next() < 0.05 ? -5.0 : 80.0 + 600.0 * next());
      }
      traces.ordinary.push_back(t);
      if (next() < 0.5) traces.extraordinary.push_back(t);
    }
    const TrueHeightProfile p = invert(traces, settings);
    if (!p.ok()) {
      EXPECT_TRUE(p.points.empty());
      continue;
    }
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      ASSERT_TRUE(std::isfinite(p.points[i].height_km) && std::isfinite(p.points[i].plasma_mhz));
      if (i > 0) {
        EXPECT_GT(p.points[i].height_km, p.points[i - 1].height_km);
      }
    }
  }
}

}  // namespace
}  // namespace snd::trueheight
