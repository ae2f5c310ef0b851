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
#include <span>
#include <utility>

#include "plasma_density.h"
#include "start_fit.h"

namespace snd::trueheight {

namespace {

using namespace detail;

constexpr int kMinLayerPoints = 3;
constexpr int kCriticalScanSteps = 40;
constexpr int kCriticalFitPoints = 6;
constexpr int kHeightIterations = 2;
constexpr double kSampleStepKm = 5.0;
constexpr double kMinPointSpacingKm = 0.05;
// The Chapman peak is taken only where it fits the last heights clearly better.
constexpr double kPeakShapeMargin = 0.5;
constexpr int kMaxStartXPoints = 4;
constexpr double kStartXMarginKm = 25.0;
constexpr int kPeakPieces = 4;
constexpr double kCriticalSearch = 0.01;  // of the scaled critical frequency, either way
// Where the refined fit stays poor (rms above kRescanRmsKm), a scaled critical frequency further
// off (most often too high: the lower trace runs on into the upper one's first echoes) is sought
// down to kCriticalWideSearch below it, from kCoarseTrials fits of their own: a trial warm-started
// from a fit at a distant critical frequency keeps that fit's kind of valley and misses the
// minimum.
constexpr double kCriticalWideSearch = 0.03;
constexpr int kCoarseTrials = 6;
constexpr double kRescanRmsKm = 3.0;
// The wide search's value is taken only where it fits at least this much better (cost): noisy
// lowest echoes fit poorly at any critical frequency, and a lesser gain moves it by chance.
constexpr double kWideGain = 0.25;
constexpr double kCriticalGap = 0.0005;   // kept from the traces' last and first echoes
constexpr int kCriticalSteps = 4;  // parabola vertices tried after the first three trials
constexpr double kCriticalStep = 0.002;  // of the scaled critical frequency, the first step
constexpr double kCriticalNoteMhz = 0.0005;
constexpr std::size_t kMaxDroppedEchoes = 2;
// A start fit this close needs no refined critical frequency below it.
constexpr double kConsistentRmsKm = 0.3;

struct PeakFit {
  double hm, ym;
  PeakShape shape;
};

// Least squares of h = hm - s x over the nodes (u, h), x = u (parabola, ym = s) or the Chapman
// depth (ym = 2 s); the better of the two (the parabola when both fit exactly, as two points do).
PeakFit fit_peak(std::span<const std::pair<double, double>> nodes, double fc) {
  const auto line = [&](auto x_of, double* cost) {
    double sx = 0, sh = 0, sxx = 0, sxh = 0;
    const double n = static_cast<double>(nodes.size());
    for (const auto& [u, h] : nodes) {
      const double x = x_of(u);
      sx += x, sh += h, sxx += x * x, sxh += x * h;
    }
    const double det = n * sxx - sx * sx;
    const double slope = det > 0.0 ? -(n * sxh - sx * sh) / det : 0.0;
    const double hm = (sh + slope * sx) / n;
    *cost = 0.0;
    for (const auto& [u, h] : nodes) *cost += std::pow(hm - slope * x_of(u) - h, 2);
    return std::pair{hm, slope};
  };
  double cost_p = 0.0, cost_c = 0.0;
  const auto [hm_p, s_p] = line([](double u) { return u; }, &cost_p);
  const auto [hm_c, s_c] = line([&](double u) { return chapman_depth(std::sqrt(std::max(0.0, 1.0 - u * u))); }, &cost_c);
  (void)fc;
  const bool chapman = nodes.size() > 2 && cost_c < kPeakShapeMargin * cost_p && s_c > 0.0;
  if (chapman) return {hm_c, 2.0 * s_c, PeakShape::chapman};
  return {hm_p, s_p, PeakShape::parabolic};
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


struct PreparedLayer {
  Layer layer;
  std::vector<Point> points;
  double fc;
  bool fc_estimated;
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

// A layer's peak from its last true heights (f, h), laid in pieces from the last one, and the
// topside the next layer's valley meets.
struct PeakModel {
  std::vector<Piece> pieces;
  PeakShape shape;
  PeakBelow below;
};

PeakModel build_peak(Layer layer, const std::vector<std::pair<double, double>>& node_fh, double fc,
                     const InversionSettings& settings) {
  std::vector<std::pair<double, double>> nodes;  // (u, h)
  for (const auto& [f, h] : node_fh) nodes.push_back({u_of(f, fc), h});
  // Parabola (h linear in u) or Chapman layer (h linear in its depth) through the last heights,
  // whichever fits them better.
  const std::size_t k = std::min<std::size_t>(nodes.size(),
                                              static_cast<std::size_t>(std::max(2, settings.peak_points)));
  const PeakFit pf = fit_peak(std::span(nodes).last(k), fc);
  const auto [u_last, h_last] = nodes.back();
  const double f_last = node_fh.back().first;
  double hm = pf.hm, ym = pf.ym;
  PeakShape shape = pf.shape;
  if (!(ym > kMinThicknessKm) || !(hm >= h_last) || !std::isfinite(hm)) {
    // Too few or scattered heights: the last piece's slope carried to the peak.
    const double s = nodes.size() >= 2 ? (nodes[nodes.size() - 2].second - h_last) /
                                             (u_last - nodes[nodes.size() - 2].first)
                                       : kDefaultThicknessKm;
    ym = std::max(-s, kMinThicknessKm);
    ym = std::isfinite(ym) ? ym : kDefaultThicknessKm;
    hm = h_last + ym * u_last;
    shape = PeakShape::parabolic;
  }
  hm = std::max(hm, h_last);  // the peak above the last height
  PeakModel pm;
  pm.shape = shape;
  if (shape == PeakShape::chapman && u_last > 0.0) {
    // Laid in pieces along the Chapman shape, bent to start from the last height.
    const double w_last = chapman_depth(f_last / fc);
    const double offset = h_last - (hm - 0.5 * ym * w_last);
    double h_prev = h_last, fn_prev = f_last;
    for (int j = 1; j <= kPeakPieces; ++j) {
      const double w = w_last * (1.0 - static_cast<double>(j) / kPeakPieces);
      const double h = std::max(h_prev, hm - 0.5 * ym * w + offset * (w / w_last));
      const double fn = j == kPeakPieces ? fc : fc * std::exp(0.25 * (1.0 + w - std::exp(w)));
      pm.pieces.push_back({{fc, h_prev, h, fn_prev, fn}, PointSource::peak_fit, false});
      h_prev = h;
      fn_prev = fn;
    }
  } else {
    pm.pieces.push_back({{fc, h_last, hm, f_last, fc}, PointSource::peak_fit, false});
  }
  const TopsideKind topside = settings.valley_topside != TopsideKind::from_peak
                                  ? settings.valley_topside
                              : shape == PeakShape::chapman ? TopsideKind::chapman
                                                            : TopsideKind::parabolic;
  pm.below = PeakBelow{layer, fc, hm, ym, topside};
  return pm;
}

// The underside of a layer fitted to its start: parabolic, and Chapman where the setting or the X
// trace asks for it (the better of the two then). warm: start from this fit's underside.
StartFit fit_layer_start(double fc, const std::vector<Point>& start_pts,
                         const std::vector<Observation>& obs, const std::optional<PeakBelow>& below,
                         bool x_decides, const InversionSettings& settings, const FieldModel& field,
                         const StartFit* warm) {
  // A first guess without the field: the underside from the two lowest points as a parabolic
  // layer standing on free space (above the peak below, for a later layer).
  const double floor_path = below ? obs.front().below_path - below->hm : 0.0;
  double beta = kDefaultThicknessKm;
  const double r1 = start_pts[0].hv - floor_path, r2 = start_pts[1].hv - floor_path;
  const double i1 = parabolic_factor(start_pts[0].f, fc), i2 = parabolic_factor(start_pts[1].f, fc);
  if (i2 > i1 && r2 > r1) beta = std::max((r2 - r1) / (i2 - i1), kMinThicknessKm);
  const double base0 = r1 - beta * i1;
  const Underside parabolic{base0 + beta, -beta, StartShapeKind::parabolic, fc,
                            kTailFloor * start_pts.front().f};
  const StartShapeKind wanted = below ? settings.valley_shape : settings.start_shape;
  const bool try_chapman =
      wanted == StartShapeKind::chapman || wanted == StartShapeKind::best_fit ||
      (wanted == StartShapeKind::from_x && x_decides);
  const TopsidePaths topside(below, obs, field);
  if (warm) {
    // A failed refit is a failed trial: the warm fit's cost belongs to other paths below.
    return fit_start(warm->us, below, start_pts, obs, field, false, &topside);
  }
  if (wanted == StartShapeKind::chapman && below) {
    // Only the Chapman underside, from the scan of first guesses.
    Underside chapman = parabolic;
    chapman.kind = StartShapeKind::chapman;
    const StartFit fit = fit_start(chapman, below, start_pts, obs, field, true, &topside);
    if (fit.ok) return fit;
  }
  StartFit fit = fit_start(parabolic, below, start_pts, obs, field, true, &topside);
  if (try_chapman) {
    // The Chapman underside through the parabolic one's first height and base.
    Underside chapman = fit.us;
    chapman.kind = StartShapeKind::chapman;
    const double h_first = fit.us.height(start_pts.front().f);
    const double depth = chapman_depth(start_pts.front().f / fc);
    chapman.b = -std::max(kMinThicknessKm, (h_first - fit.us.height(0.0)) /
                                               std::max(1e-3, chapman_depth(kTailFloor) - depth));
    chapman.a = h_first - chapman.b * depth;
    const StartFit alt = fit_start(chapman, below, start_pts, obs, field, true, &topside);
    if (alt.ok && (wanted == StartShapeKind::chapman || alt.cost < fit.cost)) fit = alt;
  }
  return fit;
}

// The model E: an alpha-Chapman layer of scale height ymE/2, laid from kTailFloor of foE in
// pieces evenly in height; the pieces replace `pieces`.
PeakBelow lay_model_e(const ModelEAssumption& e, std::vector<Piece>& pieces) {
  pieces.clear();
  const double scale_h = 0.5 * e.ym_km;
  const double w0 = chapman_depth(kTailFloor);
  double h_prev = e.hm_km - scale_h * w0, fn_prev = kTailFloor * e.critical_mhz;
  pieces.push_back({{0.0, 0.0, h_prev, 0.0, 0.0}, PointSource::start_model, false});
  for (int j = 1; j <= kTailPieces; ++j) {
    const double w = w0 * (1.0 - static_cast<double>(j) / kTailPieces);
    const double fn = e.critical_mhz * std::exp(0.25 * (1.0 + w - std::exp(w)));
    const double h = e.hm_km - scale_h * w;
    pieces.push_back({{e.critical_mhz, h_prev, h, fn_prev, fn}, PointSource::start_model, false});
    h_prev = h;
    fn_prev = fn;
  }
  return PeakBelow{Layer::E, e.critical_mhz, e.hm_km, e.ym_km, TopsideKind::chapman};
}

// The minimum over [lo, hi] of a trial's cost (trial(x).fit.cost) by successive parabolic
// interpolation: the centre and a step either way, then each time one trial at the vertex of the
// parabola through the three best (a step beyond the best one where they are not convex).
template <class Trial>
auto minimise_critical(double lo, double hi, double centre, double step, int vertices,
                       const Trial& trial) {
  centre = std::clamp(centre, lo, hi);
  auto best = trial(centre);
  if (!(hi > lo)) return best;
  struct Sample {
    double x, y;
  };
  std::array<Sample, 3> s = {Sample{centre, best.fit.cost}, Sample{}, Sample{}};
  const double x0 = std::max(lo, centre - step), x2 = std::min(hi, centre + step);
  for (int k = 1; k <= 2; ++k) {
    const double x = k == 1 ? x0 : x2;
    auto r = trial(x);
    s[k] = {x, r.fit.cost};
    if (r.fit.cost < best.fit.cost) best = std::move(r);
  }
  const double tiny = 1e-6 * std::max(1.0, std::abs(centre));
  for (int i = 0; i < vertices; ++i) {
    std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.x < b.x; });
    const Sample& a = s[0];
    const Sample& m = s[1];
    const Sample& c = s[2];
    const double d0 = m.x - a.x, d2 = c.x - m.x;
    const double num = d0 * d0 * (m.y - c.y) - d2 * d2 * (m.y - a.y);
    const double den = d0 * (m.y - c.y) + d2 * (m.y - a.y);
    const Sample* low = &s[0];
    for (const Sample& q : s)
      if (q.y < low->y) low = &q;
    double next;
    if (std::isfinite(num) && std::isfinite(den) && den < 0.0 && low == &s[1]) {
      next = m.x - 0.5 * num / den;
    } else {
      // Not bracketed: a step beyond the best end.
      next = low == &s[0] ? a.x - (c.x - a.x) : low == &s[2] ? c.x + (c.x - a.x) : m.x;
    }
    next = std::clamp(next, lo, hi);
    bool known = false;
    for (const Sample& q : s) known |= std::abs(q.x - next) < tiny;
    if (known) break;
    auto r = trial(next);
    // The new sample replaces the worst of the three.
    Sample* worst = &s[0];
    for (Sample& q : s)
      if (q.y > worst->y) worst = &q;
    *worst = {next, r.fit.cost};
    if (r.fit.cost < best.fit.cost) best = std::move(r);
  }
  return best;
}

// The layer below as laminated: its true heights, where its peak pieces begin, its critical
// frequency as scaled.
struct LowerLayer {
  std::vector<std::pair<double, double>> node_fh;
  std::size_t peak_begin;
  double fc;
  const PreparedLayer* layer;
};

struct RefinedPeak {
  PeakModel peak;
  StartFit fit;
  std::vector<double> below_paths;
  std::size_t dropped = 0;  // the lower layer's last true heights left above its critical frequency
};

// The lower layer's critical frequency, between its last echo and this layer's first and within
// kCriticalSearch of the scaled value, that gives the start fit of least cost. It may fall below
// the lower trace's last echoes (at most kMaxDroppedEchoes, each laminated on its own): a scaled
// critical frequency above the upper trace's first, most retarded, echo takes that echo into the
// lower trace, and no critical frequency below it could be tried otherwise. Those echoes' true
// heights are then left out.
RefinedPeak refine_critical(const LowerLayer& prev, const PreparedLayer& L,
                            const std::vector<Point>& start_pts, const std::vector<Observation>& obs,
                            bool x_decides, const InversionSettings& settings,
                            const FieldModel& field, const std::vector<Piece>& pieces,
                            const StartFit& first_fit) {
  // How many of the last true heights may go: laminated pieces of their own, enough left.
  std::size_t droppable = 0;
  while (droppable < kMaxDroppedEchoes && prev.node_fh.size() > droppable + kMinLayerPoints &&
         prev.peak_begin > droppable) {
    const Piece& pc = pieces[prev.peak_begin - 1 - droppable];
    if (pc.source != PointSource::laminated || !pc.top_is_node) break;
    ++droppable;
  }
  // Paths below the lower layer's peak pieces, which stay, for each number dropped.
  std::vector<std::vector<double>> fixed_paths(droppable + 1);
  for (std::size_t d = 0; d <= droppable; ++d) {
    const std::vector<Piece> fixed(pieces.begin(), pieces.begin() + static_cast<long>(prev.peak_begin - d));
    for (const Observation& o : obs) {
      bool reflected = false;
      fixed_paths[d].push_back(path_through(fixed, o.f, o.wave, field, &reflected));
    }
  }
  const std::size_t n = prev.node_fh.size();
  const double f_lowest_last = prev.node_fh[n - 1 - droppable].first;
  const double lo_wide = std::max(f_lowest_last * (1.0 + kCriticalGap), prev.fc * (1.0 - kCriticalWideSearch));
  const double lo = std::max(lo_wide, prev.fc * (1.0 - kCriticalSearch));
  const double hi = std::min(start_pts.front().f * (1.0 - kCriticalGap), prev.fc * (1.0 + kCriticalSearch));
  const StartFit* warm = &first_fit;
  const auto trial = [&](double fc) {
    std::size_t d = 0;
    while (d < droppable && prev.node_fh[n - 1 - d].first * (1.0 + kCriticalGap) > fc) ++d;
    const std::vector<std::pair<double, double>> kept(prev.node_fh.begin(),
                                                      prev.node_fh.end() - static_cast<long>(d));
    RefinedPeak r{build_peak(prev.layer->layer, kept, fc, settings), {}, {}, d};
    std::vector<Observation> o2 = obs;
    for (std::size_t i = 0; i < obs.size(); ++i) {
      bool reflected = false;
      o2[i].below_path = fixed_paths[d][i] + path_through(r.peak.pieces, obs[i].f, obs[i].wave, field, &reflected);
      r.below_paths.push_back(o2[i].below_path);
    }
    r.fit = fit_layer_start(L.fc, start_pts, o2, r.peak.below, x_decides, settings, field, warm);
    if (!r.fit.ok) r.fit.cost = std::numeric_limits<double>::infinity();
    return r;
  };
  RefinedPeak best = minimise_critical(lo, hi, prev.fc, kCriticalStep * prev.fc, kCriticalSteps, trial);
  const double rms = std::sqrt(best.fit.cost / static_cast<double>(std::max<std::size_t>(1, obs.size())));
  if (rms < kRescanRmsKm || !(hi > lo_wide)) return best;
  // The wide search: coarse trials fitted afresh, then the vertices from the best of them.
  const double narrow_cost = best.fit.cost;
  RefinedPeak wide = best;
  warm = nullptr;
  std::optional<RefinedPeak> coarse;
  double centre = prev.fc;
  for (int k = 0; k < kCoarseTrials; ++k) {
    const double x = lo_wide + (hi - lo_wide) * (k + 0.5) / kCoarseTrials;
    RefinedPeak r = trial(x);
    if (!coarse || r.fit.cost < coarse->fit.cost) coarse = std::move(r), centre = x;
  }
  if (coarse->fit.ok) {
    const StartFit coarse_fit = coarse->fit;
    warm = &coarse_fit;
    RefinedPeak r = minimise_critical(lo_wide, hi, centre, 0.5 * (hi - lo_wide) / kCoarseTrials,
                                      kCriticalSteps, trial);
    if (r.fit.cost < wide.fit.cost) wide = std::move(r);
  }
  if (coarse->fit.cost < wide.fit.cost) wide = std::move(*coarse);
  return wide.fit.cost < kWideGain * narrow_cost ? wide : best;
}

void set_peak_height(TrueHeightProfile& out, Layer layer, double hm, double ym) {
  switch (layer) {
    case Layer::E: out.hmE = hm; break;
    case Layer::F1: out.hmF1 = hm; break;
    case Layer::F2:
      out.hmF2 = hm;
      out.ymF2 = ym;
      break;
  }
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
    case StartShapeKind::best_fit: return "best fitting";
  }
  return "?";
}

const char* topside_name(TopsideKind kind) {
  return kind == TopsideKind::parabolic ? "parabolic" : kind == TopsideKind::chapman ? "Chapman" : "peak's";
}

const char* status_name(InversionStatus status) {
  switch (status) {
    case InversionStatus::ok: return "ok";
    case InversionStatus::no_trace: return "no trace";
    case InversionStatus::trace_too_short: return "trace too short";
    case InversionStatus::inconsistent: return "inconsistent trace";
    case InversionStatus::start_too_low: return "start below the E region";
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
  std::sort(x_points.begin(), x_points.end(), [](const Point& a, const Point& b) { return a.f < b.f; });

  std::vector<Piece> pieces;
  std::optional<PeakBelow> below;
  std::optional<LowerLayer> prev;  // the layer below, whose peak the next one may refine
  std::optional<ModelEAssumption> model_e;
  if (settings.model_e_mhz && *settings.model_e_mhz > 0.0 && layers.front().layer != Layer::E &&
      layers.front().points.front().f > *settings.model_e_mhz) {
    model_e = ModelEAssumption{*settings.model_e_mhz, settings.model_e_hm_km, settings.model_e_ym_km};
    below = lay_model_e(*model_e, pieces);
  }
  for (const PreparedLayer& L : layers) {
    // The start's points: at least start_points, and all in the lowest start_span of the trace's
    // frequencies, so that the fit sees the underside's curvature.
    std::size_t m = static_cast<std::size_t>(std::max(2, settings.start_points));
    const double f_span_top =
        L.points.front().f + (below ? settings.valley_span : settings.start_span) * (L.points.back().f - L.points.front().f);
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
      // An X echo reflected in this start comes down no earlier than the start's O echoes less
      // a margin; one well below them (the sporadic E's flat X trace most of all) is of another
      // layer, whatever its trace is called, and fitted here it would pull the start down to it.
      double lowest_o = std::numeric_limits<double>::infinity();
      for (const Point& p : start_pts) lowest_o = std::min(lowest_o, p.hv);
      for (const Point& p : x_points) {
        if (p.hv < lowest_o - kStartXMarginKm) continue;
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
    const bool x_decides = x_below_first >= 1 && x_used >= 2;
    StartFit fit = fit_layer_start(L.fc, start_pts, obs, below, x_decides, settings, field, nullptr);
    const double rms = std::sqrt(fit.cost / static_cast<double>(std::max<std::size_t>(1, obs.size())));
    if (below && prev && settings.refine_critical && !(rms < kConsistentRmsKm)) {
      // The lower layer's critical frequency as the lowest echoes of this one want it.
      const RefinedPeak best = refine_critical(*prev, L, start_pts, obs, x_decides, settings, field, pieces, fit);
      pieces.resize(prev->peak_begin - best.dropped);
      for (const Piece& pc : best.peak.pieces) pieces.push_back(pc);
      for (std::size_t i = 0; i < obs.size(); ++i) obs[i].below_path = best.below_paths[i];
      fit = best.fit;
      below = best.peak.below;
      LayerPeak& lp = out.peaks.back();
      if (best.dropped > 0) {
        lp.points_used -= static_cast<int>(best.dropped);
        lp.points_rejected += static_cast<int>(best.dropped);
        out.assumptions.notes.push_back(format(
            "the last %zu echo(es) of the %s trace above its refined critical frequency left out "
            "(of the %s trace, most retarded)",
            best.dropped, layer_name(lp.layer), layer_name(L.layer)));
      }
      if (std::abs(best.peak.below.fc - lp.critical_mhz) > kCriticalNoteMhz)
        out.assumptions.notes.push_back(format(
            "critical frequency of %s refined from %.3f to %.3f MHz by the %s trace's lowest echoes",
            layer_name(lp.layer), lp.critical_mhz, best.peak.below.fc, layer_name(L.layer)));
      lp.critical_mhz = best.peak.below.fc;
      lp.hm_km = best.peak.below.hm;
      lp.ym_km = best.peak.below.ym;
      lp.shape = best.peak.shape;
      set_peak_height(out, lp.layer, lp.hm_km, lp.ym_km);
    }
    if (!fit.ok) {
      out.skipped.push_back(format("%s: the start fit failed", layer_name(L.layer)));
      continue;
    }
    const StartShape shape = start_shape(fit.us, below, start_pts);
    const char* shape_name = start_shape_name(fit.us.kind);
    if (!below && shape.base_h < settings.lowest_base_km) {
      out.skipped.push_back(format("%s: the start fitted reaches down to %.1f km, below %.0f km",
                                   layer_name(L.layer), shape.base_h, settings.lowest_base_km));
      out.status = InversionStatus::start_too_low;
      out.peaks.clear();
      out.hmE = out.hmF1 = out.hmF2 = out.ymF2 = std::nullopt;
      return out;
    }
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
      v.topside = below->topside;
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
          "valley %s-%s: the %s %s topside meeting the %s %s underside, fitted through "
          "%zu O and %d X points: deepest %.2f MHz at %.1f km, width %.1f km",
          layer_name(v.below), layer_name(v.above), layer_name(v.below), topside_name(v.topside),
          layer_name(v.above), shape_name, m, x_used, v.bottom_plasma_mhz, v.bottom_height_km,
          v.width_km));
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

    std::vector<std::pair<double, double>> node_fh;  // (f, h)
    for (std::size_t i = layer_first_piece; i < pieces.size(); ++i)
      if (pieces[i].top_is_node) node_fh.push_back({pieces[i].p.fn_hi_mhz, pieces[i].p.h_hi_km});
    const PeakModel pm = build_peak(L.layer, node_fh, L.fc, settings);
    prev = LowerLayer{node_fh, pieces.size(), L.fc, &L};
    for (const Piece& pc : pm.pieces) pieces.push_back(pc);
    peak.shape = pm.shape;
    peak.hm_km = pm.below.hm;
    peak.ym_km = pm.below.ym;
    out.peaks.push_back(peak);
    if (L.fc_estimated)
      out.assumptions.notes.push_back(format(
          "critical frequency of %s estimated at %.2f MHz from the cusp (not scaled)",
          layer_name(L.layer), L.fc));
    set_peak_height(out, L.layer, peak.hm_km, peak.ym_km);
    below = pm.below;
  }
  if (model_e) {
    out.assumptions.model_e = *model_e;
    out.assumptions.notes.insert(
        out.assumptions.notes.begin(),
        format("start: no E scaled, a model alpha-Chapman E below the first echo: foE %.2f MHz "
               "(from the sun's zenith angle), hmE %.0f km, ymE %.0f km",
               *settings.model_e_mhz, model_e->hm_km, model_e->ym_km));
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
  // Points closer than kMinPointSpacingKm to the last one replace it (a measured height before
  // an assumed one), or are left out.
  const auto add_point = [&](double h, double fn, PointSource src) {
    if (!out.points.empty() && h < out.points.back().height_km + kMinPointSpacingKm) {
      const ProfilePoint& last = out.points.back();
      const bool assumed_last = last.source == PointSource::start_model ||
                                last.source == PointSource::valley_model;
      if (h < last.height_km - 1e-9 || !(assumed_last || fn > last.plasma_mhz)) return;
      out.points.pop_back();
      if (!out.points.empty() && h < out.points.back().height_km + kMinPointSpacingKm) return;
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
      // Assumed pieces are sampled every few km, so that a long one shows its shape.
      const int n = static_cast<int>(std::floor((pc.p.h_hi_km - pc.p.h_lo_km) / kSampleStepKm));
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
