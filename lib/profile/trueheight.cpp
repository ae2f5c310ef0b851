// The lamination: each layer's lowest points fix its start (from the ground, or from the valley
// above the layer below) by a least-squares fit of a parabolic underside; every further point
// adds one piece whose top height is the one unknown, found from the point's virtual height less
// the group path through all pieces below; the peak is the line in u through the last heights.
#include "trueheight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "plasma.h"

namespace snd::trueheight {

namespace {

constexpr int kMinLayerPoints = 3;
constexpr int kFitIterations = 30;
constexpr int kLinearFitIterations = 3;
constexpr double kFitStepKm = 1e-4;
constexpr double kDerivStepKm = 1e-3;
constexpr int kCriticalScanSteps = 40;
constexpr int kCriticalFitPoints = 6;
constexpr int kHeightIterations = 2;
constexpr double kMinThicknessKm = 1.0;
constexpr double kDefaultThicknessKm = 30.0;
constexpr int kValleySamples = 8;
constexpr int kStartSamples = 4;

double u_of(double fn, double fc) {
  const double r = fn / fc;
  return std::sqrt(std::max(0.0, 1.0 - r * r));
}

// Virtual-height factor of a parabolic layer from its base: h' = base + ym * parabolic_factor.
double parabolic_factor(double f, double fc) {
  const double x = f / fc;
  return 0.5 * x * std::log((1.0 + x) / (1.0 - x));
}

std::string format(const char* fmt, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

struct Point {
  double f;
  double hv;
};

struct PreparedLayer {
  Layer layer;
  std::vector<Point> points;
  double fc;
  bool fc_estimated;
};

// A piece with what it came from.
struct Piece {
  ProfilePiece p;
  PointSource source;
  bool top_is_node;  // its top is a laminated or start height of a scaled frequency
};

std::vector<Point> clean_points(const LayerTrace& t) {
  std::vector<Point> pts;
  const std::size_t n = std::min(t.freq_mhz.size(), t.virtual_km.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double f = t.freq_mhz[i], h = t.virtual_km[i];
    if (std::isfinite(f) && std::isfinite(h) && f > 0.0 && h > 0.0) pts.push_back({f, h});
  }
  std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.f < b.f; });
  // One point per frequency: the mean of repeated ones.
  std::vector<Point> out;
  for (std::size_t i = 0; i < pts.size();) {
    std::size_t j = i;
    double sum = 0.0;
    while (j < pts.size() && pts[j].f == pts[i].f) sum += pts[j++].hv;
    out.push_back({pts[i].f, sum / static_cast<double>(j - i)});
    i = j;
  }
  return out;
}

// The critical frequency that makes the last points most like a parabolic layer's cusp.
double estimate_critical(const std::vector<Point>& pts) {
  const std::size_t n = pts.size();
  const std::size_t k0 = n > kCriticalFitPoints ? n - kCriticalFitPoints : 0;
  const double f_last = pts.back().f;
  const double step = n > 1 ? f_last - pts[n - 2].f : 0.05 * f_last;
  const double span = std::max(0.05 * f_last, 3.0 * step);
  double best_fc = f_last + step, best_cost = std::numeric_limits<double>::infinity();
  for (int s = 1; s <= kCriticalScanSteps; ++s) {
    const double fc = f_last + span * s / kCriticalScanSteps;
    // Linear least squares of hv = a + b F(f/fc).
    double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
    for (std::size_t k = k0; k < n; ++k) {
      const double x = parabolic_factor(pts[k].f, fc);
      sx += x, sy += pts[k].hv, sxx += x * x, sxy += x * pts[k].hv, m += 1;
    }
    const double det = m * sxx - sx * sx;
    if (!(std::abs(det) > 0.0)) continue;
    const double b = (m * sxy - sx * sy) / det, a = (sy - b * sx) / m;
    if (b <= 0.0) continue;
    double cost = 0.0;
    for (std::size_t k = k0; k < n; ++k) {
      const double r = a + b * parabolic_factor(pts[k].f, fc) - pts[k].hv;
      cost += r * r;
    }
    if (cost < best_cost) best_cost = cost, best_fc = fc;
  }
  return best_fc;
}

std::vector<Point> thin(const std::vector<Point>& pts, int max_points) {
  const std::size_t n = pts.size();
  const std::size_t keep = static_cast<std::size_t>(std::max(max_points, kMinLayerPoints));
  if (n <= keep) return pts;
  std::vector<Point> out;
  for (std::size_t i = 0; i < keep; ++i)
    out.push_back(pts[(i * (n - 1) + (keep - 1) / 2) / (keep - 1)]);
  return out;
}

// The lower layer's peak the next layer's valley starts from.
struct PeakBelow {
  Layer layer;
  double fc, hm, ym;
};

// Depth below the peak, in scale heights, at which an alpha-Chapman layer's plasma frequency is
// the fraction r of its peak's: e^w - w - 1 = -2 ln(r^2) = L, solved by Newton from above.
double chapman_depth(double r) {
  if (!(r < 1.0)) return 0.0;
  const double L = -4.0 * std::log(r);
  double w = L < 1.0 ? std::sqrt(2.0 * L) : std::log(L + 1.0) + 1.0;
  for (int i = 0; i < 30; ++i) {
    const double g = std::exp(w) - w - 1.0 - L, dg = std::exp(w) - 1.0;
    if (!(dg > 0.0)) break;
    const double next = std::max(0.5 * w, w - g / dg);
    if (std::abs(next - w) < 1e-12) break;
    w = next;
  }
  return w;
}

// A layer's underside below its first laminated height: h = a + b phi(fN), b < 0, phi the
// depth below the peak of a parabolic layer (u) or of an alpha-Chapman one (in scale heights).
// The parabolic underside reaches no electrons at a + b; the Chapman one is cut off at a small
// fraction of the first echo's frequency.
struct Underside {
  double a, b;
  StartShapeKind kind;
  double fc, fn_min;
  double phi(double fn) const {
    return kind == StartShapeKind::parabolic ? u_of(fn, fc)
                                             : chapman_depth(std::max(fn, fn_min) / fc);
  }
  double height(double fn) const { return a + b * phi(fn); }
  double lowest_fn() const { return kind == StartShapeKind::parabolic ? 0.0 : fn_min; }
};

constexpr double kTailFloor = 0.05;  // of the first echo's frequency
constexpr int kTailPieces = 16;
constexpr int kMaxStartXPoints = 8;

// Builds the pieces of a layer's start: from the ground or from the peak below through the valley
// to the underside, up to the start points' frequencies.
struct StartShape {
  std::vector<Piece> pieces;
  double valley_bottom_h = 0.0, valley_bottom_fn = 0.0, valley_top_h = 0.0;
  double base_h = 0.0;
};

StartShape start_shape(const Underside& us, const std::optional<PeakBelow>& below,
                       const std::vector<Point>& start_pts) {
  StartShape s;
  double fn0 = us.lowest_fn();  // where the underside begins
  double h0 = us.height(fn0);
  if (!below) {
    if (h0 > 0.0) s.pieces.push_back({{0.0, 0.0, h0, 0.0, 0.0}, PointSource::start_model, false});
  } else {
    const PeakBelow& pb = *below;
    const auto topside_h = [&](double fn) { return pb.hm + pb.ym * u_of(fn, pb.fc); };
    const auto gap = [&](double fn) { return us.height(fn) - topside_h(fn); };
    if (gap(pb.fc) <= 0.0) {
      // The underside would pass below the peak: no valley, the layer rises from the peak.
      fn0 = pb.fc;
      h0 = pb.hm;
      s.valley_bottom_h = pb.hm;
      s.valley_bottom_fn = pb.fc;
    } else if (gap(fn0) >= 0.0) {
      // The topside empties before the underside begins: a valley down to no electrons.
      const double top_end = pb.hm + pb.ym;
      s.pieces.push_back({{pb.fc, pb.hm, top_end, pb.fc, 0.0}, PointSource::valley_model, false});
      if (h0 > top_end)
        s.pieces.push_back({{0.0, top_end, h0, 0.0, 0.0}, PointSource::valley_model, false});
      s.valley_bottom_h = 0.5 * (top_end + h0);
      s.valley_bottom_fn = 0.0;
    } else {
      double lo = fn0, hi = pb.fc;  // gap(lo) < 0 < gap(hi)
      for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (gap(mid) < 0.0 ? lo : hi) = mid;
      }
      fn0 = 0.5 * (lo + hi);
      h0 = us.height(fn0);
      s.pieces.push_back({{pb.fc, pb.hm, h0, pb.fc, fn0}, PointSource::valley_model, false});
      s.valley_bottom_h = h0;
      s.valley_bottom_fn = fn0;
    }
  }
  s.base_h = h0;
  double h_prev = h0, fn_prev = fn0;
  const PointSource assumed = below ? PointSource::valley_model : PointSource::start_model;
  const auto add = [&](double fn, PointSource src, bool node) {
    const double h = std::max(h_prev, fn0 >= fn ? h_prev : us.height(fn));
    s.pieces.push_back({{us.fc, h_prev, h, fn_prev, fn}, src, node});
    h_prev = h;
    fn_prev = fn;
  };
  // A Chapman underside is not of the pieces' shape: it is laid in several.
  const double f_first = start_pts.front().f;
  if (us.kind == StartShapeKind::chapman && fn0 > 0.0 && fn0 < f_first) {
    // Evenly in height: the Chapman depth from the lowest point to the first echo.
    const double w0 = chapman_depth(fn0 / us.fc), w1 = chapman_depth(f_first / us.fc);
    for (int j = 1; j < kTailPieces; ++j) {
      const double w = w0 + (w1 - w0) * j / kTailPieces;
      add(us.fc * std::exp(0.25 * (1.0 + w - std::exp(w))), assumed, false);
    }
  }
  add(f_first, assumed, true);
  for (std::size_t i = 1; i < start_pts.size(); ++i)
    add(start_pts[i].f, PointSource::laminated, true);  // between scaled frequencies the fit holds
  if (below) {
    // Where the underside regains the lower peak's frequency.
    s.valley_top_h = below->fc <= fn0 ? h0 : us.height(below->fc);
  }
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

struct Observation {
  double f;
  double hv;
  Wave wave;
  double below_path;  // group path through the fixed pieces below the start
};

// Least squares (Levenberg-Marquardt) of the start's underside (a, b) to the observations.
struct StartFit {
  Underside us;
  double cost;
  bool ok;
};

// From the ground the pieces' plasma frequencies do not depend on (a, b) and every height is
// a + b phi: each path is linear in (a, b) but for the field's change with height, so a few
// linear least-squares solves, each with the group paths per km of the last, converge.
std::optional<StartFit> fit_start_from_ground(Underside us, const std::vector<Point>& start_pts,
                                              const std::vector<Observation>& obs,
                                              const FieldModel& field) {
  double cost = 0.0;
  for (int it = 0; it < kLinearFitIterations; ++it) {
    const StartShape shape = start_shape(us, std::nullopt, start_pts);
    // phi at each piece's top; the free space below the base has phi(base).
    double saa = 0, sab = 0, sbb = 0, sar = 0, sbr = 0;
    for (const Observation& o : obs) {
      double ca = 0.0, cb = 0.0;
      double phi_prev = us.phi(us.lowest_fn());
      ca += 1.0, cb += phi_prev;  // the height of the base
      for (const Piece& pc : shape.pieces) {
        if (pc.p.fc_mhz <= 0.0) continue;
        const double phi_top = us.phi(pc.p.fn_hi_mhz);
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
  for (const Observation& o : obs) {
    bool reflected = false;
    const double r = o.below_path + path_through(shape.pieces, o.f, o.wave, field, &reflected) - o.hv;
    cost += r * r;
  }
  return StartFit{us, cost, std::isfinite(cost)};
}

StartFit fit_start(Underside us, const std::optional<PeakBelow>& below,
                   const std::vector<Point>& start_pts, const std::vector<Observation>& obs,
                   const FieldModel& field) {
  if (!below)
    if (const auto linear = fit_start_from_ground(us, start_pts, obs, field)) return *linear;
  constexpr int kMaxParams = 2;
  const int n = kMaxParams;
  const auto with = [&](const std::array<double, kMaxParams>& p) {
    Underside u = us;
    u.a = p[0];
    u.b = p[1];
    return u;
  };
  const auto residuals = [&](const std::array<double, kMaxParams>& p, std::vector<double>& r) {
    const StartShape s = start_shape(with(p), below, start_pts);
    r.clear();
    for (const Observation& o : obs) {
      bool reflected = false;
      // A wave not reflected in the start counts as reflected at its top: the fit pulls it in.
      r.push_back(o.below_path + path_through(s.pieces, o.f, o.wave, field, &reflected) - o.hv);
    }
  };
  const auto cost_of = [](const std::vector<double>& r) {
    double c = 0.0;
    for (double x : r) c += x * x;
    return c;
  };
  std::array<double, kMaxParams> p{us.a, us.b};
  std::vector<double> r0, rn;
  std::array<std::vector<double>, kMaxParams> rd;
  residuals(p, r0);
  double cost = cost_of(r0);
  double lambda = 1e-3;
  for (int it = 0; it < kFitIterations && std::isfinite(cost); ++it) {
    std::array<double, kMaxParams> step_of{};
    for (int j = 0; j < n; ++j) {
      step_of[j] = kDerivStepKm * std::max(1.0, std::abs(p[j]));
      auto q = p;
      q[j] += step_of[j];
      residuals(q, rd[j]);
    }
    double jtj[kMaxParams][kMaxParams] = {}, jtr[kMaxParams] = {};
    for (std::size_t i = 0; i < r0.size(); ++i) {
      double row[kMaxParams];
      for (int j = 0; j < n; ++j) row[j] = (rd[j][i] - r0[i]) / step_of[j];
      for (int j = 0; j < n; ++j) {
        jtr[j] += row[j] * r0[i];
        for (int k = 0; k < n; ++k) jtj[j][k] += row[j] * row[k];
      }
    }
    bool improved = false;
    for (int tries = 0; tries < 8 && !improved; ++tries) {
      // (J'J + lambda diag J'J) step = -J'r by Gaussian elimination.
      double m[kMaxParams][kMaxParams + 1];
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) m[j][k] = jtj[j][k] * (j == k ? 1.0 + lambda : 1.0);
        m[j][n] = -jtr[j];
      }
      bool singular = false;
      for (int c = 0; c < n && !singular; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
          if (std::abs(m[r][c]) > std::abs(m[piv][c])) piv = r;
        if (!(std::abs(m[piv][c]) > 0.0)) singular = true;
        if (singular) break;
        for (int k = 0; k <= n; ++k) std::swap(m[c][k], m[piv][k]);
        for (int r = 0; r < n; ++r) {
          if (r == c) continue;
          const double f = m[r][c] / m[c][c];
          for (int k = c; k <= n; ++k) m[r][k] -= f * m[c][k];
        }
      }
      if (singular) break;
      auto q = p;
      for (int j = 0; j < n; ++j) q[j] += m[j][n] / m[j][j];
      if (q[1] >= -kMinThicknessKm) q[1] = 0.5 * (p[1] - kMinThicknessKm);
      residuals(q, rn);
      const double cn = cost_of(rn);
      if (std::isfinite(cn) && cn <= cost) {
        double moved = 0.0;
        for (int j = 0; j < n; ++j) moved += std::abs(q[j] - p[j]);
        p = q;
        std::swap(r0, rn);
        cost = cn;
        lambda = std::max(lambda * 0.1, 1e-9);
        improved = true;
        if (moved < kFitStepKm) return {with(p), cost, true};
      } else {
        lambda *= 10.0;
      }
    }
    if (!improved) break;
  }
  return {with(p), cost, std::isfinite(cost)};
}

}  // namespace

const char* layer_name(Layer layer) {
  switch (layer) {
    case Layer::E: return "E";
    case Layer::F1: return "F1";
    case Layer::F2: return "F2";
  }
  return "?";
}

const char* point_source_name(PointSource source) {
  switch (source) {
    case PointSource::start_model: return "start_model";
    case PointSource::valley_model: return "valley_model";
    case PointSource::laminated: return "laminated";
    case PointSource::peak_fit: return "peak_fit";
    case PointSource::topside_model: return "topside_model";
  }
  return "?";
}

const char* start_shape_name(StartShapeKind kind) {
  switch (kind) {
    case StartShapeKind::parabolic: return "parabolic";
    case StartShapeKind::chapman: return "Chapman";
    case StartShapeKind::from_x: return "from the X trace";
  }
  return "?";
}

const char* status_name(InversionStatus status) {
  switch (status) {
    case InversionStatus::ok: return "ok";
    case InversionStatus::no_trace: return "no trace";
    case InversionStatus::trace_too_short: return "trace too short";
    case InversionStatus::inconsistent: return "inconsistent trace";
  }
  return "?";
}

TrueHeightProfile invert(const TraceSet& traces, const InversionSettings& settings) {
  TrueHeightProfile out;
  const FieldModel field(settings.field);
  out.assumptions.field_used = field.has_field();
  if (traces.ordinary.empty()) {
    out.status = InversionStatus::no_trace;
    return out;
  }

  // The layers in order, each with its usable points below its critical frequency.
  std::vector<const LayerTrace*> order;
  for (const LayerTrace& t : traces.ordinary) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(), [](const LayerTrace* a, const LayerTrace* b) {
    return static_cast<int>(a->layer) < static_cast<int>(b->layer);
  });
  std::vector<PreparedLayer> layers;
  double fc_floor = 0.0;
  bool any_short = false;
  for (const LayerTrace* t : order) {
    std::vector<Point> pts = clean_points(*t);
    std::erase_if(pts, [&](const Point& p) { return p.f <= fc_floor; });
    bool estimated = false;
    double fc = 0.0;
    if (t->critical_mhz && std::isfinite(*t->critical_mhz) && *t->critical_mhz > fc_floor) {
      fc = *t->critical_mhz;
      std::erase_if(pts, [&](const Point& p) { return p.f >= fc; });
    } else if (!pts.empty()) {
      fc = estimate_critical(pts);
      estimated = true;
    }
    if (static_cast<int>(pts.size()) < kMinLayerPoints) {
      any_short = true;
      out.skipped.push_back(format("%s: %zu usable points, %d needed", layer_name(t->layer),
                                   pts.size(), kMinLayerPoints));
      continue;
    }
    layers.push_back({t->layer, thin(pts, settings.max_points_per_layer), fc, estimated});
    fc_floor = fc;
  }
  if (layers.empty()) {
    out.status = any_short ? InversionStatus::trace_too_short : InversionStatus::no_trace;
    return out;
  }

