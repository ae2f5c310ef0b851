// The start and valley models and their fit (see start_fit.h). In a valley the lower layer's
// topside is laid in cells of fixed height from its peak, so that the group path of each fitted
// wave through the whole cells is integrated once; a trial underside then only cuts the last cell
// where it meets the topside and adds its own pieces.
#include "start_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace snd::trueheight::detail {

namespace {

constexpr int kFitIterations = 20;
// A warm start (the critical frequency's refinement, from the fit at a neighbouring value) is a few
// Gauss-Newton steps from its minimum; more only polish what the next trial replaces.
constexpr int kWarmFitIterations = 3;
constexpr int kLinearFitIterations = 3;
constexpr double kFitStepKm = 1e-3;
constexpr double kFitCostStep = 1e-4;  // relative: a smaller fall of the cost ends the fit
constexpr double kFirstDamping = 1e-3;
constexpr double kWarmDamping = 1e-7;
constexpr double kDerivStepKm = 1e-3;
// A damped step is not tried where its cost, predicted from the last failed one, differs from
// that one's by less than this share of the amount by which it failed.
constexpr double kSameOutcomeShare = 0.25;
constexpr double kSameStepShare = 0.05;  // and the two steps differ by less than this share
constexpr int kBisections = 60;
constexpr int kChapmanIterations = 30;
constexpr double kChapmanTolerance = 1e-12;
constexpr double kCrossingTolerance = 1e-14;  // relative, in plasma frequency
constexpr int kTopsideCells = 32;
constexpr double kChapmanTopsideSpanYm = 4.0;  // the Chapman topside is down to 3% of its peak density there
// Thicknesses (km) tried for the first guess of a fit that cannot be solved directly.
constexpr std::array<double, 6> kGuessThicknessKm = {8, 15, 27, 50, 90, 160};
constexpr int kGuessSteps = 8;

// Where the underside begins: from the ground, from the peak below (no valley), above an empty
// valley (the topside ends at top_end, no electrons up to h0), or where it crosses the topside.
struct Junction {
  enum class Kind { ground, no_valley, empty, crossing } kind = Kind::ground;
  double fn0 = 0.0, h0 = 0.0;      // the underside's lowest point
  double top_end = 0.0, fn_end = 0.0;  // where the topside ends (empty, crossing)
};

Junction junction_of(const Underside& us, const std::optional<PeakBelow>& below) {
  Junction j;
  j.fn0 = us.lowest_fn();
  j.h0 = us.height(j.fn0);
  if (!below) return j;
  const PeakBelow& pb = *below;
  const auto gap = [&](double fn) { return us.height(fn) - pb.height(fn); };
  const double fn_empty = pb.topside == TopsideKind::parabolic ? 0.0 : kTailFloor * pb.fc;
  if (gap(pb.fc) <= 0.0) {
    j.kind = Junction::Kind::no_valley;
    j.fn0 = pb.fc;
    j.h0 = pb.hm;
    return j;
  }
  const double lo0 = std::max(j.fn0, fn_empty);
  if (gap(lo0) >= 0.0) {
    j.kind = Junction::Kind::empty;
    j.top_end = std::min(pb.height(fn_empty), j.h0);
    j.fn_end = j.top_end < pb.height(fn_empty) ? pb.plasma(j.top_end) : fn_empty;
    return j;
  }
  // Regula falsi (Illinois) on gap(lo) < 0 < gap(hi), to the bisection's precision.
  double lo = lo0, hi = pb.fc;
  double g_lo = gap(lo), g_hi = gap(hi);
  for (int i = 0; i < kBisections && hi - lo > kCrossingTolerance * hi; ++i) {
    const double mid = std::clamp(hi - g_hi * (hi - lo) / (g_hi - g_lo), lo, hi);
    const double g = gap(mid);
    if (g < 0.0) {
      lo = mid, g_lo = g;
      g_hi *= 0.5;
    } else {
      hi = mid, g_hi = g;
      g_lo *= 0.5;
    }
    if (g == 0.0) lo = hi = mid;
  }
  j.kind = Junction::Kind::crossing;
  j.fn0 = 0.5 * (lo + hi);
  j.h0 = us.height(j.fn0);
  j.top_end = j.h0;
  j.fn_end = j.fn0;
  return j;
}

double cell_height(const PeakBelow& pb) { return pb.span() / kTopsideCells; }

// The topside from its peak to h_end (plasma frequency fn_end there): whole cells, then the cut
// one; cells beyond the span are laid as one piece.
void lay_topside(const PeakBelow& pb, double h_end, double fn_end, std::vector<Piece>& out) {
  const double dh = cell_height(pb);
  double h = pb.hm, fn = pb.fc;
  for (int j = 0; j < kTopsideCells && h + dh < h_end; ++j) {
    const double next_fn = pb.plasma(h + dh);
    out.push_back({{pb.fc, h, h + dh, fn, next_fn}, PointSource::valley_model, false});
    h += dh;
    fn = next_fn;
  }
  if (h_end > h) out.push_back({{pb.fc, h, h_end, fn, fn_end}, PointSource::valley_model, false});
}

// The underside from (fn0, h0) up to the start points, the first piece assumed (start or valley).
// start_phi: phi at the start points' frequencies where the caller has it (else computed).
void lay_underside(const Underside& us, double fn0, double h0, bool in_valley,
                   const std::vector<Point>& start_pts, std::vector<Piece>& out,
                   const std::vector<double>* start_phi = nullptr) {
  double h_prev = h0, fn_prev = fn0;
  const PointSource assumed = in_valley ? PointSource::valley_model : PointSource::start_model;
  // The piece up to plasma frequency fn, whose height is h_fn where it is known already.
  const auto add = [&](double fn, PointSource src, bool node, std::optional<double> h_fn = {}) {
    const double h = std::max(h_prev, fn0 >= fn ? h_prev : h_fn ? *h_fn : us.height(fn));
    out.push_back({{us.fc, h_prev, h, fn_prev, fn}, src, node});
    h_prev = h;
    fn_prev = fn;
  };
  // A Chapman underside is not of the pieces' shape: it is laid in several, evenly in height.
  const double f_first = start_pts.front().f;
  const auto height_at_start = [&](std::size_t i) -> std::optional<double> {
    if (!start_phi) return std::nullopt;
    return us.a + us.b * (*start_phi)[i];
  };
  if (us.kind == StartShapeKind::chapman && fn0 > 0.0 && fn0 < f_first) {
    const double w0 = chapman_depth(fn0 / us.fc);
    const double w1 = start_phi ? (*start_phi)[0] : chapman_depth(f_first / us.fc);
    const int n = in_valley ? kValleyTailPieces : kTailPieces;
    for (int j = 1; j < n; ++j) {
      const double w = w0 + (w1 - w0) * j / n;
      add(us.fc * std::exp(0.25 * (1.0 + w - std::exp(w))), assumed, false, us.a + us.b * w);
    }
  }
  add(f_first, assumed, true, height_at_start(0));
  for (std::size_t i = 1; i < start_pts.size(); ++i)  // between scaled frequencies the fit holds
    add(start_pts[i].f, PointSource::laminated, true, height_at_start(i));
}

double cost_of(const std::vector<double>& r) {
  double c = 0.0;
  for (double x : r) c += x * x;
  return c;
}

// From the ground the pieces' plasma frequencies do not depend on (a, b) and every height is
// a + b phi: each path is linear in (a, b) but for the field's change with height, so a few
// linear least-squares solves, each with the group paths per km of the last, converge.
std::optional<StartFit> fit_from_ground(Underside us, const std::vector<Point>& start_pts,
                                        const std::vector<Observation>& obs,
                                        const FieldModel& field) {
  for (int it = 0; it < kLinearFitIterations; ++it) {
    const StartShape shape = start_shape(us, std::nullopt, start_pts);
    // phi at each piece's top, the same for every observation.
    const double phi_base = us.phi(us.lowest_fn());
    std::vector<double> phi_tops(shape.pieces.size(), 0.0);
    for (std::size_t k = 0; k < shape.pieces.size(); ++k)
      if (shape.pieces[k].p.fc_mhz > 0.0) phi_tops[k] = us.phi(shape.pieces[k].p.fn_hi_mhz);
    double saa = 0, sab = 0, sbb = 0, sar = 0, sbr = 0;
    for (const Observation& o : obs) {
      // The base's height is a + b phi(lowest); each piece adds its path per km times its rise.
      double ca = 1.0, cb = phi_base;
      double phi_prev = cb;
      for (std::size_t k = 0; k < shape.pieces.size(); ++k) {
        const Piece& pc = shape.pieces[k];
        if (pc.p.fc_mhz <= 0.0) continue;
        const double phi_top = phi_tops[k];
        const double dh = pc.p.h_hi_km - pc.p.h_lo_km;
        const PiecePath part = piece_group_path(pc.p, o.f, o.wave, field);
        if (dh > 0.0) cb += part.km / dh * (phi_top - phi_prev);
        phi_prev = phi_top;
        if (part.reflected) break;
      }
      const double target = o.hv - o.below_path;
      saa += ca * ca, sab += ca * cb, sbb += cb * cb, sar += ca * target, sbr += cb * target;
    }
    const double det = saa * sbb - sab * sab;
    if (!(std::abs(det) > 0.0)) return std::nullopt;
    const double a = (sbb * sar - sab * sbr) / det, b = (saa * sbr - sab * sar) / det;
    if (!std::isfinite(a) || !(b < -kMinThicknessKm)) return std::nullopt;
    us.a = a;
    us.b = b;
  }
  const StartShape shape = start_shape(us, std::nullopt, start_pts);
  double cost = 0.0;
  for (const Observation& o : obs) {
    bool reflected = false;
    const double r = o.below_path + path_through(shape.pieces, o.f, o.wave, field, &reflected) - o.hv;
    cost += r * r;
  }
  if (!std::isfinite(cost)) return std::nullopt;
  return StartFit{us, cost, true};
}

// The residuals of trial undersides, the topside's whole cells integrated once per observation.
class StartResiduals {
 public:
  StartResiduals(const std::optional<PeakBelow>& below, const std::vector<Point>& start_pts,
                 const std::vector<Observation>& obs, const FieldModel& field,
                 const TopsidePaths* shared)
      : below_(below), start_pts_(start_pts), obs_(obs), field_(field) {
    if (!below_) return;
    if (!shared) own_.emplace(below, obs, field);
    topside_ = shared ? shared : &*own_;
  }

