// The magnetoionic physics of the model: the group index against the derivative of f n, virtual
// heights against the closed form of a parabolic layer without field, and the reflection levels
// of the two waves with the field.
#include <gtest/gtest.h>

#include <cmath>

#include "magnetoionic.h"
#include "virtual_height.h"

namespace {

using sndmodel::appleton_hartree;
using sndmodel::FieldAngle;
using sndmodel::Layer;
using sndmodel::LayerShape;
using sndmodel::Mode;
using sndmodel::Profile;
using sndmodel::VirtualHeights;

// f n(f) of a medium of plasma frequency fn and gyrofrequency fh, by the textbook formula.
double f_times_n(Mode mode, double f, double fn, double fh, FieldAngle a) {
  const double x = fn * fn / (f * f), y = fh / f;
  const double yt = y * a.cos_dip, yl = y * a.sin_dip;
  const double s = std::sqrt(std::pow(yt, 4) / (4 * (1 - x) * (1 - x)) + yl * yl);
  const double d = 1 - yt * yt / (2 * (1 - x)) + (mode == Mode::Ordinary ? s : -s);
  return f * std::sqrt(1 - x / d);
}

TEST(AppletonHartree, GroupIndexIsTheDerivativeOfFTimesN) {
  const FieldAngle a = FieldAngle::from_dip_deg(63.0);
  for (Mode mode : {Mode::Ordinary, Mode::Extraordinary}) {
    for (double f : {2.0, 4.5, 9.0}) {
      for (double ratio : {0.2, 0.6, 0.85}) {
        const double fh = 1.2;
        // A plasma frequency below the wave's turning point.
        const double fn = mode == Mode::Ordinary ? ratio * f : ratio * std::sqrt(f * (f - fh));
        const double d = 1e-6 * f;
        const double numeric =
            (f_times_n(mode, f + d, fn, fh, a) - f_times_n(mode, f - d, fn, fh, a)) / (2 * d);
        const auto w = appleton_hartree(mode, fn * fn / (f * f), fh / f, a);
        EXPECT_NEAR(std::sqrt(w.n2), f_times_n(mode, f, fn, fh, a) / f, 1e-12);
        EXPECT_NEAR(w.group(), numeric, 1e-6 * numeric) << f << " " << ratio;
      }
    }
  }
}

TEST(AppletonHartree, LongitudinalAndNoFieldLimits) {
  // Along the field the two waves see n^2 = 1 - X / (1 +- Y).
  const FieldAngle along = FieldAngle::from_dip_deg(90.0);
  EXPECT_NEAR(appleton_hartree(Mode::Ordinary, 0.5, 0.2, along).n2, 1 - 0.5 / 1.2, 1e-12);
  EXPECT_NEAR(appleton_hartree(Mode::Extraordinary, 0.5, 0.2, along).n2, 1 - 0.5 / 0.8, 1e-12);
  const auto w = appleton_hartree(Mode::Ordinary, 0.75, 0.0, along);
  EXPECT_DOUBLE_EQ(w.n2, 0.25);
  EXPECT_DOUBLE_EQ(w.group(), 2.0);
}

Profile parabolic(double fc, double hm, double ym, double gyro) {
  Layer l;
  l.present = true;
  l.shape = LayerShape::Parabolic;
  l.fc_mhz = fc;
  l.hm_km = hm;
  l.ym_km = ym;
  return Profile({Layer{}, Layer{}, l}, {gyro, 60.0});
}

TEST(VirtualHeight, ParabolicLayerWithoutFieldMatchesTheClosedForm) {
  for (double ym : {50.0, 100.0, 150.0}) {
    const double fc = 8.0, hm = 300.0;
    const Profile p = parabolic(fc, hm, ym, 0.0);
    const VirtualHeights vh(p, 1e-5);
    for (double x : {0.05, 0.3, 0.6, 0.9, 0.97, 0.99, 0.995, 0.999}) {
      const double f = x * fc;
      const double expected = hm - ym + 0.5 * ym * x * std::log((1 + x) / (1 - x));
      const auto r = vh.reflect(Mode::Ordinary, f);
      ASSERT_TRUE(r.has_value());
      EXPECT_NEAR(r->virtual_km, expected, 0.01) << ym << " " << x;
      EXPECT_NEAR(r->true_km, hm - ym * std::sqrt(1 - x * x), 1e-6);
    }
    EXPECT_FALSE(vh.reflect(Mode::Ordinary, 1.001 * fc).has_value());
  }
}

TEST(VirtualHeight, ExtraordinaryWaveTurnsWhereXIsOneMinusY) {
  const double fc = 8.0, hm = 300.0, ym = 100.0, gyro = 1.4;
  const Profile p = parabolic(fc, hm, ym, gyro);
  const VirtualHeights vh(p, 1e-5);
  for (double f : {2.5, 5.0, 8.0, 8.4}) {
    // Newton on fN^2(h) - f (f - fH(h)) from the bottom of the layer.
    double h = hm - ym * 0.999;
    for (int k = 0; k < 50; ++k) {
      const double z = (h - hm) / ym;
      const double r = sndmodel::kEarthRadiusKm / (sndmodel::kEarthRadiusKm + h);
      const double g = fc * fc * (1 - z * z) - f * (f - gyro * r * r * r);
      const double dg = -2 * fc * fc * z / ym -
                        f * gyro * 3 * r * r * r / (sndmodel::kEarthRadiusKm + h);
      h -= g / dg;
    }
    const auto x = vh.reflect(Mode::Extraordinary, f);
    const auto o = vh.reflect(Mode::Ordinary, f);
    ASSERT_TRUE(x.has_value()) << f;
    EXPECT_NEAR(x->true_km, h, 1e-6);
    // The X wave turns lower than the O wave of the same frequency, and its trace is about the
    // O trace moved up in frequency by half the gyrofrequency.
    if (o) {
      EXPECT_LT(x->true_km, o->true_km);
    }
    if (f > fc) continue;  // near its cusp the trace is too steep for the comparison
    const auto shifted = vh.reflect(Mode::Ordinary, f - 0.5 * p.gyro_mhz(x->true_km));
    ASSERT_TRUE(shifted.has_value());
    EXPECT_NEAR(x->virtual_km, shifted->virtual_km, 0.04 * shifted->virtual_km) << f;
  }
  // The X cusp lies about fH/2 above foF2.
  const double fh = p.gyro_mhz(hm);
  const double fx = 0.5 * fh + std::sqrt(0.25 * fh * fh + fc * fc);
  EXPECT_TRUE(vh.reflect(Mode::Extraordinary, fx - 0.001).has_value());
  EXPECT_FALSE(vh.reflect(Mode::Extraordinary, fx + 0.001).has_value());
}

}  // namespace
