// Layer analysis: sporadic E as a flat trace, the lower envelope of each polarization's traces
// split into branches at cusps (E, F1, F2 by rising frequency), critical frequencies from the
// cusps' asymptotes, virtual heights, MUF(3000)F2 and M(3000)F2, with confidence and URSI
// letters; no value where a cusp or trace is not seen.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

#include "scaler_internal.h"

namespace snd::scaler {
namespace {

constexpr int kMinTracePoints = 3;
// An F2 branch after an F1 cusp spans at least this share of its start frequency.
constexpr double kMinBranchSpan = 0.12;
// Echoes of spread F reach at most this share beyond foF2 in frequency.
constexpr double kSpreadSpan = 0.2;
// A trace resumes after a stray echo within this (km plus a share) below its height before it.
constexpr double kResumeKm = 5.0, kResumeShare = 0.02;
// A trace only climbs: echoes that fall (by more than this, km) from one step to the next on
// this share of their steps or more are scattered spread, not a trace.
constexpr double kSpreadFallKm = 2.0, kSpreadFallShare = 0.4;
// F branches shorter than this are set aside (stray runs of noise or multiple hops).
constexpr int kMinFPoints = 6;
// An F branch lying wholly at this many times the last range of the branch below or more is
// that one's second hop.
constexpr double kHopOfBelow = 1.8;
// The heights of a sporadic E trace rise by at most this along frequency (km/MHz, fitted).
constexpr double kEsMaxSlope = 1.5;
// Below this virtual height (km) a branch is E region.
constexpr double kERegionTopKm = 160.0;
// Sporadic E: a flat trace within these heights, at least kEsPoints long, its heights within
// kEsFlatKm of each other.
constexpr double kEsLowKm = 85.0, kEsHighKm = 145.0, kEsFlatKm = 6.0;
constexpr int kEsPoints = 4;
// A layer above shows through the Es with an echo this far (km) above the Es echo of its step;
// blanketing shows when that is more than this many steps above the Es trace's lowest frequency.
constexpr double kEsClearKm = 2.0;
constexpr double kEsBlanketSteps = 2.0;
// A layer first seen within this many steps above foEs was blanketed up to foEs; one seen only
// further above (or never) leaves the blanketing frequency unknown.
constexpr double kEsAboveSteps = 7.0;
// A cusp shows as a rise of the branch's end above its lowest point by this (km and share).
constexpr double kCuspRiseKm = 12.0, kCuspRiseShare = 0.12;
// A cusp inside a branch whose rise above the branch's foot is at least this share of the foot
// ends the branch even where the trace after it falls only gently.
constexpr double kTallCuspShare = 0.25;
// The last rise into a cusp is at most this many times the two rises before it (plus kCuspRiseKm).
constexpr double kCuspJump = 6.0;
// Extrapolation of a cusp beyond the last echo, in sweep steps: plain up to the first, doubtful
// (U) up to the second (or kSeenShare), no value beyond: the cusp is not seen (echoes come
// within 3 steps or 2% of a cusp that shows).
constexpr double kPlainSteps = 1.5, kDoubtfulSteps = 3.0;
// ... or up to this share of the critical frequency.
constexpr double kSeenShare = 0.02;
// The parabolic fit's asymptote lies short of the F2 cusp by about 30% of its extrapolation
// beyond the last echo (the F2 trace steepens later than a parabola's, retarded by the layers
// below): the F2 cusp is that extrapolation scaled by this.
constexpr double kF2ExtrapolationScale = 1.3;
// The O cusp of F2 counts as seen over this share of the extrapolation allowed other cusps: a
// foF2 beyond the last echo of a trace whose top dropped out is as often not on the ionogram.
constexpr double kF2SeenScale = 0.85;
constexpr double kSearchSteps = 4.5;
// The top of an F trace is looked for up to this many steps beyond its end, rising from it by at
// most this share of its range (plus its trend); a single echo found counts within
// kBridgeOneSteps. The last kStrayEnd echoes may lie below the rise.
constexpr int kBridgeSteps = 8, kBridgeOneSteps = 3;
constexpr double kBridgeRiseShare = 0.3;
constexpr std::size_t kStrayEnd = 2;
// X and O cusps of F2 lie about fH/2 apart: spacings outside this (MHz) are doubtful.
constexpr double kMinOxSpacing = 0.15, kMaxOxSpacing = 1.2;
// Gyrofrequencies (MHz) of the Earth's field at F heights lie within these.
constexpr double kMinGyroMhz = 0.5, kMaxGyroMhz = 1.9;
// The gyrofrequency from the traces: heights at least this far (km) above the traces' feet, at
// least this many of them.
constexpr double kGyroRiseKm = 20.0;
constexpr int kGyroPairs = 4;
// An O echo near a cusp read from the X trace stands within this (km plus a share) of the X
// trace's height for its plasma frequency; X echoes near a cusp read from the O trace, which
// are weaker and more often lost among noise, within a narrower share, on this many steps.
constexpr double kTopMatchKm = 10.0, kTopMatchShare = 0.08, kTopMatchXShare = 0.04;
constexpr int kTopMatchXSteps = 3;

struct Point {
  int echo;
  int step;
  double f, r;
};

using Branch = std::vector<Point>;

TracePoint trace_point(const Echo& e) {
  return {e.freq_mhz, e.range_km, 20.0 * std::log10(std::max(e.amplitude, 1e-3)),
          e.east_km,  e.north_km, e.doppler_mps};
}

Trace make_trace(const std::vector<Echo>& echoes, const Branch& b, Layer layer, bool ordinary) {
  Trace t;
  t.layer = layer;
  t.polarization = ordinary ? Polarization::O : Polarization::X;
  for (const Point& p : b) t.points.push_back(trace_point(echoes[p.echo]));
  return t;
}

double min_range(const Branch& b) {
  double m = INFINITY;
  for (const Point& p : b) m = std::min(m, p.r);
  return m;
}

// Whether the points before point k rise steadily into it, as a trace does towards a cusp (a
// lone echo far above the trace's last rise is no cusp).
bool rises_into(const Branch& b, std::size_t k) {
  if (k < 3 || !(b[k - 2].r < b[k - 1].r && b[k - 1].r <= b[k].r)) return false;
  return b[k].r - b[k - 1].r <= kCuspJump * (b[k - 1].r - b[k - 3].r) + kCuspRiseKm;
}

// Whether a branch ends in a cusp: its end rises well above its lowest point and still rises.
bool has_cusp(const Branch& b) {
  if (int(b.size()) < kMinTracePoints) return false;
  const double lo = min_range(b);
  const double rise = b.back().r - lo;
  return rise >= std::max(kCuspRiseKm, kCuspRiseShare * lo) && rises_into(b, b.size() - 1);
}

// The cusp's asymptote is fitted to at most this many echoes of the branch's steep end.
constexpr std::size_t kSteepPoints = 6;

struct Cusp {
  double fc = NAN;
  double beyond_steps = 0;  // extrapolation beyond the last echo, in sweep steps
  int points = 0;           // echoes on the steep part
};

// The critical frequency of a branch ending in a cusp: h' = a + b g(f / fc) with the parabolic
// layer's retardation g(x) = x/2 ln((1+x)/(1-x)) fitted to the steep end of the branch, fc by a
// search beyond the last echo.
Cusp fit_cusp(const Branch& b, double step_mhz) {
  Cusp c;
  const double lo = min_range(b), hi = b.back().r;
  std::vector<const Point*> steep;
  steep.reserve(kSteepPoints);
  for (auto it = b.rbegin(); it != b.rend() && steep.size() < kSteepPoints; ++it) {
    if (it->r < lo + 0.25 * (hi - lo)) break;
    steep.push_back(&*it);
  }
  c.points = int(steep.size());
  const double f_last = b.back().f;
  if (!(step_mhz > 0)) step_mhz = 0.05;
  if (steep.size() < 3) {
    c.fc = f_last + 0.5 * step_mhz;
    c.beyond_steps = 0.5;
    return c;
  }
  // The residual of the fit at the k-th candidate fc (infinite where it fails).
  constexpr int kCandidates = 80;
  auto residual = [&](int k) {
    const double fc = f_last + step_mhz * kSearchSteps * k / kCandidates;
    // Linear least squares for a and b at this fc.
    double sg = 0, sr = 0, sgg = 0, sgr = 0;
    const double n = double(steep.size());
    std::array<double, kSteepPoints> g;
    for (std::size_t i = 0; i < steep.size(); ++i) {
      const Point* p = steep[i];
      const double x = p->f / fc;
      const double gx = 0.5 * x * std::log((1 + x) / (1 - x));
      g[i] = gx;
      sg += gx;
      sr += p->r;
      sgg += gx * gx;
      sgr += gx * p->r;
    }
    const double den = n * sgg - sg * sg;
    if (!(std::fabs(den) > 1e-12)) return double(INFINITY);
    const double bb = (n * sgr - sg * sr) / den;
    const double aa = (sr - bb * sg) / n;
    if (!(bb > 0)) return double(INFINITY);
    double ss = 0;
    for (std::size_t i = 0; i < steep.size(); ++i) {
      const double m = steep[i]->r - (aa + bb * g[i]);
      ss += m * m;
    }
    return ss;
  };
  // Every kCoarse-th candidate, then the candidates around the best of those (the residual has
  // one minimum over the search).
  constexpr int kCoarse = 4;
  double best = INFINITY;
  int best_k = 0;
  for (int k = kCoarse; k <= kCandidates; k += kCoarse) {
    const double ss = residual(k);
    if (ss < best) best = ss, best_k = k;
  }
  // (Where no coarse candidate fits, all of them are tried.)
  const int from = best_k > 0 ? std::max(1, best_k - kCoarse + 1) : 1;
  const int to = best_k > 0 ? std::min(kCandidates, best_k + kCoarse - 1) : kCandidates;
  best = INFINITY;
  best_k = 0;
  for (int k = from; k <= to; ++k) {
    const double ss = residual(k);
    if (ss < best) best = ss, best_k = k;
  }
  if (best_k > 0) c.fc = f_last + step_mhz * kSearchSteps * best_k / kCandidates;
  if (std::isnan(c.fc)) c.fc = f_last + 0.5 * step_mhz;
  c.beyond_steps = (c.fc - f_last) / step_mhz;
  return c;
}

// The sweep's step near a frequency (MHz).
double step_near(const std::vector<double>& steps, double f) {
  if (steps.size() < 2) return 0.05;
  auto it = std::lower_bound(steps.begin(), steps.end(), f);
  std::size_t i = std::clamp<std::size_t>(it - steps.begin(), 1, steps.size() - 1);
  return steps[i] - steps[i - 1];
}

void set(Value& v, double value, double confidence, char ql = 0, char dl = 0,
         std::string note = {}) {
  v.value = value;
  v.confidence = std::clamp(confidence, 0.0, 1.0);
  v.qualifying = ql;
  v.descriptive = dl;
  v.reason = std::move(note);
}

void none(Value& v, std::string reason, char dl = 0) {
  v = Value{};
  v.reason = std::move(reason);
  v.descriptive = dl;
}

std::string mhz(double f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f MHz", f);
  return buf;
}

// A critical frequency from a branch: the cusp's asymptote, doubtful when far extrapolated.
// extrapolation_scale: the fitted cusp's extrapolation beyond the last echo is scaled by this;
// seen_scale: the extrapolation up to which the cusp counts as seen, likewise.
void critical(Value& v, const Branch& b, const std::vector<double>& steps, const char* what,
              double extrapolation_scale = 1.0, double seen_scale = 1.0) {
  if (!has_cusp(b)) {
    none(v, std::string("no cusp: the ") + what + " trace ends at " + mhz(b.back().f) +
                " without rising");
    return;
  }
  const double step = step_near(steps, b.back().f);
  Cusp c = fit_cusp(b, step);
  c.fc = b.back().f + extrapolation_scale * (c.fc - b.back().f);
  c.beyond_steps *= extrapolation_scale;
  if (c.beyond_steps > seen_scale * std::max(kDoubtfulSteps, kSeenShare * c.fc / step)) {
    none(v, std::string("the ") + what + " cusp is not seen: the trace ends " +
                mhz(c.fc - b.back().f) + " below its asymptote");
    return;
  }
  double conf = 0.95;
  char ql = 0;
  if (c.points < 3) conf -= 0.2;
  if (c.beyond_steps > kPlainSteps) {
    conf = 0.5;
    ql = 'U';
  }
  set(v, c.fc, conf, ql, 0, c.beyond_steps > kPlainSteps ? "cusp extrapolated" : "");
}

// The top of a trace under a dropout: its last echoes before the cusp lost (dropouts, deviative
// absorption), a weak echo set aside as isolated or poorly placed may still stand on the rise
// into the cusp, a few steps past the branch's end, above its last echo and below the trace of
// the layer above (which starts high past the cusp, within a few steps of it). The branch with
// the first such echo, or none.
constexpr int kWeakTopSteps = kBridgeSteps;
// Weak echoes' arrival positions are poor: they may stand this far off vertical (direction cosine).
constexpr double kWeakEchoCosine = 0.75;
constexpr double kWeakTopShare = 0.5;  // at most this share above the branch's last echo
std::optional<Branch> with_weak_top(const Branch& b, const Branch& above,
                                    const std::vector<Echo>& echoes) {
  // (The layer above is a trace of its own, spanning frequencies from the cusp, not a stub.)
  if (b.empty() || above.empty() ||
      above.back().f - above.front().f < kMinBranchSpan * above.front().f)
    return std::nullopt;
  const Point& last = b.back();
  const bool ordinary = echoes[last.echo].ordinary;
  const double ceiling = std::min(last.r * (1.0 + kWeakTopShare), above.front().r);
  int best = -1;
  for (int i = 0; i < int(echoes.size()); ++i) {
    const Echo& e = echoes[i];
    if (e.step <= last.step || e.step > last.step + kWeakTopSteps || e.ordinary != ordinary)
      continue;
    if (e.cls != EchoClass::Valid && e.cls != EchoClass::Isolated && e.cls != EchoClass::Oblique)
      continue;
    const double limit = kWeakEchoCosine * e.range_km;
    if (!(e.east_km * e.east_km + e.north_km * e.north_km <= limit * limit)) continue;
    if (!(e.range_km > last.r && e.range_km < ceiling)) continue;
    if (e.step > above.front().step || above.front().step - e.step > kWeakTopSteps) continue;
    if (best < 0 || e.step < echoes[best].step ||
        (e.step == echoes[best].step && e.range_km < echoes[best].range_km))
      best = i;
  }
  if (best < 0) return std::nullopt;
  Branch out = b;
  out.push_back({best, echoes[best].step, echoes[best].freq_mhz, echoes[best].range_km});
  return out;
}

// The top of a trace under a dropout read from its second hop: where the first hop's last
// echoes before the cusp are lost, its second hop (at twice its range, weaker in noise but
// often kept) may still rise into the cusp. The branch's last three echoes must show their second
// hop, then the echoes at twice a range rising from the branch's end, steadily and below the
// layer above, up to the step before that layer's start, stand for the lost first hop (at half
// their range). The branch so extended, or none.
constexpr double kHopMatchKm = 3.0, kHopMatchShare = 0.02;  // second-hop range tolerance
constexpr int kHopCheckPoints = 3, kHopCheckNeeded = 3, kHopTopMin = 2;
// The layer above starts within this many steps of the branch's end; the second hop is followed
// over gaps of at most kHopGapSteps.
constexpr int kHopTopSteps = 2 * kWeakTopSteps, kHopGapSteps = 3;
std::optional<Branch> with_second_hop_top(const Branch& b, const Branch& above,
                                          const std::vector<Echo>& echoes) {
  if (int(b.size()) < kHopCheckPoints || above.empty() ||
      above.back().f - above.front().f < kMinBranchSpan * above.front().f)
    return std::nullopt;
  const Point& last = b.back();
  // The layer above may start with some of those second-hop echoes (their first hops lost, they
  // join the envelope): its own trace starts at its first echo not rising from the branch's end
  // at twice its range.
  std::size_t start = 0;
  for (double prev = last.r; start + 1 < above.size(); ++start) {
    const double half = 0.5 * above[start].r;
    const int prev_step = start == 0 ? last.step : above[start - 1].step;
    if (above[start].step - prev_step > 2 || !(half > prev && half < prev * (1.0 + kWeakTopShare)))
      break;
    prev = half;
  }
  const Point& top_start = above[start];
  if (top_start.step <= last.step || top_start.step - last.step > kHopTopSteps) return std::nullopt;
  const bool ordinary = echoes[last.echo].ordinary;
  auto hop_ok = [&](const Echo& e) {
    if (e.ordinary != ordinary) return false;
    if (e.cls != EchoClass::Valid && e.cls != EchoClass::Isolated && e.cls != EchoClass::Oblique &&
        e.cls != EchoClass::Multiple)
      return false;
    const double limit = kWeakEchoCosine * e.range_km;
    return e.east_km * e.east_km + e.north_km * e.north_km <= limit * limit;
  };
  // The second hop of the branch's last echoes.
  int matched = 0;
  for (std::size_t k = b.size() - kHopCheckPoints; k < b.size(); ++k) {
    const double want = 2.0 * b[k].r, tol = kHopMatchKm + kHopMatchShare * want;
    for (const Echo& e : echoes)
      if (e.step == b[k].step && hop_ok(e) && std::fabs(e.range_km - want) <= tol) {
        ++matched;
        break;
      }
  }
  if (matched < kHopCheckNeeded) return std::nullopt;
  // The second hop on past the branch's end, step by step: the lowest echo rising from the
  // point before (at most kWeakTopShare above it) and below the layer above.
  Branch out = b;
  int added = 0;
  for (int s = last.step + 1; s < top_start.step && s - out.back().step <= kHopGapSteps; ++s) {
    const Point& prev = out.back();
    const double ceiling = std::min(prev.r * (1.0 + kWeakTopShare), top_start.r);
    int best = -1;
    double best_r = INFINITY;
    for (int i = 0; i < int(echoes.size()); ++i) {
      const Echo& e = echoes[i];
      if (e.step != s || !hop_ok(e)) continue;
      // (A first-hop echo of a trace that still shows counts at its own range.)
      const double half =
          e.cls == EchoClass::Valid && e.range_km < ceiling ? e.range_km : 0.5 * e.range_km;
      if (!(half > prev.r && half < ceiling)) continue;
      if (best < 0 || half < best_r) best = i, best_r = half;
    }
    if (best < 0) continue;
    out.push_back({best, s, echoes[best].freq_mhz, best_r});
    ++added;
  }
  if (added < kHopTopMin || !has_cusp(out)) return std::nullopt;
  return out;
}

struct Branches {
  Branch e, f1, f2;
};

// The lowest echo of each step among the candidate echoes, split into branches at cusps and
// named E, F1, F2.
// The top of an F branch whose cusp is not seen (the trace ends without rising, or well short
// of the asymptote): its last echoes may have dropped out, or gone to traces too short to keep.
// Echoes of the branch's wave further on that go on rising from its end (no faster than a rise
// into a cusp, so not a second hop) are its top. A last echo or two below the rise before them
// (stray echoes under a dropout) give way to them.
void extend_top(Branch& b, const std::vector<Echo>& echoes, const StepIndex& valid_by_step,
                const std::vector<double>& step_mhz) {
  const int steps = int(step_mhz.size());
  if (int(b.size()) < kMinFPoints) return;
  const double f_end = b.back().f;
  if (has_cusp(b) && fit_cusp(b, step_near(step_mhz, f_end)).beyond_steps <= kPlainSteps) return;
  const bool ordinary = echoes[b.front().echo].ordinary;
  // The stray end: up to two last echoes below the highest of the few before them.
  std::size_t top = b.size() - 1;
  for (std::size_t k = b.size() - 1; k + kStrayEnd + 1 > b.size() && k > 0; --k)
    if (b[k - 1].r > b[top].r) top = k - 1;
  const std::size_t keep = top + 1;
  Branch added;
  Point cur = b[top];
  double slope = 0;  // km per MHz over the last echoes
  if (top >= 2 && cur.f > b[top - 2].f)
    slope = std::max(0.0, (cur.r - b[top - 2].r) / (cur.f - b[top - 2].f));
  for (int s = cur.step + 1; s < steps && s - cur.step <= kBridgeSteps; ++s) {
    const auto here = valid_by_step[s];
    if (here.empty()) continue;
    const double f = echoes[here.front().echo].freq_mhz;
    const double lo = cur.r - (5.0 + 0.02 * cur.r);
    const double hi = cur.r + 15.0 + kBridgeRiseShare * cur.r + 3.0 * slope * (f - cur.f);
    const Ranged* const end = here.data() + here.size();
    for (const Ranged* it = first_at(here, lo); it != end && it->range_km <= hi; ++it) {
      const Echo& e = echoes[it->echo];
      if (e.cls != EchoClass::Valid || e.ordinary != ordinary) continue;
      const double df = e.freq_mhz - cur.f;
      if (df > 0) slope = 0.5 * slope + 0.5 * std::max(0.0, (e.range_km - cur.r) / df);
      cur = {it->echo, s, e.freq_mhz, e.range_km};
      added.push_back(cur);
      break;
    }
  }
  // One echo far beyond the end may be noise: two, or one close by.
  if (added.empty() || (added.size() < 2 && added.back().step - b[top].step > kBridgeOneSteps))
    return;
  Branch extended(b.begin(), b.begin() + long(keep));
  extended.insert(extended.end(), added.begin(), added.end());
  if (!has_cusp(extended)) return;
  b = std::move(extended);
}

Branches envelope_branches(const std::vector<Echo>& echoes, const std::vector<int>& candidates,
                           const std::vector<Followed>& traces, const StepIndex& valid_by_step,
                           const std::vector<double>& step_mhz) {
  const int steps = int(step_mhz.size());
  std::vector<int> lowest(steps, -1);
  for (int i : candidates) {
    const Echo& e = echoes[i];
    if (lowest[e.step] < 0 || e.range_km < echoes[lowest[e.step]].range_km) lowest[e.step] = i;
  }
  std::vector<Point> env;
  for (int s = 0; s < steps; ++s)
    if (lowest[s] >= 0)
      env.push_back({lowest[s], s, echoes[lowest[s]].freq_mhz, echoes[lowest[s]].range_km});

  // Multiple hops where their first hops dropped out: about twice (or three times) the range of
  // an envelope echo a few steps away.
  {
    constexpr int kLook = 4, kLookSteps = 6;
    std::vector<Point> kept;
    for (std::size_t i = 0; i < env.size(); ++i) {
      bool multiple = false;
      for (std::size_t j = i >= kLook ? i - kLook : 0;
           j < std::min(env.size(), i + kLook + 1) && !multiple; ++j) {
        if (j == i || std::abs(env[j].step - env[i].step) > kLookSteps || env[j].r * 1.6 > env[i].r)
          continue;
        for (int k = 2; k <= 3 && !multiple; ++k)
          multiple = std::fabs(env[i].r - k * env[j].r) <= 4.0 + 0.04 * env[i].r;
      }
      if (!multiple) kept.push_back(env[i]);
    }
    env.swap(kept);
  }

  auto starts_falling = [&](int echo) {
    const Followed& t = traces[echoes[echo].trace];
    return t.echoes.size() >= 2 && t.echoes[0] == echo &&
           echoes[t.echoes[1]].range_km < echoes[echo].range_km - 10.0;
  };
  std::vector<Branch> branches;
  double cur_low = INFINITY;  // the lowest range of the current branch
  for (std::size_t i = 0; i < env.size(); ++i) {
    bool split = branches.empty();
    if (!split) {
      const Point& prev = env[i - 1];
      const Point& p = env[i];
      const bool risen = prev.r - cur_low >= 10.0;
      const bool drop = p.r < prev.r - std::max(15.0, 0.1 * prev.r) && risen;
      // A jump up to another trace: the branch below ended at its cusp.
      const bool jump = echoes[p.echo].trace != echoes[prev.echo].trace &&
                        (p.r > prev.r + std::max(30.0, 0.25 * prev.r) ||
                         (p.r > prev.r + 30.0 && starts_falling(p.echo)));
      const bool gap = p.step - prev.step > 10 && p.f - prev.f > 0.5;
      split = drop || jump || gap;
    }
    if (split) {
      branches.emplace_back();
      cur_low = INFINITY;
    }
    branches.back().push_back(env[i]);
    cur_low = std::min(cur_low, env[i].r);
  }
  // A cusp inside a branch: a local top well above the branch's foot with the trace falling
  // after it. The top goes with the side it lies nearer to in frequency.
  for (std::size_t bi = 0; bi < branches.size(); ++bi) {
    Branch& b = branches[bi];
    double foot = INFINITY;
    for (std::size_t k = 1; k + 1 < b.size(); ++k) {
      foot = std::min(foot, b[k - 1].r);
      const double top = b[k].r;
      if (top - foot < std::max(kCuspRiseKm, kCuspRiseShare * foot) || !rises_into(b, k)) continue;
      bool local_top = true, falls = false;
      for (std::size_t j = k >= 3 ? k - 3 : 0; j < std::min(b.size(), k + 4); ++j) {
        if (b[j].r > top) local_top = false;
        if (j > k && b[j].r < top - std::max(15.0, 0.08 * top)) falls = true;
      }
      // ... or, after a tall rise, the trace keeps falling, however gently (F2 beyond an F1 cusp
      // starts high).
      const bool keeps_falling = top - foot >= kTallCuspShare * foot && k + 2 < b.size() &&
                                 b[k + 1].r < top && b[k + 2].r < b[k + 1].r;
      if (!local_top || !(falls || keeps_falling)) continue;
      const bool top_right = b[k].f - b[k - 1].f > b[k + 1].f - b[k].f;
      const std::size_t cut = top_right ? k : k + 1;
      Branch rest(b.begin() + long(cut), b.end());
      b.erase(b.begin() + long(cut), b.end());
      branches.insert(branches.begin() + long(bi) + 1, std::move(rest));
      break;
    }
  }
  // The rise into a cusp steepens to its end (h' grows without bound at the critical
  // frequency): a branch's last echo that rises more slowly (per MHz) than the rise before it
  // lies past the cusp, on the trace of the layer above (which starts high), not on its rise.
  for (std::size_t bi = 0; bi + 1 < branches.size(); ++bi) {
    Branch& b = branches[bi];
    const std::size_t n = b.size();
    if (n < 4 || !rises_into(b, n - 1)) continue;
    const double last_rate = (b[n - 1].r - b[n - 2].r) / (b[n - 1].f - b[n - 2].f);
    const double rate_before = (b[n - 2].r - b[n - 3].r) / (b[n - 2].f - b[n - 3].f);
    if (!(last_rate < rate_before)) continue;
    branches[bi + 1].insert(branches[bi + 1].begin(), b.back());
    b.pop_back();
  }
  std::erase_if(branches, [](const Branch& b) { return int(b.size()) < kMinTracePoints; });

  Branches out;
  std::size_t first_f = 0;
  if (!branches.empty() && min_range(branches[0]) < kERegionTopKm && branches[0][0].f < 6.0) {
    out.e = branches[0];
    first_f = 1;
  }
  // F branches: neighbours without a cusp between them are one; short ones are none.
  std::vector<Branch> f;
  for (std::size_t i = first_f; i < branches.size(); ++i) {
    if (min_range(branches[i]) < kERegionTopKm) continue;
    if (int(branches[i].size()) < kMinFPoints) continue;
    if (!f.empty() && !has_cusp(f.back()))
      f.back().insert(f.back().end(), branches[i].begin(), branches[i].end());
    else
      f.push_back(branches[i]);
  }
  // After a cusp, a branch that neither falls from the cusp at its start nor ends in a cusp of
  // its own is no layer (diffuse echoes of spread F beyond foF2).
  if (!f.empty()) extend_top(f.back(), echoes, valid_by_step, step_mhz);
  // A branch whose every echo lies at about twice the range of the end of the branch below or
  // more is that one's second hop, its first hop dropped out.
  while (f.size() >= 2) {
    const Branch& b = f.back();
    if (min_range(b) < kHopOfBelow * f[f.size() - 2].back().r) {
      if (!has_cusp(f[f.size() - 2]) || has_cusp(b)) break;
      double low = INFINITY;
      for (std::size_t k = 0; k <= b.size() / 2; ++k) low = std::min(low, b[k].r);
      const bool spans = b.back().f - b.front().f >= kMinBranchSpan * b.front().f;
      if (b.front().r - low >= std::max(15.0, 0.05 * low) && spans) break;
    }
    f.pop_back();
    extend_top(f.back(), echoes, valid_by_step, step_mhz);
  }
  if (!f.empty()) out.f2 = f.back();
  if (f.size() >= 2 && has_cusp(f[f.size() - 2])) out.f1 = f[f.size() - 2];
  return out;
}

// The gyrofrequency from the O and X F2 traces: on their rising parts the X echo at a virtual
// height and the O echo at the same height come from about one plasma frequency, for which
// fo^2 = fx (fx - fH). The median over the heights both traces rise through; NaN when they share
// too few.
double gyro_from_traces(const Branch& o, const Branch& x) {
  if (o.size() < 3 || x.size() < 3) return NAN;
  auto rising_from = [](const Branch& b) {
    std::size_t lo = 0;
    for (std::size_t k = 1; k < b.size(); ++k)
      if (b[k].r < b[lo].r) lo = k;
    return lo;
  };
  const std::size_t o0 = rising_from(o), x0 = rising_from(x);
  const double o_lo = o[o0].r, x_lo = x[x0].r;
  std::vector<double> fh;
  for (std::size_t k = x0; k < x.size(); ++k) {
    const double h = x[k].r;
    // Heights well above both traces' feet, where the traces rise steadily.
    if (h < std::max(o_lo, x_lo) + kGyroRiseKm) continue;
    for (std::size_t j = o0 + 1; j < o.size(); ++j) {
      if (!(o[j - 1].r <= h && h < o[j].r)) continue;
      const double t = (h - o[j - 1].r) / (o[j].r - o[j - 1].r);
      const double fo = o[j - 1].f + t * (o[j].f - o[j - 1].f);
      const double fx = x[k].f;
      if (fx > fo) fh.push_back(fx - fo * fo / fx);
      break;
    }
  }
  if (int(fh.size()) < kGyroPairs) return NAN;
  std::nth_element(fh.begin(), fh.begin() + long(fh.size() / 2), fh.end());
  const double g = fh[fh.size() / 2];
  return g >= kMinGyroMhz && g <= kMaxGyroMhz ? g : NAN;
}

// Whether an O echo may stand on the O trace's rise just below its cusp: an echo of a trace (a
// lone O echo there is as often noise), not below the highest echo of the O trace at lower
// frequencies (the rise only climbs).
constexpr double kRiseSlackKm = 2.0;
bool o_top_candidate(const Echo& e, const Branch& own) {
  if (e.cls != EchoClass::Valid) return false;
  double top = 0;
  for (const Point& p : own)
    if (p.f < e.freq_mhz) top = std::max(top, p.r);
  return e.range_km >= top - kRiseSlackKm;
}

// Whether echoes of one wave show just below a critical frequency read from the other wave's
// trace: echoes (of a trace, or set aside as isolated, their neighbours dropped out) within a
// few steps of it, at the other trace's height where that reflects the same plasma frequency (for
// which fo^2 = fx (fx - fH)); O echoes only where they may stand on the rise of their own trace
// `own`. Without them the cusp is not on the ionogram, whatever the other trace shows.
bool top_echoes(const std::vector<Echo>& echoes, bool ordinary, const Branch& other,
                const Branch& own, const std::vector<double>& step_mhz, double fc, double fh) {
  if (other.size() < 2) return false;
  const double gap = std::max(kDoubtfulSteps * step_near(step_mhz, fc), kSeenShare * fc);
  // The other trace's height at a frequency, NaN beyond its ends.
  auto other_height = [&](double f) {
    for (std::size_t k = 1; k < other.size(); ++k)
      if (other[k - 1].f <= f && f <= other[k].f) {
        const double span = other[k].f - other[k - 1].f;
        const double t = span > 0 ? (f - other[k - 1].f) / span : 0.0;
        return other[k - 1].r + t * (other[k].r - other[k - 1].r);
      }
    return double(NAN);
  };
  const int need = ordinary ? 1 : kTopMatchXSteps;
  const double share = ordinary ? kTopMatchShare : kTopMatchXShare;
  int seen = 0, last = -1;
  for (const Echo& e : echoes) {
    if (e.ordinary != ordinary || e.freq_mhz < fc - gap || e.freq_mhz > fc) continue;
    if (e.cls != EchoClass::Valid && e.cls != EchoClass::Isolated) continue;
    const double f = e.freq_mhz;
    if (ordinary && !o_top_candidate(e, own)) continue;
    const double f_other = ordinary ? 0.5 * fh + std::sqrt(0.25 * fh * fh + f * f)
                                    : std::sqrt(f * std::max(0.0, f - fh));
    const double h = other_height(f_other);
    // (X echoes beyond the O trace's end: its height is not known there but above its top.)
    const bool beyond = std::isnan(h) && f_other > other.back().f && !ordinary &&
                        e.range_km >= other.back().r - kTopMatchKm &&
                        e.range_km < 2.0 * other.back().r;
    if ((beyond || std::fabs(e.range_km - h) <= kTopMatchKm + share * h) && e.step != last) {
      last = e.step;
      if (++seen >= need) return true;
    }
  }
  return false;
}

// fmin: a trace fades out towards low frequencies (absorption), where its echoes come and go
// with fading and the classifier sets many aside as isolated, or as oblique where their weak
// samples give a poor arrival position. From the lowest echo of each trace the trace is followed
// down through such echoes: of its sign, at its range, not far off vertical, with gaps of a few
// steps. The lowest of them with another within two steps above it is the trace's lowest
// frequency (a lone echo is no trace).
constexpr int kFloorGapSteps = 10;  // chained echoes at most this many steps apart
constexpr int kFloorPairSteps = 2;  // ... the lowest within this of the next
constexpr double kFloorKm = 5.0, kFloorShare = 0.03;  // range tolerance (km plus a share)

int trace_floor_step(const std::vector<Echo>& echoes, const std::vector<int>& starts) {
  int top = -1;
  for (int id : starts) top = std::max(top, echoes[id].step);
  if (top <= 0) return top;
  // The echoes below the highest start that may belong to a trace's weak low end, by step
  // (those of step s at [first[s], first[s + 1]) of `below`).
  auto usable = [&](const Echo& e) {
    if (e.step < 0 || e.step >= top) return false;
    if (e.cls != EchoClass::Valid && e.cls != EchoClass::Isolated && e.cls != EchoClass::Oblique)
      return false;
    const double limit = kWeakEchoCosine * e.range_km;
    return e.east_km * e.east_km + e.north_km * e.north_km <= limit * limit;
  };
  std::vector<int> first(std::size_t(top) + 1, 0);
  for (const Echo& e : echoes)
    if (usable(e)) ++first[std::size_t(e.step) + 1];
  for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  std::vector<int> below(std::size_t(first.back()));
  {
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int i = 0; i < int(echoes.size()); ++i)
      if (usable(echoes[i])) below[std::size_t(fill[std::size_t(echoes[i].step)]++)] = i;
  }
  int floor = INT_MAX;
  for (int id : starts) {
    const Echo& s = echoes[id];
    int at = s.step, lowest = s.step;
    double r = s.range_km;
    for (int step = s.step - 1; step >= 0 && at - step <= kFloorGapSteps; --step) {
      const double tol = kFloorKm + kFloorShare * r;
      int best = -1;
      for (int k = first[std::size_t(step)]; k < first[std::size_t(step) + 1]; ++k) {
        const int i = below[std::size_t(k)];
        const Echo& e = echoes[i];
        if (e.sign != s.sign || std::fabs(e.range_km - r) > tol) continue;
        if (best < 0 || e.range_km < echoes[best].range_km) best = i;
      }
      if (best < 0) continue;
      if (at - step <= kFloorPairSteps) lowest = step;
      at = step;
      r = echoes[best].range_km;
    }
    floor = std::min(floor, lowest);
  }
  return floor;
}

bool in_branch(const Branch& b, int echo) {
  for (const Point& p : b)
    if (p.echo == echo) return true;
  return false;
}

}  // namespace

