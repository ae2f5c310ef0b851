// The scaler's result as the inversion's input: by day with no E scaled a model E from the sun's
// zenith angle is laid under the F2 trace; at night, without the site's position, or with E
// scaled, none is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "forward_model.h"
#include "model_profiles.h"
#include "scaled_profile.h"

namespace snd::trueheight {
namespace {

TEST(ModelE, CriticalFrequencyFollowsTheSun) {
  EXPECT_NEAR(*model_e_critical(1.0), 0.9 * std::pow(180.0 + 1.44 * kModelESunspots, 0.25), 1e-12);
  EXPECT_LT(*model_e_critical(0.3), *model_e_critical(0.9));
  EXPECT_FALSE(model_e_critical(0.0));
  EXPECT_FALSE(model_e_critical(-0.5));
  EXPECT_FALSE(model_e_critical(NAN));
}

bool has_model_e_note(const TrueHeightProfile& p) {
  for (const std::string& n : p.assumptions.notes)
    if (n.starts_with("start: no E scaled")) return true;
  return false;
}

TEST(ModelE, LaidByDayWhenNoEIsScaled) {
  const Field field{};
  const FieldModel model(field);
  const testing::Parabola f2{9.0, 280.0, 100.0};
  const TabulatedProfile truth = testing::tabulate([&](double h) { return f2.fn2(h); });
  snd::scaler::ScaleResult result;
  snd::scaler::Trace trace;
  for (double f = 4.2; f < 8.9; f += 0.1)
    if (const auto hv = virtual_height(truth, f, Wave::ordinary, model))
      trace.points.push_back({f, *hv, 0, 0, 0, 0});
  result.traces.push_back(trace);

  result.sun_zenith_cos = 0.9;
  const TrueHeightProfile day = profile_of(result, field);
  ASSERT_TRUE(day.assumptions.model_e);
  EXPECT_DOUBLE_EQ(day.assumptions.model_e->critical_mhz, *model_e_critical(0.9));
  EXPECT_TRUE(has_model_e_note(day));

  result.sun_zenith_cos = -0.2;
  EXPECT_FALSE(profile_of(result, field).assumptions.model_e);
  result.sun_zenith_cos = NAN;
  EXPECT_FALSE(profile_of(result, field).assumptions.model_e);

  // An E trace scaled: the measured E stands, no model.
  result.sun_zenith_cos = 0.9;
  snd::scaler::Trace e;
  e.layer = snd::scaler::Layer::E;
  for (double f = 1.5; f < 3.0; f += 0.1) e.points.push_back({f, 105.0 + 5.0 * f, 0, 0, 0, 0});
  result.traces.push_back(e);
  const TrueHeightProfile with_e = profile_of(result, field);
  EXPECT_FALSE(with_e.assumptions.model_e);
  EXPECT_FALSE(has_model_e_note(with_e));
}

}  // namespace
}  // namespace snd::trueheight
