// Appleton-Hartree group index with its frequency derivative written out: every quantity is
// carried with f d/df of it, so n' = n + f dn/df is exact, not a difference.
#include "appleton_hartree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace snd::trueheight {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

FieldModel::FieldModel(const Field& field)
    : gyro_ref_mhz_(std::max(0.0, field.gyro_mhz)),
      ref_radius_km_(kEarthRadiusKm + field.gyro_height_km) {
  const double dip = std::clamp(std::abs(field.dip_deg), 0.0, kMaxDipDeg) * kDegToRad;
  cos_theta_ = std::sin(dip);
  sin_theta_ = std::cos(dip);
}

double FieldModel::gyrofrequency_at(double height_km) const {
  const double ratio = ref_radius_km_ / (kEarthRadiusKm + height_km);
  return gyro_ref_mhz_ * ratio * ratio * ratio;
}

double group_index(Wave wave, double f_mhz, double eps, double fh_mhz, const FieldModel& field) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (!(eps > 0.0)) return kInf;
  if (!field.has_field() || fh_mhz <= 0.0) return 1.0 / std::sqrt(eps);
  // Each quantity q with its D q = f dq/df: D eps = 2X, D a = -2a, D YL^2 = -2 YL^2.
  const double x = 1.0 - eps, dx_eps = 2.0 * x;
  const double y = fh_mhz / f_mhz;
  const double yt = y * field.sin_theta(), yl = y * field.cos_theta();
  const double a = 0.5 * yt * yt, da = -2.0 * a;
  const double yl2 = yl * yl, dyl2 = -2.0 * yl2;
  const double s = std::sqrt(a * a + yl2 * eps * eps);
  const double ds = (a * da + 0.5 * dyl2 * eps * eps + yl2 * eps * dx_eps) / s;
  double n2, dn2;
  if (wave == Wave::ordinary) {
    // n^2 = 1 - X / (1 + delta), delta = YL^2 eps / (S + a), written as (eps + delta) / (1 + delta)
    // so that nothing cancels as eps goes to 0.
    const double sa = s + a;
    const double delta = yl2 * eps / sa;
    const double ddelta = (dyl2 * eps + yl2 * dx_eps - delta * (ds + da)) / sa;
    const double inv = 1.0 / (1.0 + delta);
    n2 = (eps + delta) * inv;
    dn2 = (dx_eps + ddelta - n2 * ddelta) * inv;
  } else {
    // n^2 = 1 - X eps / (eps - a - S) = (eps^2 - a - S) / (eps - a - S).
    const double den = eps - a - s;
    if (!(den > 0.0)) return kInf;  // at or beyond the upper-hybrid resonance: never reached
    const double num = eps * eps - a - s;
    const double dnum = 2.0 * eps * dx_eps - da - ds, dden = dx_eps - da - ds;
    n2 = num / den;
    dn2 = (dnum - n2 * dden) / den;
  }
  if (!(n2 > 0.0)) return kInf;
  const double n = std::sqrt(n2);
  return n + dn2 / (2.0 * n);
}

double reflection_plasma_frequency(Wave wave, double f_mhz, double fh_mhz) {
  if (wave == Wave::ordinary) return f_mhz;
  if (f_mhz <= fh_mhz) return 0.0;
  return std::sqrt(f_mhz * (f_mhz - fh_mhz));
}

}  // namespace snd::trueheight
