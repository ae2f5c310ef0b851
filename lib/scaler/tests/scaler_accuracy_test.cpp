// One accuracy check of the scaler on a fixed small set of model soundings (a day at hourly
// cadence per tier, a date and seed never used for tuning), with margins below the goals: the
// full table is the accuracy benchmark's.
#include <gtest/gtest.h>

#include "accuracy.h"

namespace {

using snd::scaler::Characteristic;
using C = Characteristic;

double share(int a, int b) {
  return b > 0 ? double(a) / b : 1.0;
}

TEST(ScalerAccuracy, ModelDayWithinMarginsBelowTheGoals) {
  scaleraccuracy::Plan plan;
  plan.dates = {"2024-05-14"};
  plan.seeds = {77};
  plan.cadence_min = 60;
  plan.tiers = {sndmodel::Tier::Clean, sndmodel::Tier::Typical, sndmodel::Tier::Hard};
  const auto tables = scaleraccuracy::measure(plan);
  ASSERT_EQ(tables.size(), 3u);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const auto& table = tables[t];
    SCOPED_TRACE(std::string(sndmodel::tier_name(plan.tiers[t])) + "\n" + table.text());
    ASSERT_EQ(table.soundings, 24);
    auto row = [&](C c) { return table.rows[static_cast<std::size_t>(c)]; };
    const bool hard = plan.tiers[t] == sndmodel::Tier::Hard;
    // foF2: the goals are 95% within 0.2 MHz (clean, typical), 90% within 0.5 MHz (hard).
    if (hard)
      EXPECT_GE(share(row(C::foF2).loose, row(C::foF2).shown), 0.75);
    else
      EXPECT_GE(share(row(C::foF2).tight, row(C::foF2).shown), 0.9);
    if (!hard) {
      for (C c : {C::fxF2, C::foE, C::fmin, C::MUF3000F2, C::hpF, C::hpF2, C::M3000F2})
        EXPECT_GE(share(row(c).tight, row(c).shown), 0.8) << snd::scaler::info(c).column;
    } else {
      // fmin through the hard tier's fading low ends of the traces (goal: 90% within 0.2 MHz).
      EXPECT_GE(share(row(C::fmin).tight, row(C::fmin).shown), 0.8);
    }
    // Values where the truth has none: the goal is at most 2% (here of the soundings).
    for (const auto& ci : snd::scaler::characteristics())
      EXPECT_LE(share(row(ci.id).false_given, table.soundings), hard ? 0.15 : 0.05) << ci.column;
  }
}

}  // namespace
