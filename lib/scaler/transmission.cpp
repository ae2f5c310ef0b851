// MUF for a ground distance by the tangency of the transmission curve with the O trace: the
// wave that reflects at vertical frequency f at virtual height h' also reflects, by the secant
// law and Martyn's theorem, an oblique wave of f sec(phi) over the distance, phi the angle of
// incidence at a mirror at h' above the path's midpoint. The transmission curve of frequency F
// touches the trace where f sec(phi(h'(f))) is greatest: that greatest value is the MUF.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "scaler.h"

namespace snd::scaler {
namespace {

// Points evaluated between neighbouring trace points (linear in frequency and height).
constexpr int kSubdivisions = 16;

}  // namespace

namespace {

// The half-angle of the path at the Earth's centre, by its sine and cosine.
struct HalfAngle {
  double sin, cos;
  explicit HalfAngle(double d)
      : sin(std::sin(d / (2.0 * kEarthRadiusKm))), cos(std::cos(d / (2.0 * kEarthRadiusKm))) {}
};

double secant_at(double h, const HalfAngle& theta) {
  if (!(h > 0)) return NAN;
  const double r = kEarthRadiusKm, rh = kEarthRadiusKm + h;
  const double slant = std::sqrt(r * r + rh * rh - 2.0 * r * rh * theta.cos);
  const double sin_phi = r * theta.sin / slant;
  return 1.0 / std::sqrt(std::max(1e-12, 1.0 - sin_phi * sin_phi));
}

}  // namespace

double secant_curved(double h, double d) {
  if (!(d >= 0)) return NAN;
  return secant_at(h, HalfAngle(d));
}

double secant_flat(double h, double d) {
  if (!(h > 0) || !(d >= 0)) return NAN;
  const double x = d / (2.0 * h);
  return std::sqrt(1.0 + x * x);
}

Tangency transmission_tangency(std::span<const TracePoint> trace, double d, bool curved) {
  Tangency t;
  if (trace.size() < 2) return t;
  const HalfAngle theta(d);
  auto muf = [&](double f, double h) {
    return f * (curved ? secant_at(h, theta) : secant_flat(h, d));
  };
  auto at = [&](std::size_t i, int k) {
    const TracePoint& a = trace[i];
    const TracePoint& b = trace[i + 1];
    const double x = double(k) / kSubdivisions;
    const double f = a.freq_mhz + x * (b.freq_mhz - a.freq_mhz);
    const double h = a.range_km + x * (b.range_km - a.range_km);
    return Tangency{muf(f, h), f, h};
  };
  // The secant falls as the height rises, so no point of a segment exceeds its greatest
  // frequency times the secant at its lowest height: segments are tried by falling bound until
  // the bound is below the best found. With the earliest of equal greatest values kept, this
  // is the plain scan's result.
  bool plain = false;
  for (const TracePoint& p : trace)
    plain = plain || !(p.freq_mhz >= 0 && std::isfinite(p.freq_mhz) && p.range_km > 0 &&
                       std::isfinite(p.range_km));
  if (plain) {
    for (std::size_t i = 0; i + 1 < trace.size(); ++i)
      for (int k = 0; k <= kSubdivisions; ++k) {
        const Tangency m = at(i, k);
        if (std::isnan(t.muf_mhz) || m.muf_mhz > t.muf_mhz) t = m;
      }
    return t;
  }
  // A margin far beyond the rounding of the interpolation.
  constexpr double kBoundMargin = 1e-9;
  std::vector<std::pair<double, std::size_t>> bounds;
  bounds.reserve(trace.size() - 1);
  for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
    const TracePoint& a = trace[i];
    const TracePoint& b = trace[i + 1];
    const double bound = muf(std::max(a.freq_mhz, b.freq_mhz), std::min(a.range_km, b.range_km));
    bounds.push_back({bound * (1 + kBoundMargin), i});
  }
  std::sort(bounds.begin(), bounds.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  std::size_t best_index = 0;
  for (const auto& [bound, i] : bounds) {
    if (!std::isnan(t.muf_mhz) && bound < t.muf_mhz) break;
    for (int k = 0; k <= kSubdivisions; ++k) {
      const Tangency m = at(i, k);
      const std::size_t index = i * (kSubdivisions + 1) + std::size_t(k);
      if (std::isnan(t.muf_mhz) || m.muf_mhz > t.muf_mhz ||
          (m.muf_mhz == t.muf_mhz && index < best_index)) {
        t = m;
        best_index = index;
      }
    }
  }
  return t;
}

}  // namespace snd::scaler
