// Appleton-Hartree indices (see magnetoionic.h).
//
// With u = 1 - X, YL = Y sin I, YT = Y cos I, Delta = sqrt(YT^4 + 4 u^2 YL^2), g = Delta + YT^2:
//   n^2 = 1 - X / D,  D_O = 1 + 2 u YL^2 / g,  D_X = 1 - g / (2 u)
// (the ordinary form rationalised so nothing cancels as u -> 0). The group index is
//   mu' = n + f dn/df = [1 - (X / D^2) (X dD/dX + (Y/2) dD/dY)] / n,
// since X goes as f^-2 and Y as f^-1.
#include "magnetoionic.h"

#include <cmath>
#include <numbers>

namespace sndmodel {

FieldAngle FieldAngle::from_dip_deg(double dip_deg) {
  const double rad = dip_deg * std::numbers::pi / 180.0;
  return {std::fabs(std::sin(rad)), std::fabs(std::cos(rad))};
}

double WaveIndex::group() const {
  return n2 > 0.0 ? numerator / std::sqrt(n2) : INFINITY;
}

WaveIndex appleton_hartree(Mode mode, double x, double y, FieldAngle field) {
  constexpr double kNoField = 1e-12;
  if (y < kNoField) return {1.0 - x, 1.0};
  const double yl = y * field.sin_dip;
  const double yt = y * field.cos_dip;
  const double yl2 = yl * yl;
  const double yt2 = yt * yt;
  const double u = 1.0 - x;
  const double delta = std::sqrt(yt2 * yt2 + 4.0 * u * u * yl2);
  const double g = delta + yt2;
  // x dDelta/dx and (y/2) dDelta/dy.
  const double x_ddelta = -4.0 * u * x * yl2 / delta;
  const double y_ddelta = (yt2 * yt2 + 2.0 * u * u * yl2) / delta;
  double d, x_dd, y_dd, d_minus_x;
  if (mode == Mode::Ordinary) {
    d = 1.0 + 2.0 * u * yl2 / g;
    x_dd = 2.0 * yl2 * (-x * g - u * x_ddelta) / (g * g);
    y_dd = 2.0 * u * yl2 * (delta - y_ddelta) / (g * g);
    d_minus_x = u * (1.0 + 2.0 * yl2 / g);
  } else {
    d = 1.0 - g / (2.0 * u);
    x_dd = -(u * x_ddelta + x * g) / (2.0 * u * u);
    y_dd = -(y_ddelta + yt2) / (2.0 * u);
    // u - g / (2u) rationalised: zero exactly at u = Y.
    d_minus_x = 2.0 * u * (u * u - y * y) / (2.0 * u * u - yt2 + delta);
  }
  return {d_minus_x / d, 1.0 - x / (d * d) * (x_dd + y_dd)};
}

}  // namespace sndmodel
