// Group paths through laminated pieces. With q = (f^2 - fc^2)/fc^2 (the extraordinary wave's
// reflection shifts it by f fH/fc^2), 1 - X (- Y) = fc^2 (u^2 + q)/f^2 across a piece: u = r cosh t
// (q = -r^2 < 0) or u = r sinh t (q = r^2 > 0) turns du/sqrt(u^2 + q) into dt, leaving a smooth
// integrand in t however near the wave is to reflection or to the layer's peak.
#include "laminated_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gauss_legendre.h"

namespace snd::trueheight {

namespace {

constexpr double kMinQ = 1e-14;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kGyroIterations = 6;
// Below this X across a piece the group index is nearly 1 + X/2: four points integrate it.
constexpr double kSmoothX = 0.5;
constexpr double kFlatX = 0.15;

double u_of(double fn, double fc) {
  const double r = fn / fc;
  return std::sqrt(std::max(0.0, 1.0 - r * r));
}

}  // namespace

double piece_plasma_frequency(const ProfilePiece& p, double h) {
  if (p.fc_mhz <= 0.0) return 0.0;
  if (!(p.h_hi_km > p.h_lo_km)) return p.fn_hi_mhz;
  const double ua = u_of(p.fn_lo_mhz, p.fc_mhz), ub = u_of(p.fn_hi_mhz, p.fc_mhz);
  const double t = std::clamp((h - p.h_lo_km) / (p.h_hi_km - p.h_lo_km), 0.0, 1.0);
  const double u = ua + (ub - ua) * t;
  return p.fc_mhz * std::sqrt(std::max(0.0, 1.0 - u * u));
}

PiecePath piece_group_path(const ProfilePiece& p, double f, Wave wave, const FieldModel& field) {
  const double dh = p.h_hi_km - p.h_lo_km;
  if (p.fc_mhz <= 0.0) return {std::max(0.0, dh), false, 0.0};
  if (!(dh > 0.0)) {
    // No thickness: a step in plasma frequency, which reflects the wave if it reaches it.
    const double fr = reflection_plasma_frequency(wave, f, field.gyrofrequency_at(p.h_lo_km));
    const bool step_reflects = p.fn_hi_mhz > p.fn_lo_mhz && p.fn_hi_mhz >= fr;
    return {0.0, step_reflects, p.h_lo_km};
  }
  const double fc = p.fc_mhz;
  const double ua = u_of(p.fn_lo_mhz, fc), ub = u_of(p.fn_hi_mhz, fc);
  const bool rising = p.fn_hi_mhz > p.fn_lo_mhz;
  const double dh_per_u = ua == ub ? 0.0 : dh / (ub - ua);
  const auto height_at_u = [&](double u) { return p.h_lo_km + dh_per_u * (u - ua); };
  const double q_o = (f * f - fc * fc) / (fc * fc);
  const bool extraordinary = wave == Wave::extraordinary;
  // The extraordinary wave's condition with fH taken where fN is largest in the piece.
  const double h_peak = rising ? p.h_hi_km : p.h_lo_km;
  double fh_ref = field.gyrofrequency_at(h_peak);
  double q = extraordinary ? q_o - f * fh_ref / (fc * fc) : q_o;

  bool reflected = false;
  double u_r = 0.0;
  if (rising && q < 0.0 && std::sqrt(-q) >= ub) {
    reflected = true;
    u_r = std::sqrt(-q);
    if (extraordinary) {
      for (int i = 0; i < kGyroIterations; ++i) {
        fh_ref = field.gyrofrequency_at(height_at_u(std::min(u_r, ua)));
        q = q_o - f * fh_ref / (fc * fc);
        if (q >= 0.0) break;
        u_r = std::sqrt(-q);
      }
      reflected = q < 0.0 && u_r >= ub;
    }
    u_r = std::min(u_r, ua);
  }
  if (std::abs(q) < kMinQ) q = q < 0.0 ? -kMinQ : kMinQ;
  const double u_lo = reflected ? u_r : std::min(ua, ub);
  const double u_hi = std::max(ua, ub);
  const double dh_du = ua == ub ? 0.0 : std::abs(dh / (ub - ua));
  const double r = std::sqrt(std::abs(q));
  const bool below = q < 0.0;  // the wave reflects in this layer (u >= r along the path)
  const auto t_of = [&](double u) {
    return below ? std::acosh(std::max(1.0, u / r)) : std::asinh(u / r);
  };
  const double fc2_f2 = fc * fc / (f * f);
  // The integrand over the rule's nodes, in stages over all of them so that the nodes' chains of
  // divisions and roots overlap.
  const auto integrate = [&](const ExpNodes& nodes) {
    constexpr std::size_t kCap = ExpNodes::kCapacity;
    std::array<double, kCap> du_dt{}, eps{}, y{};
    const double gyro_per_f = field.has_field() ? 1.0 / f : 0.0;
    for (std::size_t k = 0; k < nodes.size; ++k) {
      const double ch = 0.5 * (nodes.e[k] + nodes.inv_e[k]);
      const double sh = 0.5 * (nodes.e[k] - nodes.inv_e[k]);
      const double u = below ? r * ch : r * sh;
      du_dt[k] = below ? r * sh : r * ch;  // also sqrt(u^2 + q)
      eps[k] = extraordinary ? fc2_f2 * (u * u + q_o) : fc2_f2 * du_dt[k] * du_dt[k];
      y[k] = field.gyrofrequency_at(height_at_u(u)) * gyro_per_f;
    }
    double sum = 0.0;
    if (!field.has_field()) {
      for (std::size_t k = 0; k < nodes.size; ++k)
        sum += nodes.weight[k] * (eps[k] > 0.0 ? du_dt[k] / std::sqrt(eps[k]) : kInfinity);
    } else if (extraordinary) {
      for (std::size_t k = 0; k < nodes.size; ++k)
        sum += nodes.weight[k] * group_index_y(Wave::extraordinary, eps[k], y[k], field) * du_dt[k];
    } else {
      for (std::size_t k = 0; k < nodes.size; ++k)
        sum += nodes.weight[k] * group_index_y(Wave::ordinary, eps[k], y[k], field) * du_dt[k];
    }
    return sum;
  };
  double integral = 0.0;
  if (dh_du == 0.0) {
    // A piece of constant plasma frequency.
    const double eps = fc * fc * (ua * ua + q_o) / (f * f);
    integral = gauss8(p.h_lo_km, p.h_hi_km, [&](double h) {
      return group_index(wave, f, eps, field.gyrofrequency_at(h), field);
    });
    return {integral, false, 0.0};
  }
  const double t0 = t_of(u_lo), t1 = t_of(u_hi);
  if (!(t1 > t0)) return {0.0, reflected, reflected ? height_at_u(u_r) : 0.0};
  const double fn_max = std::max(p.fn_lo_mhz, p.fn_hi_mhz);
  const double x_max = fn_max * fn_max / (f * f);
  ExpNodes nodes;
  if (reflected) {
    // Graded towards the reflection, where the field's transition from quasi-longitudinal to
    // quasi-transverse propagation is sharpest.
    const double span = t1 - t0;
    nodes.add(t0, t0 + span / 8, kGaussNodes8, kGaussWeights8);
    nodes.add(t0 + span / 8, t1, kGaussNodes8, kGaussWeights8);
  } else if (x_max < kFlatX) {
    nodes.add(t0, t1, kGaussNodes2, kGaussWeights2);
  } else if (x_max < kSmoothX) {
    nodes.add(t0, t1, kGaussNodes4, kGaussWeights4);
  } else {
    nodes.add(t0, t1, kGaussNodes8, kGaussWeights8);
  }
  integral = integrate(nodes);
  PiecePath out{integral * dh_du, reflected, 0.0};
  if (reflected) out.reflection_km = height_at_u(u_r);
  return out;
}

std::optional<double> laminated_virtual_height(const std::vector<ProfilePiece>& pieces,
                                               double f_mhz, Wave wave, const FieldModel& field) {
  if (pieces.empty() || !(f_mhz > 0.0)) return std::nullopt;
  if (wave == Wave::extraordinary && f_mhz <= field.gyrofrequency_at(pieces.front().h_lo_km))
    return std::nullopt;
  double path = pieces.front().h_lo_km;
  for (const ProfilePiece& p : pieces) {
    const PiecePath part = piece_group_path(p, f_mhz, wave, field);
    path += part.km;
    if (part.reflected) return path;
  }
  return std::nullopt;
}

}  // namespace snd::trueheight