  // Residuals of the first n observations (all when n is 0).
  void operator()(const Underside& us, std::vector<double>& r, std::size_t n = 0) const {
    const Junction j = junction_of(us, below_);
    std::vector<Piece> tail;
    double free_km = 0.0;
    if (j.kind == Junction::Kind::ground) {
      free_km = std::max(0.0, j.h0);
    } else if (j.kind == Junction::Kind::empty) {
      free_km = j.h0 - j.top_end;
    }
    std::size_t whole = 0;
    if (j.kind == Junction::Kind::empty || j.kind == Junction::Kind::crossing) {
      // Whole cells below the topside's end, then the cut cell.
      const PeakBelow& pb = *below_;
      const double dh = cell_height(pb);
      while (whole < static_cast<std::size_t>(kTopsideCells) && pb.hm + (whole + 1) * dh < j.top_end)
        ++whole;
      const double h = pb.hm + whole * dh;
      if (j.top_end > h)
        tail.push_back({{pb.fc, h, j.top_end, whole ? pb.plasma(h) : pb.fc, j.fn_end},
                        PointSource::valley_model, false});
    }
    lay_underside(us, j.fn0, j.h0, below_.has_value(), start_pts_, tail, &start_phi(us));
    const std::size_t count = n ? std::min(n, obs_.size()) : obs_.size();
    r.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const Observation& o = obs_[i];
      bool reflected = false;
      const double topside = whole ? topside_->through(i, whole) : 0.0;
      // A wave not reflected in the start counts as reflected at its top: the fit pulls it in.
      r.push_back(o.below_path + topside + free_km +
                  path_through(tail, o.f, o.wave, field_, &reflected) - o.hv);
    }
  }

