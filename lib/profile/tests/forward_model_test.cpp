// The forward problem: virtual heights of tabulated and laminated profiles against the parabolic
// layer's closed form, the extraordinary wave's reflection, and the two integrations with field.
#include <gtest/gtest.h>

#include <cmath>

#include "laminated_profile.h"
#include "appleton_hartree.h"
#include "model_profiles.h"
#include "forward_model.h"

namespace snd::trueheight {
namespace {

using testing::Parabola;
using testing::tabulate;

const Parabola kF2{8.0, 300.0, 100.0};
const Field kNoField{};
const Field kField{1.3, 0.0, 60.0};

// The parabola's underside as one laminated piece on free space.
std::vector<ProfilePiece> parabola_pieces(const Parabola& p) {
  return {{0.0, 0.0, p.hm - p.ym, 0.0, 0.0}, {p.fc, p.hm - p.ym, p.hm, 0.0, p.fc}};
}

TEST(VirtualHeight, ParabolicLayerWithoutFieldMatchesClosedForm) {
  const FieldModel field(kNoField);
  const TabulatedProfile tab = tabulate([](double h) { return kF2.fn2(h); });
  const auto pieces = parabola_pieces(kF2);
  for (double x : {0.1, 0.3, 0.5, 0.7, 0.9, 0.95, 0.99, 0.999}) {
    const double f = x * kF2.fc;
    const double exact = kF2.virtual_height(f);
    const auto tabulated = virtual_height(tab, f, Wave::ordinary, field);
    const auto laminated = laminated_virtual_height(pieces, f, Wave::ordinary, field);
    ASSERT_TRUE(tabulated && laminated) << x;
    EXPECT_NEAR(*tabulated, exact, x < 0.99 ? 0.01 : 0.05) << x;
    EXPECT_NEAR(*laminated, exact, 1e-6 * exact) << x;
  }
  EXPECT_FALSE(virtual_height(tab, 1.01 * kF2.fc, Wave::ordinary, field));
  EXPECT_FALSE(laminated_virtual_height(pieces, 1.01 * kF2.fc, Wave::ordinary, field));
}

TEST(VirtualHeight, GroupIndexLimits) {
  const FieldModel none(kNoField), field(kField);
  // Without field n' = 1/sqrt(1 - X); far from the plasma both waves travel as in free space.
  EXPECT_NEAR(group_index(Wave::ordinary, 5.0, 0.36, 0.0, none), 1.0 / 0.6, 1e-12);
  EXPECT_NEAR(group_index(Wave::ordinary, 20.0, 1.0 - 1e-9, 1.3, field), 1.0, 1e-6);
  EXPECT_NEAR(group_index(Wave::extraordinary, 20.0, 1.0 - 1e-9, 1.3, field), 1.0, 1e-6);
  // The ordinary wave reflects at X = 1, the extraordinary one at X = 1 - Y.
  EXPECT_TRUE(std::isinf(group_index(Wave::ordinary, 5.0, 0.0, 1.3, field)));
  EXPECT_TRUE(std::isinf(group_index(Wave::extraordinary, 5.0, 1.3 / 5.0, 1.3, field)));
  EXPECT_TRUE(std::isfinite(group_index(Wave::extraordinary, 5.0, 1.3 / 5.0 + 1e-6, 1.3, field)));
  EXPECT_DOUBLE_EQ(reflection_plasma_frequency(Wave::extraordinary, 5.0, 4.2), 2.0);
}

// The Appleton-Hartree phase index in its textbook form, for the derivative below.
double phase_index(Wave wave, double f, double fn, double fh, const FieldModel& field) {
  const double x = fn * fn / (f * f), y = fh / f;
  const double yt = y * field.sin_theta(), yl = y * field.cos_theta();
  const double half_yt2 = yt * yt / (2.0 * (1.0 - x));
  const double root = std::sqrt(half_yt2 * half_yt2 + yl * yl);
  const double sign = wave == Wave::ordinary ? 1.0 : -1.0;
  return std::sqrt(1.0 - x / (1.0 - half_yt2 + sign * root));
}

TEST(VirtualHeight, GroupIndexIsTheFrequencyDerivativeOfThePhaseIndex) {
  // n' = d(n f)/df at fixed plasma and gyrofrequency, against a central difference, over both
  // waves, low and high dips, far from reflection and close to it.
  for (double dip : {20.0, 60.0, 85.0}) {
    const FieldModel field(Field{1.3, 0.0, dip});
    for (Wave wave : {Wave::ordinary, Wave::extraordinary})
      for (double f : {2.0, 5.0, 9.0})
        for (double frac : {0.2, 0.6, 0.9, 0.99}) {
          const double fh = 1.25;
          const double fr = reflection_plasma_frequency(wave, f, fh);
          const double fn = frac * fr;
          const double step = 1e-5 * f;
          const double d = ((f + step) * phase_index(wave, f + step, fn, fh, field) -
                            (f - step) * phase_index(wave, f - step, fn, fh, field)) /
                           (2.0 * step);
          const double eps = 1.0 - fn * fn / (f * f);
          EXPECT_NEAR(group_index(wave, f, eps, fh, field), d, 1e-6 * d)
              << "dip " << dip << " f " << f << " fn/fr " << frac;
        }
  }
}

TEST(VirtualHeight, ExtraordinaryReflectsWhereThePlasmaFrequencyMeetsItsCondition) {
  const FieldModel field(kField);
  const TabulatedProfile tab = tabulate([](double h) { return kF2.fn2(h); });
  for (double f : {3.0, 5.0, 8.0}) {
    const auto hr = reflection_height(tab, f, Wave::extraordinary, field);
    ASSERT_TRUE(hr) << f;
    const double fh = field.gyrofrequency_at(*hr);
    EXPECT_NEAR(kF2.fn2(*hr), f * (f - fh), 1e-6 * f * f) << f;
    // Above the O trace's cusp the X wave still reflects below the peak.
    EXPECT_LT(*hr, kF2.hm);
  }
}

TEST(VirtualHeight, TabulatedAndLaminatedAgreeWithField) {
  const FieldModel field(kField);
  const TabulatedProfile tab = tabulate([](double h) { return kF2.fn2(h); });
  const auto pieces = parabola_pieces(kF2);
  for (Wave wave : {Wave::ordinary, Wave::extraordinary}) {
    for (double x : {0.2, 0.5, 0.8, 0.95, 0.99}) {
      const double f = wave == Wave::ordinary ? x * kF2.fc : x * kF2.fc + 0.6;
      const auto tabulated = virtual_height(tab, f, wave, field);
      const auto laminated = laminated_virtual_height(pieces, f, wave, field);
      ASSERT_TRUE(tabulated && laminated) << f;
      EXPECT_NEAR(*tabulated, *laminated, 0.05) << (wave == Wave::ordinary ? "O " : "X ") << f;
    }
  }
}

}  // namespace
}  // namespace snd::trueheight
