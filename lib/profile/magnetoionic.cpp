// Appleton-Hartree group index by forward differentiation in the wave frequency: every quantity
// carries its value and its derivative in f, so n' = n + f dn/df is exact, not a difference.
#include "magnetoionic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace snd::trueheight {

namespace {

// A value and its derivative with respect to the wave frequency.
struct Dual {
  double v;
  double d;
};
Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
Dual sqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, a.d / (2.0 * r)};
}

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
  const double x = 1.0 - eps;
  // d/df: X = fN^2/f^2 falls as 1/f^2 (so eps = 1 - X rises), Y = fH/f falls as 1/f.
  const Dual E{eps, 2.0 * x / f_mhz};
  const double y = fh_mhz / f_mhz;
  const Dual YT{y * field.sin_theta(), -y * field.sin_theta() / f_mhz};
  const Dual YL{y * field.cos_theta(), -y * field.cos_theta() / f_mhz};
  const Dual half{0.5, 0.0};
  const Dual a = half * YT * YT;
  const Dual S = sqrt(a * a + YL * YL * E * E);
  Dual n2{0.0, 0.0};
  if (wave == Wave::ordinary) {
    // n^2 = 1 - X / (1 + delta), delta = YL^2 eps / (S + a), written as (eps + delta) / (1 + delta)
    // so that nothing cancels as eps goes to 0.
    const Dual delta = YL * YL * E / (S + a);
    const Dual one{1.0, 0.0};
    n2 = (E + delta) / (one + delta);
  } else {
    // n^2 = 1 - X eps / (eps - a - S) = (eps^2 - a - S) / (eps - a - S).
    const Dual den = E - a - S;
    if (!(den.v > 0.0)) return kInf;  // at or beyond the upper-hybrid resonance: never reached
    n2 = (E * E - a - S) / den;
  }
  if (!(n2.v > 0.0)) return kInf;
  const Dual n = sqrt(n2);
  return n.v + f_mhz * n.d;
}

double reflection_plasma_frequency(Wave wave, double f_mhz, double fh_mhz) {
  if (wave == Wave::ordinary) return f_mhz;
  if (f_mhz <= fh_mhz) return 0.0;
  return std::sqrt(f_mhz * (f_mhz - fh_mhz));
}

}  // namespace snd::trueheight