 private:
  // phi at the start points for the underside's shape: a fit varies only its a and b.
  const std::vector<double>& start_phi(const Underside& us) const {
    if (start_phi_.empty() || phi_kind_ != us.kind || phi_fc_ != us.fc || phi_fn_min_ != us.fn_min) {
      start_phi_.clear();
      for (const Point& p : start_pts_) start_phi_.push_back(us.phi(p.f));
      phi_kind_ = us.kind, phi_fc_ = us.fc, phi_fn_min_ = us.fn_min;
    }
    return start_phi_;
  }

  const std::optional<PeakBelow>& below_;
  const std::vector<Point>& start_pts_;
  const std::vector<Observation>& obs_;
  const FieldModel& field_;
  std::optional<TopsidePaths> own_;
  const TopsidePaths* topside_ = nullptr;
  mutable std::vector<double> start_phi_;
  mutable StartShapeKind phi_kind_ = StartShapeKind::parabolic;
  mutable double phi_fc_ = 0.0, phi_fn_min_ = 0.0;
};

// The best of a few thicknesses, each with the a that fits the first observation exactly.
Underside first_guess(Underside us, const std::optional<PeakBelow>& below,
                      const StartResiduals& residuals, const std::vector<Observation>& obs) {
  const double floor_h = below ? below->hm : 0.0;
  const double hv0 = obs.front().hv;
  Underside best = us;
  double best_cost = std::numeric_limits<double>::infinity();
  std::vector<double> r;
  for (double t : kGuessThicknessKm) {
    Underside trial = us;
    trial.b = -t;
    const double phi0 = trial.phi(obs.front().f);
    // The first true height lies between the floor and its virtual height.
    double lo = floor_h - trial.b * phi0, hi = hv0 - trial.b * phi0;
    trial.a = lo;
    residuals(trial, r, 1);
    double r_lo = r[0];
    trial.a = hi;
    residuals(trial, r, 1);
    double r_hi = r[0];
    if (!(r_lo < 0.0 && r_hi > 0.0)) continue;
    for (int s = 0; s < kGuessSteps; ++s) {  // regula falsi, Illinois
      trial.a = hi - r_hi * (hi - lo) / (r_hi - r_lo);
      residuals(trial, r, 1);
      if (r[0] < 0.0) {
        lo = trial.a, r_lo = r[0];
        r_hi *= 0.5;
      } else {
        hi = trial.a, r_hi = r[0];
        r_lo *= 0.5;
      }
    }
    residuals(trial, r);
    const double c = cost_of(r);
    if (c < best_cost) best_cost = c, best = trial;
  }
  return best;
}

}  // namespace