  std::vector<Point> x_points;
  for (const LayerTrace& t : traces.extraordinary)
    for (const Point& p : clean_points(t)) x_points.push_back(p);

  std::vector<Piece> pieces;
  std::optional<PeakBelow> below;
  for (const PreparedLayer& L : layers) {
    // The start's points: at least start_points, and all in the lowest start_span of the trace's
    // frequencies, so that the fit sees the underside's curvature.
    std::size_t m = static_cast<std::size_t>(std::max(2, settings.start_points));
    const double f_span_top =
        L.points.front().f + settings.start_span * (L.points.back().f - L.points.front().f);
    while (m < L.points.size() && L.points[m].f <= f_span_top) ++m;
    m = std::min(m, L.points.size() - 1);
    const std::vector<Point> start_pts(L.points.begin(), L.points.begin() + m);
    const double f_start_top = start_pts.back().f;
    const double f_floor = below ? below->fc : 0.0;

    std::vector<Observation> obs;
    const auto add_obs = [&](const Point& p, Wave w) {
      bool reflected = false;
      const double path = path_through(pieces, p.f, w, field, &reflected);
      if (!reflected) obs.push_back({p.f, p.hv, w, path});
    };
    for (const Point& p : start_pts) add_obs(p, Wave::ordinary);
    int x_used = 0, x_below_first = 0;
    if (field.has_field()) {
      const double fh = field.gyrofrequency_at(start_pts.front().hv);
      std::vector<Point> in_start;
      for (const Point& p : x_points) {
        const double fr = reflection_plasma_frequency(Wave::extraordinary, p.f, fh);
        if (fr > f_floor && fr < f_start_top && p.f > fh) in_start.push_back(p);
      }
      for (const Point& p : thin(in_start, kMaxStartXPoints)) {
        const std::size_t before = obs.size();
        add_obs(p, Wave::extraordinary);
        x_used += obs.size() > before;
        x_below_first += obs.size() > before &&
                         reflection_plasma_frequency(Wave::extraordinary, p.f, fh) <
                             start_pts.front().f;
      }
    }
    // A first guess without the field: the underside from the two lowest points as a parabolic
    // layer standing on free space (above the peak below, for a later layer).
    const double floor_path = below ? obs.front().below_path - below->hm : 0.0;
    double beta = kDefaultThicknessKm;
    const double r1 = start_pts[0].hv - floor_path, r2 = start_pts[1].hv - floor_path;
    const double i1 = parabolic_factor(start_pts[0].f, L.fc);
    const double i2 = parabolic_factor(start_pts[1].f, L.fc);
    if (i2 > i1 && r2 > r1) beta = std::max((r2 - r1) / (i2 - i1), kMinThicknessKm);
    const double base0 = r1 - beta * i1;
    const Underside parabolic{base0 + beta, -beta, StartShapeKind::parabolic, L.fc,
                              kTailFloor * start_pts.front().f};
    StartFit fit = fit_start(parabolic, below, start_pts, obs, field);
    const bool x_decides = x_below_first >= 1 && x_used >= 2;
    const StartShapeKind wanted = settings.start_shape;
    if (wanted == StartShapeKind::chapman || (wanted == StartShapeKind::from_x && x_decides)) {
      // The Chapman underside through the parabolic one's first height and base.
      Underside chapman = fit.us;
      chapman.kind = StartShapeKind::chapman;
      const double h_first = fit.us.height(start_pts.front().f);
      const double depth = chapman_depth(start_pts.front().f / L.fc);
      chapman.b = -std::max(kMinThicknessKm, (h_first - fit.us.height(0.0)) /
                                                 std::max(1e-3, chapman_depth(kTailFloor) - depth));
      chapman.a = h_first - chapman.b * depth;
      const StartFit alt = fit_start(chapman, below, start_pts, obs, field);
      if (alt.ok && (wanted == StartShapeKind::chapman || alt.cost < fit.cost)) fit = alt;
    }
    if (!fit.ok) {
      out.skipped.push_back(format("%s: the start fit failed", layer_name(L.layer)));
      continue;
    }
    const StartShape shape = start_shape(fit.us, below, start_pts);
    const char* shape_name = start_shape_name(fit.us.kind);
    if (!below) {
      StartAssumption st;
      st.shape = fit.us.kind;
      st.fmin_mhz = start_pts.front().f;
      st.base_height_km = shape.base_h;
      st.first_true_height_km = fit.us.height(start_pts.front().f);
      st.ordinary_points = static_cast<int>(m);
      st.extraordinary_points = x_used;
      out.assumptions.start = st;
      out.assumptions.notes.push_back(format(
          "start: the %s layer's %s underside fitted through %zu O and %d X points, from fmin "
          "%.2f MHz at %.1f km down to %s at %.1f km",
          layer_name(L.layer), shape_name, m, x_used, st.fmin_mhz, st.first_true_height_km,
          st.shape == StartShapeKind::parabolic ? "no electrons" : "5% of fmin", st.base_height_km));
    } else {
      ValleyAssumption v;
      v.below = below->layer;
      v.above = L.layer;
      v.shape = fit.us.kind;
      v.peak_height_km = below->hm;
      v.bottom_height_km = shape.valley_bottom_h;
      v.bottom_plasma_mhz = shape.valley_bottom_fn;
      v.top_height_km = shape.valley_top_h;
      v.width_km = shape.valley_top_h - below->hm;
      v.depth_mhz = below->fc - shape.valley_bottom_fn;
      v.ordinary_points = static_cast<int>(m);
      v.extraordinary_points = x_used;
      out.assumptions.valleys.push_back(v);
      out.assumptions.notes.push_back(format(
          "valley %s-%s: the %s parabolic topside meeting the %s %s underside, fitted through "
          "%zu O and %d X points: deepest %.2f MHz at %.1f km, width %.1f km",
          layer_name(v.below), layer_name(v.above), layer_name(v.below), layer_name(v.above),
          shape_name, m, x_used, v.bottom_plasma_mhz, v.bottom_height_km, v.width_km));
    }
    const std::size_t layer_first_piece = pieces.size();
    for (const Piece& pc : shape.pieces) pieces.push_back(pc);

    // Lamination of the points above the start.
    LayerPeak peak{L.layer, L.fc, L.fc_estimated, 0.0, 0.0, static_cast<int>(m), 0};
    std::vector<std::pair<double, double>> nodes;  // (u, h) of the layer's true heights
    for (std::size_t i = layer_first_piece; i < pieces.size(); ++i)
      if (pieces[i].top_is_node)
        nodes.push_back({u_of(pieces[i].p.fn_hi_mhz, L.fc), pieces[i].p.h_hi_km});
    for (std::size_t k = m; k < L.points.size(); ++k) {
      const Point& p = L.points[k];
      bool reflected = false;
      const double below_path = path_through(pieces, p.f, Wave::ordinary, field, &reflected);
      const double rest = p.hv - below_path;
      const Piece& last = pieces.back();
      const double f_prev = last.p.fn_hi_mhz, h_prev = last.p.h_hi_km;
      if (reflected || !(rest > 0.0) || !(p.f > f_prev)) {
        ++peak.points_rejected;
        continue;
      }
      const double u_prev = u_of(f_prev, L.fc), u_new = u_of(p.f, L.fc);
      // Trial top from the slope of the piece below, then corrected for the field's change.
      double slope = nodes.size() >= 2 ? (nodes[nodes.size() - 1].second - nodes[nodes.size() - 2].second) /
                                             (nodes[nodes.size() - 2].first - nodes[nodes.size() - 1].first)
                                       : kDefaultThicknessKm;
      if (!(slope > 0.0)) slope = kDefaultThicknessKm;
      double h_new = h_prev + slope * (u_prev - u_new);
      bool good = true;
      for (int it = 0; it < kHeightIterations; ++it) {
        const ProfilePiece trial{L.fc, h_prev, h_new, f_prev, p.f};
        const PiecePath part = piece_group_path(trial, p.f, Wave::ordinary, field);
        const double per_km = part.km / (h_new - h_prev);
        if (!(per_km > 0.0) || !std::isfinite(per_km)) {
          good = false;
          break;
        }
        h_new = h_prev + rest / per_km;
      }
      if (!good || !(h_new > h_prev)) {
        ++peak.points_rejected;
        continue;
      }
      pieces.push_back({{L.fc, h_prev, h_new, f_prev, p.f}, PointSource::laminated, true});
      nodes.push_back({u_new, h_new});
      ++peak.points_used;
    }

    // The peak: the line h = hm - ym u through the last heights.
    const std::size_t k = std::min<std::size_t>(nodes.size(),
                                                static_cast<std::size_t>(std::max(2, settings.peak_points)));
    double su = 0, sh = 0, suu = 0, suh = 0;
    for (std::size_t i = nodes.size() - k; i < nodes.size(); ++i) {
      const auto [u, h] = nodes[i];
      su += u, sh += h, suu += u * u, suh += u * h;
    }
    const double kk = static_cast<double>(k);
    const double det = kk * suu - su * su;
    double ym = det > 0.0 ? -(kk * suh - su * sh) / det : 0.0;
    double hm = (sh + ym * su) / kk;
    const auto [u_last, h_last] = nodes.back();
    if (!(ym > kMinThicknessKm) || !(hm >= h_last)) {
      // Too few or scattered heights: the last piece's slope carried to the peak.
      const double s = nodes.size() >= 2
                           ? (nodes[nodes.size() - 2].second - h_last) / (u_last - nodes[nodes.size() - 2].first)
                           : kDefaultThicknessKm;
      ym = std::max(-s, kMinThicknessKm);
      ym = std::isfinite(ym) ? ym : kDefaultThicknessKm;
      hm = h_last + ym * u_last;
    }
    // Keep the peak above the last height.
    hm = std::max(hm, h_last);
    pieces.push_back({{L.fc, h_last, hm, pieces.back().p.fn_hi_mhz, L.fc}, PointSource::peak_fit, false});
    peak.hm_km = hm;
    peak.ym_km = ym;
    out.peaks.push_back(peak);
    if (L.fc_estimated)
      out.assumptions.notes.push_back(format(
          "critical frequency of %s estimated at %.2f MHz from the cusp (not scaled)",
          layer_name(L.layer), L.fc));
    switch (L.layer) {
      case Layer::E: out.hmE = hm; break;
      case Layer::F1: out.hmF1 = hm; break;
      case Layer::F2:
        out.hmF2 = hm;
        out.ymF2 = ym;
        break;
    }
    below = PeakBelow{L.layer, L.fc, hm, ym};
  }
  if (out.peaks.empty()) {
    out.status = InversionStatus::inconsistent;
    return out;
  }
  if (out.assumptions.field_used)
    out.assumptions.notes.push_back(format(
        "field: gyrofrequency %.3f MHz at %.0f km falling as a dipole's, dip %.1f deg",
        settings.field.gyro_mhz, settings.field.gyro_height_km, settings.field.dip_deg));
  else
    out.assumptions.notes.push_back("field: none (no gyrofrequency given)");

