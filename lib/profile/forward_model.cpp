// Virtual heights of a tabulated profile. Each segment is integrated by Gauss-Legendre; where the
// wave's reflection condition w = 1 - X (- Y for the extraordinary wave) falls towards 0 across a
// segment, h = h0 - s^2 about the point where w would vanish makes the 1/sqrt(w) integrand smooth.
#include "forward_model.h"

#include <cmath>
#include <cstddef>

#include "gauss_legendre.h"

namespace snd::trueheight {

namespace {

constexpr int kBisections = 60;

// Reflection condition and group index of one wave in one profile, by height.
class Medium {
 public:
  Medium(const TabulatedProfile& p, double f, Wave wave, const FieldModel& field)
      : p_(p), f_(f), wave_(wave), field_(field) {}

  double fn2_at(std::size_t seg, double h) const {
    const double h0 = p_.height_km[seg], h1 = p_.height_km[seg + 1];
    const double a = p_.plasma_mhz[seg] * p_.plasma_mhz[seg];
    const double b = p_.plasma_mhz[seg + 1] * p_.plasma_mhz[seg + 1];
    const double t = h1 > h0 ? (h - h0) / (h1 - h0) : 1.0;
    return a + (b - a) * t;
  }
  double eps_at(std::size_t seg, double h) const { return 1.0 - fn2_at(seg, h) / (f_ * f_); }
  double w_at(std::size_t seg, double h) const {
    const double eps = eps_at(seg, h);
    return wave_ == Wave::ordinary ? eps : eps - field_.gyrofrequency_at(h) / f_;
  }
  double index_at(std::size_t seg, double h) const {
    return group_index(wave_, f_, eps_at(seg, h), field_.gyrofrequency_at(h), field_);
  }

 private:
  const TabulatedProfile& p_;
  double f_;
  Wave wave_;
  const FieldModel& field_;
};

// Group path across [ha, hb] of segment seg, w falling to w_b at hb (w_b = 0 at reflection).
double segment_path(const Medium& m, std::size_t seg, double ha, double hb, double wa, double wb) {
  if (!(hb > ha)) return 0.0;
  if (wb < 0.5 * wa) {
    // Where the linear trend of w reaches zero, at or above hb.
    const double hz = wb <= 0.0 ? hb : hb + wb * (hb - ha) / (wa - wb);
    const double s0 = std::sqrt(hz - hb), s1 = std::sqrt(hz - ha);
    return gauss8(s0, s1, [&](double s) { return m.index_at(seg, hz - s * s) * 2.0 * s; });
  }
  return gauss8(ha, hb, [&](double h) { return m.index_at(seg, h); });
}

struct Walk {
  double path_km;
  double reflection_km;
};

std::optional<Walk> walk(const TabulatedProfile& p, double f, Wave wave, const FieldModel& field) {
  const std::size_t n = std::min(p.height_km.size(), p.plasma_mhz.size());
  if (n < 2 || !(f > 0.0)) return std::nullopt;
  if (wave == Wave::extraordinary && f <= field.gyrofrequency_at(p.height_km[0]))
    return std::nullopt;
  const Medium m(p, f, wave, field);
  double path = p.height_km[0];
  for (std::size_t seg = 0; seg + 1 < n; ++seg) {
    const double ha = p.height_km[seg], hb = p.height_km[seg + 1];
    const double wa = m.w_at(seg, ha), wb = m.w_at(seg, hb);
    if (wa <= 0.0) return Walk{path, ha};
    if (wb > 0.0) {
      path += segment_path(m, seg, ha, hb, wa, wb);
      continue;
    }
    double lo = ha, hi = hb;
    for (int i = 0; i < kBisections && hi - lo > 1e-10; ++i) {
      const double mid = 0.5 * (lo + hi);
      (m.w_at(seg, mid) > 0.0 ? lo : hi) = mid;
    }
    const double hr = 0.5 * (lo + hi);
    return Walk{path + segment_path(m, seg, ha, hr, wa, 0.0), hr};
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> virtual_height(const TabulatedProfile& profile, double f_mhz, Wave wave,
                                     const FieldModel& field) {
  const auto w = walk(profile, f_mhz, wave, field);
  if (!w) return std::nullopt;
  return w->path_km;
}

std::optional<double> reflection_height(const TabulatedProfile& profile, double f_mhz, Wave wave,
                                        const FieldModel& field) {
  const auto w = walk(profile, f_mhz, wave, field);
  if (!w) return std::nullopt;
  return w->reflection_km;
}

}  // namespace snd::trueheight