double u_of(double fn, double fc) {
  const double r = fn / fc;
  return std::sqrt(std::max(0.0, 1.0 - r * r));
}

namespace {

// Halley's step for g(x) = 0 from g, g' and g'' (Newton's where the correction is not small).
double halley_step(double g, double dg, double d2g) {
  const double newton = g / dg;
  const double denom = 1.0 - 0.5 * newton * d2g / dg;
  return denom > 0.5 ? newton / denom : newton;
}

}  // namespace

// e^w - w - 1 = -4 ln r = L below the peak, solved by Halley's method from above.
double chapman_depth(double r) {
  if (!(r < 1.0)) return 0.0;
  const double L = -4.0 * std::log(std::max(r, 1e-300));
  double w = L < 1.0 ? std::sqrt(2.0 * L) : std::log(L + 1.0) + 1.0;
  for (int i = 0; i < kChapmanIterations; ++i) {
    const double e = std::exp(w);
    const double g = e - w - 1.0 - L, dg = e - 1.0;
    if (!(dg > 0.0)) break;
    const double next = std::max(0.5 * w, w - halley_step(g, dg, e));
    if (std::abs(next - w) < kChapmanTolerance) break;
    w = next;
  }
  return w;
}

// z + e^-z - 1 = -4 ln r = L above the peak.
double chapman_rise(double r) {
  if (!(r < 1.0)) return 0.0;
  const double L = -4.0 * std::log(std::max(r, 1e-300));
  double z = L < 1.0 ? std::sqrt(2.0 * L) : L + 1.0;
  for (int i = 0; i < kChapmanIterations; ++i) {
    const double e = std::exp(-z);
    const double g = z + e - 1.0 - L, dg = 1.0 - e;
    if (!(dg > 0.0)) break;
    const double next = std::max(0.5 * z, z - halley_step(g, dg, e));
    if (std::abs(next - z) < kChapmanTolerance) break;
    z = next;
  }
  return z;
}