  // The points: nodes and peaks, sampled start and valley pieces.
  const auto add_point = [&](double h, double fn, PointSource src) {
    if (!out.points.empty() && h <= out.points.back().height_km) {
      if (h < out.points.back().height_km - 1e-9) return;
      out.points.pop_back();
    }
    out.points.push_back({h, fn, electron_density_m3(fn), src});
  };
  for (const Piece& pc : pieces) {
    const bool assumed =
        pc.source == PointSource::start_model || pc.source == PointSource::valley_model;
    if (pc.p.fc_mhz <= 0.0) {
      if (pc.source == PointSource::valley_model) add_point(pc.p.h_lo_km, 0.0, pc.source);
      add_point(pc.p.h_hi_km, 0.0, pc.source);
      continue;
    }
    if (assumed) {
      const int n = pc.source == PointSource::valley_model ? kValleySamples : kStartSamples;
      for (int i = 1; i < n; ++i) {
        const double h = pc.p.h_lo_km + (pc.p.h_hi_km - pc.p.h_lo_km) * i / n;
        add_point(h, piece_plasma_frequency(pc.p, h), pc.source);
      }
    }
    add_point(pc.p.h_hi_km, pc.p.fn_hi_mhz, pc.top_is_node ? PointSource::laminated : pc.source);
  }
  // The topside: an alpha-Chapman layer matching the parabola's curvature at the peak.
  if (out.hmF2 && out.ymF2) {
    const double fc = out.peaks.back().critical_mhz;
    const double scale_h = *out.ymF2 / 2.0;
    const double top = *out.hmF2 + settings.topside_extent_ymf2 * *out.ymF2;
    for (double h = *out.hmF2 + settings.topside_step_km; h <= top + 1e-9;
         h += settings.topside_step_km) {
      const double z = (h - *out.hmF2) / scale_h;
      const double fn = fc * std::exp(0.25 * (1.0 - z - std::exp(-z)));
      add_point(h, fn, PointSource::topside_model);
    }
    out.assumptions.notes.push_back(format(
        "topside: an alpha-Chapman layer of scale height %.1f km (ymF2/2) above hmF2, a model",
        scale_h));
  }
  for (Piece& pc : pieces) out.pieces.push_back(pc.p);
  out.status = InversionStatus::ok;
  return out;
}

std::optional<double> true_height_at(const TrueHeightProfile& profile, double plasma_mhz) {
  for (const ProfilePiece& p : profile.pieces) {
    if (p.fc_mhz <= 0.0 || !(p.fn_hi_mhz >= plasma_mhz) || p.fn_hi_mhz <= p.fn_lo_mhz) continue;
    if (p.fn_lo_mhz >= plasma_mhz) return p.h_lo_km;
    const double ua = u_of(p.fn_lo_mhz, p.fc_mhz), ub = u_of(p.fn_hi_mhz, p.fc_mhz);
    const double u = u_of(plasma_mhz, p.fc_mhz);
    return p.h_lo_km + (p.h_hi_km - p.h_lo_km) * (u - ua) / (ub - ua);
  }
  return std::nullopt;
}

}  // namespace snd::trueheight