void analyse_layers(const std::vector<Echo>& echoes, const std::vector<Followed>& traces,
                    const std::vector<double>& steps, const Settings& settings, bool sun_up,
                    ScaleResult& result) {
  const int n_steps = int(steps.size());
  // Traces long enough to be real and not a multiple of a lower trace.
  // Valid echoes and multiple hops of each step by rising range (for the search of lower hops
  // and of spread echoes).
  const StepIndex valid_by_step(echoes, n_steps, [](const Echo& e) {
    return e.cls == EchoClass::Valid || e.cls == EchoClass::Multiple;
  });
  // Whether an echo lies at 2 or 3 times the range of an echo of its sign at most half as weak
  // on its step or the next ones.
  auto is_multiple = [&](int id) {
    const Echo& e = echoes[id];
    const double tol = 3.0 + 0.02 * e.range_km;
    for (int s = std::max(0, e.step - 1); s <= std::min(n_steps - 1, e.step + 1); ++s) {
      const auto v = valid_by_step[s];
      const Ranged* const end = v.data() + v.size();
      for (int k = 2; k <= 3; ++k) {
        // |r - k lo| <= tol: lo within (r -+ tol) / k, widened a little for rounding.
        const double from = (e.range_km - tol) / k - 1e-6, to = (e.range_km + tol) / k + 1e-6;
        for (const Ranged* it = first_at(v, from); it != end && it->range_km <= to; ++it) {
          const Echo& lo = echoes[it->echo];
          if (it->echo == id || lo.sign != e.sign || lo.amplitude < 0.5 * e.amplitude) continue;
          if (std::fabs(e.range_km - k * lo.range_km) <= tol) return true;
        }
      }
    }
    return false;
  };
  std::vector<char> good(traces.size(), 0);
  for (std::size_t t = 0; t < traces.size(); ++t) {
    const auto& ids = traces[t].echoes;
    if (int(ids.size()) < kMinTracePoints) continue;
    // Good while fewer than 60% of its echoes are multiples: counted until that is settled.
    const int n = int(ids.size());
    int multiple = 0, seen = 0;
    for (int id : ids) {
      multiple += is_multiple(id);
      ++seen;
      if (multiple * 10 >= n * 6 || (multiple + n - seen) * 10 < n * 6) break;
    }
    good[t] = multiple * 10 < n * 6;
  }

  // Sporadic E: the longest flat O trace in the E region.
  int es = -1;
  for (std::size_t t = 0; t < traces.size(); ++t) {
    if (!good[t] || !traces[t].ordinary || int(traces[t].echoes.size()) < kEsPoints) continue;
    double lo = INFINITY, hi = -INFINITY;
    for (int id : traces[t].echoes) {
      lo = std::min(lo, echoes[id].range_km);
      hi = std::max(hi, echoes[id].range_km);
    }
    if (lo < kEsLowKm || hi > kEsHighKm || hi - lo > kEsFlatKm) continue;
    if (echoes[traces[t].echoes.back()].range_km - lo > kEsFlatKm * 0.7) continue;
    {
      double sf = 0, sr = 0, sff = 0, sfr = 0;
      const double n = double(traces[t].echoes.size());
      for (int id : traces[t].echoes) {
        const double f = echoes[id].freq_mhz, r = echoes[id].range_km;
        sf += f, sr += r, sff += f * f, sfr += f * r;
      }
      const double den = n * sff - sf * sf;
      if (!(den > 1e-9) || (n * sfr - sf * sr) / den > kEsMaxSlope) continue;
    }
    if (es < 0 || traces[t].echoes.size() > traces[es].echoes.size()) es = int(t);
  }

  // The Es trace: the longest flat trace and every other flat piece at its height; its height
  // and frequencies. Echoes there belong to it, not to the layers above.
  std::vector<int> es_ids;
  std::vector<char> es_piece(traces.size(), 0);  // flat pieces at the Es height
  double es_h = NAN, es_f1 = NAN;
  if (es >= 0) {
    es_h = INFINITY;
    for (int id : traces[es].echoes) es_h = std::min(es_h, echoes[id].range_km);
    std::vector<int> by_step(n_steps, -1);
    for (std::size_t t = 0; t < traces.size(); ++t) {
      if (!good[t] || !traces[t].ordinary) continue;
      bool flat = true;
      for (int id : traces[t].echoes)
        flat = flat && std::fabs(echoes[id].range_km - es_h) <= kEsFlatKm * 0.7;
      if (!flat) continue;
      es_piece[t] = 1;
      for (int id : traces[t].echoes) {
        int& at = by_step[echoes[id].step];
        if (at < 0 || std::fabs(echoes[id].range_km - es_h) < std::fabs(echoes[at].range_km - es_h))
          at = id;
      }
    }
    for (int id : by_step)
      if (id >= 0) es_ids.push_back(id);
    if (es_ids.empty()) {
      // No echo of the trace stands at its own lowest range (ranges that are not numbers in a
      // damaged file): no Es.
      es = -1;
      es_h = NAN;
    } else {
      es_f1 = echoes[es_ids.back()].freq_mhz;
    }
  }
  std::vector<int> cand[2];  // X, O
  for (int i = 0; i < int(echoes.size()); ++i) {
    const Echo& e = echoes[i];
    if (e.cls != EchoClass::Valid || e.trace < 0 || !good[e.trace] || e.trace == es) continue;
    if (es >= 0 && e.ordinary && std::fabs(e.range_km - es_h) <= kEsFlatKm &&
        e.freq_mhz <= es_f1 + 0.1)
      continue;
    cand[e.ordinary].push_back(i);
  }
  Branches o = envelope_branches(echoes, cand[1], traces, valid_by_step, steps);
  Branches x = envelope_branches(echoes, cand[0], traces, valid_by_step, steps);
  // F1 is a layer of the sunlit ionosphere: at night a cusp below F2 is none (spread echoes).
  // A branch just beyond such a cusp that never rises to the cusp's top, starts well below the
  // rise into it (a trace cut by a stray echo resumes at the height it had before) or scatters
  // up and down, is no trace of its own but the echoes of spread F beyond foF2 (frequency spread):
  // the cusp is the layer's.
  for (Branches* b : {&o, &x})
    if (!sun_up && !b->f1.empty()) {
      double top = 0;
      for (const Point& p : b->f2) top = std::max(top, p.r);
      const Point& cusp = b->f1.back();
      const Point& before = b->f1.size() >= 2 ? b->f1[b->f1.size() - 2] : cusp;
      const bool resumes = b->f2.front().r >= before.r - (kResumeKm + kResumeShare * before.r);
      int falls = 0;
      for (std::size_t k = 1; k < b->f2.size(); ++k)
        falls += b->f2[k].r < b->f2[k - 1].r - kSpreadFallKm;
      const bool rough = falls >= kSpreadFallShare * double(b->f2.size());
      if ((top < cusp.r || !resumes || rough) && b->f2.back().f - cusp.f < kSpreadSpan * cusp.f) {
        b->f2 = std::move(b->f1);
        b->f1.clear();
        continue;
      }
      Branch merged = b->f1;
      merged.insert(merged.end(), b->f2.begin(), b->f2.end());
      b->f2 = std::move(merged);
      b->f1.clear();
    }

  // Traces of the result.
  if (!o.e.empty()) result.traces.push_back(make_trace(echoes, o.e, Layer::E, true));
  if (!x.e.empty()) result.traces.push_back(make_trace(echoes, x.e, Layer::E, false));
  if (es >= 0) {
    Branch b;
    for (int id : es_ids)
      b.push_back({id, echoes[id].step, echoes[id].freq_mhz, echoes[id].range_km});
    result.traces.push_back(make_trace(echoes, b, Layer::Es, true));
  }
  if (!o.f1.empty()) result.traces.push_back(make_trace(echoes, o.f1, Layer::F1, true));
  if (!x.f1.empty()) result.traces.push_back(make_trace(echoes, x.f1, Layer::F1, false));
  if (!o.f2.empty()) result.traces.push_back(make_trace(echoes, o.f2, Layer::F2, true));
  if (!x.f2.empty()) result.traces.push_back(make_trace(echoes, x.f2, Layer::F2, false));

  ScaleResult& r = result;
  // fmin: the lowest frequency of the traces, followed down through their weak low ends.
  {
    std::vector<int> starts;
    for (const Branch* b : {&o.e, &x.e, &o.f1, &x.f1, &o.f2, &x.f2})
      if (!b->empty()) starts.push_back(b->front().echo);
    if (!es_ids.empty()) starts.push_back(es_ids.front());
    const int floor = trace_floor_step(echoes, starts);
    if (starts.empty() || floor < 0 || floor >= n_steps) {
      none(r[Characteristic::fmin], "no echo trace");
    } else if (floor == 0) {
      set(r[Characteristic::fmin], steps[0], 0.5, 'E', 'E', "echoes from the start of the sweep");
    } else {
      set(r[Characteristic::fmin], steps[std::size_t(floor)], 0.9);
    }
  }

  // Sporadic E.
  double es_top = NAN, es_bottom = NAN;
  if (es >= 0) {
    const auto& ids = es_ids;
    double h = INFINITY;
    for (int id : ids) h = std::min(h, echoes[id].range_km);
    es_bottom = echoes[ids.front()].freq_mhz;
    es_top = echoes[ids.back()].freq_mhz;
    set(r[Characteristic::foEs], es_top, 0.85);
    set(r[Characteristic::hpEs], h, 0.9);
    // Blanketing: the lowest frequency within the Es trace at which a layer above is seen
    // through it, an echo of another O trace standing clear above the Es echo of its step
    // (the E trace emerges just above the Es); none above: it blankets up to foEs. Layers seen
    // through it from its lowest frequency show no blanketing: no fbEs.
    std::vector<double> es_range(std::size_t(n_steps), h);
    for (int id : ids) es_range[std::size_t(echoes[id].step)] = echoes[id].range_km;
    const double above_mhz = kEsAboveSteps * step_near(steps, es_top);
    double fb = INFINITY;
    for (std::size_t t = 0; t < traces.size(); ++t) {
      if (!good[t] || !traces[t].ordinary || int(t) == es || es_piece[t]) continue;
      // (Not a piece of the Es's own second or third hop where its first hop dropped out, with
      // perhaps a noise echo: a trace needs echoes enough off those ranges.)
      const auto off_hops =
          std::count_if(traces[t].echoes.begin(), traces[t].echoes.end(), [&](int id) {
            const double range = echoes[id].range_km, tol = 3.0 + 0.02 * range;
            return std::fabs(range - 2 * h) > tol && std::fabs(range - 3 * h) > tol;
          });
      if (off_hops < kMinTracePoints) continue;
      for (int id : traces[t].echoes) {
        const Echo& e = echoes[id];
        if (e.freq_mhz > std::min(es_top + above_mhz, fb)) break;
        if (e.freq_mhz >= es_bottom && e.range_km > es_range[std::size_t(e.step)] + kEsClearKm) {
          fb = e.freq_mhz;
          break;
        }
      }
    }
    r.flags.es_blanketing = fb > es_bottom + kEsBlanketSteps * step_near(steps, es_bottom);
    if (std::isinf(fb))
      none(r[Characteristic::fbEs], "no layer above the Es is seen up to foEs", 'A');
    else if (!r.flags.es_blanketing)
      none(r[Characteristic::fbEs],
           "no blanketing: the layers above show through the whole Es trace");
    else
      set(r[Characteristic::fbEs], std::min(fb, es_top), 0.8);
  } else {
    none(r[Characteristic::foEs], "no sporadic E trace");
    none(r[Characteristic::hpEs], "no sporadic E trace");
    none(r[Characteristic::fbEs], "no sporadic E trace");
  }

  // E layer.
  if (!o.e.empty()) {
    set(r[Characteristic::hpE], min_range(o.e), 0.9);
    critical(r[Characteristic::foE], o.e, steps, "E");
    if (!r[Characteristic::foE].has() && es >= 0 && o.e.back().f <= es_top + 1e-6)
      none(r[Characteristic::foE], "the E cusp is blanketed by sporadic E", 'A');
  } else {
    const char dl = es >= 0 ? 'A' : 0;
    none(r[Characteristic::foE], es >= 0 ? "E blanketed by sporadic E" : "no E trace", dl);
    none(r[Characteristic::hpE], es >= 0 ? "E blanketed by sporadic E" : "no E trace", dl);
  }

  // F1.
  if (!o.f1.empty()) {
    critical(r[Characteristic::foF1], o.f1, steps, "F1");
    // A cusp whose last echoes dropped out: read from a weak echo on its rise, else from its
    // second hop; doubtful either way.
    struct TopReading {
      std::optional<Branch> (*read)(const Branch&, const Branch&, const std::vector<Echo>&);
      const char* reason;
    };
    static constexpr TopReading kTopReadings[] = {
        {with_weak_top, "cusp under a dropout, from a weak echo on its rise"},
        {with_second_hop_top, "cusp under a dropout, from its second hop"},
    };
    for (const TopReading& reading : kTopReadings) {
      if (r[Characteristic::foF1].has() || !has_cusp(o.f1)) break;
      if (const auto topped = reading.read(o.f1, o.f2, echoes)) {
        Value v;
        critical(v, *topped, steps, "F1");
        if (v.has()) {
          v.qualifying = 'U';
          v.confidence = std::min(v.confidence, 0.5);
          v.reason = reading.reason;
          r[Characteristic::foF1] = v;
        }
      }
    }
    set(r[Characteristic::hpF], min_range(o.f1), 0.9);
  } else {
    none(r[Characteristic::foF1], sun_up ? "no F1 cusp" : "night: no F1 layer");
  }

  // F2 and its X trace.
  if (!o.f2.empty()) {
    set(r[Characteristic::hpF2], min_range(o.f2), 0.9);
    if (o.f1.empty()) set(r[Characteristic::hpF], min_range(o.f2), 0.9);
    critical(r[Characteristic::foF2], o.f2, steps, "F2 O", kF2ExtrapolationScale, kF2SeenScale);
  } else {
    none(r[Characteristic::foF2], "no F2 trace");
    none(r[Characteristic::hpF2], "no F2 trace");
    if (o.f1.empty()) none(r[Characteristic::hpF], "no F trace");
  }
  if (!x.f2.empty())
    critical(r[Characteristic::fxF2], x.f2, steps, "F2 X", kF2ExtrapolationScale);
  else
    none(r[Characteristic::fxF2], "no F2 X trace");

  Value& fo = r[Characteristic::foF2];
  Value& fx = r[Characteristic::fxF2];
  if (fo.has() && fx.has()) {
    const double spacing = fx.value - fo.value;
    if (spacing < 0) {
      none(fx, "the X cusp lies below the O cusp");
      fo.confidence *= 0.6;
      fo.qualifying = 'U';
    } else if (spacing < kMinOxSpacing || spacing > kMaxOxSpacing) {
      fx.confidence *= 0.6;
      fo.confidence *= 0.8;
    } else if (std::isnan(r.gyro_mhz)) {
      r.gyro_mhz = fx.value - fo.value * fo.value / fx.value;
    }
  }
  // foF2 from fxF2 where the O cusp is not seen: by the station's gyrofrequency when set, else
  // by the one the O and X traces give, and then only where O echoes show near it.
  if (!fo.has() && fx.has()) {
    const bool set_gyro = settings.gyro_mhz > 0;
    const double fh = set_gyro ? settings.gyro_mhz : gyro_from_traces(o.f2, x.f2);
    const double v = fx.value * (fx.value - fh);
    if (v > 0 && (set_gyro || top_echoes(echoes, true, x.f2, o.f2, steps, std::sqrt(v), fh)))
      set(fo, std::sqrt(v), 0.6 * fx.confidence, 'J', 0, "from fxF2 and fH");
  } else if (fo.has() && !fx.has() && fo.qualifying != 'J' && !x.f2.empty()) {
    // Likewise fxF2 from foF2 where the X cusp is not seen but X echoes show near it.
    const double fh = settings.gyro_mhz > 0 ? settings.gyro_mhz : gyro_from_traces(o.f2, x.f2);
    const double f = 0.5 * fh + std::sqrt(0.25 * fh * fh + fo.value * fo.value);
    if (fh > 0 && top_echoes(echoes, false, o.f2, x.f2, steps, f, fh))
      set(fx, f, 0.6 * fo.confidence, 0, 0, "from foF2 and fH");
  }

  // Spread F: F echoes spread in range near the top of the F2 trace.
  if (o.f2.size() >= 3) {
    const double f_lo = o.f2.front().f + 0.7 * (o.f2.back().f - o.f2.front().f);
    int steps_seen = 0, spread = 0;
    for (const Point& p : o.f2) {
      if (p.f < f_lo) continue;
      ++steps_seen;
      double hi = p.r;
      for (const Ranged& at : valid_by_step[p.step]) {
        const Echo& e = echoes[at.echo];
        if (e.ordinary && e.cls == EchoClass::Valid && e.range_km > p.r && e.range_km < 1.5 * p.r)
          hi = std::max(hi, e.range_km);
      }
      spread += hi - p.r > 25.0;
    }
    r.flags.spread_f = steps_seen >= 2 && spread * 10 >= steps_seen * 4;
    if (r.flags.spread_f) {
      for (Characteristic c : {Characteristic::foF2, Characteristic::fxF2})
        if (r[c].has()) {
          r[c].descriptive = 'F';
          r[c].confidence *= 0.7;
        }
    }
  }

  // MUF(3000)F2 and M(3000)F2 by the transmission-curve tangency on the F2 O trace.
  const Trace* f2o = r.trace(Layer::F2, Polarization::O);
  if (!fo.has()) {
    none(r[Characteristic::MUF3000F2], "no foF2: the F2 cusp is not seen");
  } else if (f2o && f2o->points.size() >= 3) {
    const Tangency t = transmission_tangency(f2o->points, kMufDistanceKm, true);
    const bool at_end = t.freq_mhz >= f2o->points.back().freq_mhz - 1e-9;
    if (fo.qualifying == 'J' && at_end) {
      // The O trace stops short of its cusp: the tangency lies at its end, where the trace's top
      // is not seen (a tangency within the trace is seen whatever its top shows).
      none(r[Characteristic::MUF3000F2], "foF2 from fxF2: the F2 O trace's top is not seen");
    } else if (std::isnan(t.muf_mhz) || (at_end && !has_cusp(o.f2))) {
      none(r[Characteristic::MUF3000F2], "no tangency on the F2 O trace");
    } else {
      set(r[Characteristic::MUF3000F2], t.muf_mhz,
          at_end ? 0.5 : 0.9 * std::max(fo.confidence, 0.5), at_end ? 'U' : 0);
    }
  } else {
    none(r[Characteristic::MUF3000F2], "no F2 O trace");
  }
  if (r[Characteristic::MUF3000F2].has() && fo.has()) {
    const Value& muf = r[Characteristic::MUF3000F2];
    set(r[Characteristic::M3000F2], muf.value / fo.value, std::min(muf.confidence, fo.confidence),
        muf.qualifying ? muf.qualifying : fo.qualifying);
  } else {
    none(r[Characteristic::M3000F2], fo.has() ? "no MUF(3000)F2" : "no foF2");
  }
  (void)in_branch;
}

}  // namespace snd::scaler