double Underside::phi(double fn) const {
  return kind == StartShapeKind::parabolic ? u_of(fn, fc) : chapman_depth(std::max(fn, fn_min) / fc);
}

double PeakBelow::height(double fn) const {
  if (topside == TopsideKind::parabolic) return hm + ym * u_of(fn, fc);
  return hm + 0.5 * ym * chapman_rise(fn / fc);
}

double PeakBelow::plasma(double h) const {
  if (topside == TopsideKind::parabolic) {
    const double d = (h - hm) / ym;
    return fc * std::sqrt(std::max(0.0, 1.0 - d * d));
  }
  const double z = (h - hm) / (0.5 * ym);
  return fc * std::exp(0.25 * (1.0 - z - std::exp(-z)));
}

double PeakBelow::span() const {
  return topside == TopsideKind::parabolic ? ym : kChapmanTopsideSpanYm * ym;
}

TopsidePaths::TopsidePaths(const std::optional<PeakBelow>& below, const std::vector<Observation>& obs,
                           const FieldModel& field)
    : obs_(obs), field_(field) {
  if (!below) return;
  lay_topside(*below, below->hm + below->span(), 0.0, cells_);
  sums_.assign(obs_.size(), std::vector<double>(1, 0.0));
}

// Most undersides meet the topside well below its span's top: cells are integrated on demand.
double TopsidePaths::through(std::size_t i, std::size_t whole) const {
  std::vector<double>& sums = sums_[i];
  while (sums.size() <= whole && sums.size() <= cells_.size()) {
    const Piece& c = cells_[sums.size() - 1];
    sums.push_back(sums.back() + piece_group_path(c.p, obs_[i].f, obs_[i].wave, field_).km);
  }
  return sums[std::min(whole, sums.size() - 1)];
}

StartShape start_shape(const Underside& us, const std::optional<PeakBelow>& below,
                       const std::vector<Point>& start_pts) {
  StartShape s;
  const Junction j = junction_of(us, below);
  switch (j.kind) {
    case Junction::Kind::ground:
      if (j.h0 > 0.0) s.pieces.push_back({{0.0, 0.0, j.h0, 0.0, 0.0}, PointSource::start_model, false});
      break;
    case Junction::Kind::no_valley:
      s.valley_bottom_h = below->hm;
      s.valley_bottom_fn = below->fc;
      break;
    case Junction::Kind::empty:
      lay_topside(*below, j.top_end, j.fn_end, s.pieces);
      if (j.h0 > j.top_end)
        s.pieces.push_back({{0.0, j.top_end, j.h0, 0.0, 0.0}, PointSource::valley_model, false});
      s.valley_bottom_h = 0.5 * (j.top_end + j.h0);
      s.valley_bottom_fn = std::min(j.fn_end, j.fn0);
      break;
    case Junction::Kind::crossing:
      lay_topside(*below, j.h0, j.fn0, s.pieces);
      s.valley_bottom_h = j.h0;
      s.valley_bottom_fn = j.fn0;
      break;
  }
  s.base_h = j.h0;
  lay_underside(us, j.fn0, j.h0, below.has_value(), start_pts, s.pieces);
  if (below) s.valley_top_h = below->fc <= j.fn0 ? j.h0 : us.height(below->fc);
  return s;
}

double path_through(const std::vector<Piece>& pieces, double f, Wave wave, const FieldModel& field,
                    bool* reflected) {
  double path = 0.0;
  *reflected = false;
  for (const Piece& pc : pieces) {
    const PiecePath part = piece_group_path(pc.p, f, wave, field);
    path += part.km;
    if (part.reflected) {
      *reflected = true;
      break;
    }
  }
  return path;
}

