// Bulk drift velocity by least squares: each F-region echo's Doppler velocity is the drift's
// component along the unit vector towards its arrival position.
#include <array>
#include <cmath>

#include "scaler_internal.h"

namespace snd::scaler {
namespace {

constexpr double kFRegionKm = 150.0;
constexpr int kMinEchoes = 8;
// Horizontal components whose standard error exceeds this (m/s) are not given.
constexpr double kMaxHorizontalError = 25.0;

using Mat3 = std::array<std::array<double, 3>, 3>;

double det3(const Mat3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Inverse of a symmetric 3 x 3 matrix by cofactors; false when singular.
bool invert3(const Mat3& m, Mat3& inv) {
  const double d = det3(m);
  if (!(std::fabs(d) > 1e-12)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      inv[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / d;
    }
  return true;
}

}  // namespace

Drift fit_drift(const std::vector<Echo>& echoes) {
  Drift out;
  struct Sample {
    std::array<double, 3> u;
    double v;
  };
  std::vector<Sample> samples;
  for (const Echo& e : echoes) {
    if (e.cls != EchoClass::Valid || e.trace < 0 || e.range_km < kFRegionKm) continue;
    const double ux = e.east_km / e.range_km, uy = e.north_km / e.range_km;
    const double uz2 = 1.0 - ux * ux - uy * uy;
    if (!(uz2 > 0)) continue;
    samples.push_back({{ux, uy, std::sqrt(uz2)}, e.doppler_mps});
  }
  out.echoes = int(samples.size());
  if (out.echoes < kMinEchoes) {
    out.reason = "fewer than 8 F-region echoes";
    return out;
  }
  Mat3 a{};
  std::array<double, 3> b{};
  for (const Sample& s : samples)
    for (int i = 0; i < 3; ++i) {
      b[i] += s.u[i] * s.v;
      for (int j = 0; j < 3; ++j) a[i][j] += s.u[i] * s.u[j];
    }
  Mat3 inv{};
  std::array<double, 3> v{NAN, NAN, NAN};
  bool horizontal = invert3(a, inv);
  if (horizontal) {
    for (int i = 0; i < 3; ++i) v[i] = inv[i][0] * b[0] + inv[i][1] * b[1] + inv[i][2] * b[2];
    double ss = 0;
    for (const Sample& s : samples) {
      const double m = s.v - (s.u[0] * v[0] + s.u[1] * v[1] + s.u[2] * v[2]);
      ss += m * m;
    }
    const double var = ss / std::max(1, out.echoes - 3);
    horizontal = std::sqrt(var * inv[0][0]) <= kMaxHorizontalError &&
                 std::sqrt(var * inv[1][1]) <= kMaxHorizontalError;
  }
  if (!horizontal) {
    // The echoes' directions cannot tell the horizontal drift: the vertical one alone.
    v = {NAN, NAN, b[2] / a[2][2]};
  }
  double ss = 0;
  for (const Sample& s : samples) {
    const double model = horizontal ? s.u[0] * v[0] + s.u[1] * v[1] + s.u[2] * v[2] : s.u[2] * v[2];
    ss += (s.v - model) * (s.v - model);
  }
  out.valid = true;
  out.vx = v[0];
  out.vy = v[1];
  out.vz = v[2];
  out.residual_mps = std::sqrt(ss / out.echoes);
  return out;
}

}  // namespace snd::scaler
