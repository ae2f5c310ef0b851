// Virtual heights by quadrature (see virtual_height.h).
#include "virtual_height.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sndmodel {
namespace {

constexpr double kGridStepKm = 0.5;
constexpr int kMaxPieces = 64;

// Gauss-Kronrod 7-15 nodes and weights on [-1, 1] (positive half; node 0 is the centre).
constexpr std::array<double, 8> kNodes = {
    0.000000000000000000000000000000000, 0.207784955007898467600689403773245,
    0.405845151377397166906606412076961, 0.586087235467691130294144845693013,
    0.741531185599394439863864773280788, 0.864864423359769072789712788640926,
    0.949107912342758524526189684047851, 0.991455371120812639206854697526329};
constexpr std::array<double, 8> kKronrod = {
    0.209482141084727828012999174891714, 0.204432940075298892414161999234649,
    0.190350578064785409913256402421014, 0.169004726639267902826583426598550,
    0.140653259715525918745189590510238, 0.104790010322250183839876322541518,
    0.063092092629978553290700663189204, 0.022935322010529224963732008058970};
// Gauss weights of the odd Kronrod nodes 0, 2, 4, 6.
constexpr std::array<double, 4> kGauss = {
    0.417959183673469387755102040816327, 0.381830050505118944950369775488975,
    0.279705391489276667901467771423780, 0.129484966168869693270611432679082};

template <class F>
double gk15(const F& f, double a, double b, double& error) {
  const double c = 0.5 * (a + b), r = 0.5 * (b - a);
  const double fc = f(c);
  double k = fc * kKronrod[0], g = fc * kGauss[0];
  for (int i = 1; i < 8; ++i) {
    const double s = f(c - r * kNodes[i]) + f(c + r * kNodes[i]);
    k += kKronrod[i] * s;
    if (i % 2 == 0) g += kGauss[i / 2] * s;
  }
  error = std::fabs((k - g) * r);
  return k * r;
}

// Globally adaptive: the interval of largest error estimate is halved until the sum of the
// estimates meets the tolerance or the interval budget is spent (a wave at the very critical
// frequency has a diverging path; the budget bounds its cost).
template <class F>
double adaptive(const F& f, double a, double b, double tolerance) {
  struct Piece {
    double a, b, value, error;
  };
  std::array<Piece, kMaxPieces> pieces;
  int n = 1;
  double error;
  pieces[0] = {a, b, gk15(f, a, b, error), 0.0};
  pieces[0].error = error;
  for (;;) {
    double total_error = 0.0;
    int worst = 0;
    for (int i = 0; i < n; ++i) {
      total_error += pieces[i].error;
      if (pieces[i].error > pieces[worst].error) worst = i;
    }
    if (total_error <= tolerance || n == kMaxPieces) break;
    const Piece w = pieces[worst];
    const double m = 0.5 * (w.a + w.b);
    double e1, e2;
    const double v1 = gk15(f, w.a, m, e1);
    const double v2 = gk15(f, m, w.b, e2);
    pieces[worst] = {w.a, m, v1, e1};
    pieces[n++] = {m, w.b, v2, e2};
  }
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += pieces[i].value;
  return sum;
}

}  // namespace

VirtualHeights::VirtualHeights(const Profile& profile, double tolerance_km)
    : profile_(profile), tolerance_km_(tolerance_km) {
  for (double h = kBottomKm; h <= kTopKm; h += kGridStepKm) grid_km_.push_back(h);
  for (int k = 0; k < kLayerCount; ++k) {
    const Layer& l = profile.layer(static_cast<LayerId>(k));
    if (l.present && l.hm_km > kBottomKm && l.hm_km < kTopKm) grid_km_.push_back(l.hm_km);
  }
  std::sort(grid_km_.begin(), grid_km_.end());
  for (double h : grid_km_) {
    grid_fn2_.push_back(profile.fn2(h));
    grid_gyro_.push_back(profile.gyro_mhz(h));
  }
  // Local maxima of fN^2 on the grid (layer peaks beneath a reflection are where the group index
  // of a wave just above that layer's critical frequency peaks).
  for (size_t i = 1; i + 1 < grid_km_.size(); ++i) {
    const double v = grid_fn2_[i];
    if (v > 0.0 && v >= grid_fn2_[i - 1] && v > grid_fn2_[i + 1]) {
      peaks_km_.push_back(grid_km_[i]);
    }
  }
}

double VirtualHeights::turning_excess(Mode mode, double f, double h) const {
  const double fn2 = profile_.fn2(h);
  return mode == Mode::Ordinary ? fn2 - f * f : fn2 - f * (f - profile_.gyro_mhz(h));
}

std::optional<double> VirtualHeights::reflection_height(Mode mode, double f) const {
  if (f <= 0.0) return std::nullopt;
  // The extraordinary wave turns at X = 1 - Y only where it is above the gyrofrequency.
  if (mode == Mode::Extraordinary && f <= profile_.gyro_mhz(kBottomKm)) return std::nullopt;
  const double f2 = f * f;
  for (size_t i = 1; i < grid_km_.size(); ++i) {
    const double need = mode == Mode::Ordinary ? f2 : f * (f - grid_gyro_[i]);
    if (grid_fn2_[i] < need) continue;
    double lo = grid_km_[i - 1], hi = grid_km_[i];
    for (int k = 0; k < 60 && hi - lo > 1e-9; ++k) {
      const double m = 0.5 * (lo + hi);
      (turning_excess(mode, f, m) >= 0.0 ? hi : lo) = m;
    }
    return lo;
  }
  return std::nullopt;
}

double VirtualHeights::group_index(Mode mode, double f, double h) const {
  const double x = profile_.fn2(h) / (f * f);
  const double y = profile_.gyro_mhz(h) / f;
  return appleton_hartree(mode, x, y, profile_.angle()).group();
}

double VirtualHeights::group_path(Mode mode, double f, double hr) const {
  // Free space below the ionisation, then the pieces between the layer peaks the wave passes.
  double path = kBottomKm;
  double from = kBottomKm;
  auto mu = [&](double h) { return group_index(mode, f, h); };
  for (double peak : peaks_km_) {
    if (peak >= hr - kGridStepKm) break;
    path += adaptive(mu, from, peak, tolerance_km_);
    from = peak;
  }
  // The last piece up to the reflection: h = hr - t^2, dh = 2t dt, mu' ~ 1/t near t = 0.
  auto in_t = [&](double t) {
    const double h = hr - t * t;
    const double x = profile_.fn2(h) / (f * f);
    const double y = profile_.gyro_mhz(h) / f;
    const WaveIndex w = appleton_hartree(mode, x, y, profile_.angle());
    if (w.n2 <= 0.0) return 0.0;
    return 2.0 * t * w.numerator / std::sqrt(w.n2);
  };
  path += adaptive(in_t, 0.0, std::sqrt(hr - from), tolerance_km_);
  return path;
}

std::optional<Reflection> VirtualHeights::reflect(Mode mode, double f) const {
  const auto hr = reflection_height(mode, f);
  if (!hr) return std::nullopt;
  return Reflection{*hr, group_path(mode, f, *hr), profile_.dominant(*hr)};
}

}  // namespace sndmodel