StartFit fit_start(const Underside& guess, const std::optional<PeakBelow>& below,
                   const std::vector<Point>& start_pts, const std::vector<Observation>& obs,
                   const FieldModel& field, bool scan, const TopsidePaths* topside) {
  if (obs.empty()) return {guess, 0.0, false};
  if (!below)
    if (const auto linear = fit_from_ground(guess, start_pts, obs, field)) return *linear;
  const StartResiduals residuals(below, start_pts, obs, field, topside);
  // Levenberg-Marquardt in (a, b) from the best of the first guesses.
  Underside us = scan ? first_guess(guess, below, residuals, obs) : guess;
  std::vector<double> r0, ra, rb, rn;
  residuals(us, r0);
  double cost = cost_of(r0);
  // A warm start is near its minimum: Gauss-Newton steps, damped only when they fail.
  double lambda = scan ? kFirstDamping : kWarmDamping;
  for (int it = 0; it < (scan ? kFitIterations : kWarmFitIterations) && std::isfinite(cost); ++it) {
    const double da = kDerivStepKm * std::max(1.0, std::abs(us.a));
    const double db = kDerivStepKm * std::max(1.0, std::abs(us.b));
    Underside ta = us, tb = us;
    ta.a += da;
    tb.b += db;
    residuals(ta, ra);
    residuals(tb, rb);
    double jaa = 0, jab = 0, jbb = 0, ga = 0, gb = 0;
    std::vector<double>& ja = ra;  // the Jacobian's columns, in place of the residuals
    std::vector<double>& jb = rb;
    for (std::size_t i = 0; i < r0.size(); ++i) {
      ja[i] = (ra[i] - r0[i]) / da, jb[i] = (rb[i] - r0[i]) / db;
      jaa += ja[i] * ja[i], jab += ja[i] * jb[i], jbb += jb[i] * jb[i];
      ga += ja[i] * r0[i], gb += jb[i] * r0[i];
    }
    bool improved = false;
    std::optional<Underside> failed;  // the last step tried, which raised the cost to failed_cost
    double failed_cost = 0.0;         // (its residuals are in rn)
    for (int tries = 0; tries < 8 && !improved; ++tries) {
      const double maa = jaa * (1 + lambda), mbb = jbb * (1 + lambda);
      const double det = maa * mbb - jab * jab;
      if (!(std::abs(det) > 0.0)) break;
      Underside next = us;
      next.a -= (mbb * ga - jab * gb) / det;
      next.b -= (maa * gb - jab * ga) / det;
      if (next.b >= -kMinThicknessKm) next.b = 0.5 * (us.b - kMinThicknessKm);
      if (failed && std::isfinite(failed_cost)) {
        // A little more damping often hardly moves the step: where it is still close to the
        // failed one and the cost there, to first order in the residuals, stays well above the
        // present one, it would fail as well.
        const double step_a = next.a - failed->a, step_b = next.b - failed->b;
        const double moved_from_failed = std::abs(step_a) + std::abs(step_b);
        const double moved = std::abs(next.a - us.a) + std::abs(next.b - us.b);
        double predicted = 0.0;
        for (std::size_t i = 0; i < rn.size(); ++i)
          predicted += std::pow(rn[i] + ja[i] * step_a + jb[i] * step_b, 2);
        if (moved_from_failed < kSameStepShare * moved &&
            std::abs(predicted - failed_cost) < kSameOutcomeShare * (failed_cost - cost)) {
          lambda *= 10.0;
          continue;
        }
      }
      residuals(next, rn);
      const double cn = cost_of(rn);
      if (std::isfinite(cn) && cn <= cost) {
        const double moved = std::abs(next.a - us.a) + std::abs(next.b - us.b);
        const bool settled = moved < kFitStepKm || cost - cn < kFitCostStep * cost;
        us = next;
        std::swap(r0, rn);
        cost = cn;
        lambda = std::max(lambda * 0.1, 1e-9);
        improved = true;
        if (settled) return {us, cost, true};
      } else {
        failed = next;
        failed_cost = cn;
        lambda *= 10.0;
      }
    }
    if (!improved) break;
  }
  return {us, cost, std::isfinite(cost)};
}

}  // namespace snd::trueheight::detail
