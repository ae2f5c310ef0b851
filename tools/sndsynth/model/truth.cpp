// The truth of a model sounding (see truth.h).
#include "truth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "virtual_height.h"

namespace sndmodel {
namespace {

constexpr double kCuspBand = 0.10;      // echoes counted within this share below a cusp
constexpr double kCuspGapShare = 0.02;  // highest echo at most this share (or 3 steps) below
constexpr int kGapSteps = 3;
constexpr double kTraceScanKm = 0.01;  // height step of the search for the top of a layer's trace
constexpr double kJustBelow = 1e-6;    // share below the top of a trace where its h' is taken

struct Written {
  double f;
  double virtual_km;
};

// Written first-hop echoes of one trace, in sweep order.
std::vector<Written> trace_of(const Synthesis& s, TraceLayer layer, Mode mode) {
  std::vector<Written> out;
  for (const TraceEcho& e : s.echoes) {
    if (e.written && e.hops == 1 && e.layer == layer && e.mode == mode) {
      out.push_back({s.sweep_mhz[e.set], e.virtual_km});
    }
  }
  return out;
}

// Whether a trace shows its top at `top` MHz: enough echoes just below it, the last close to it.
bool shows_top(const std::vector<Written>& t, double top, const std::vector<double>& sweep) {
  int near = 0;
  double highest = 0;
  for (const Written& w : t) {
    if (w.f < top && w.f >= top * (1.0 - kCuspBand)) ++near;
    if (w.f < top) highest = std::max(highest, w.f);
  }
  const double gap = std::max(kGapSteps * sweep_step_mhz(sweep, top), kCuspGapShare * top);
  return near >= kCuspEchoes && top - highest <= gap;
}

const Written* lowest(const std::vector<Written>& t) {
  const Written* best = nullptr;
  for (const Written& w : t) {
    if (!best || w.virtual_km < best->virtual_km) best = &w;
  }
  return best;
}

double sec_incidence(double h_km, double distance_km, bool curved) {
  if (!curved) {
    const double x = 0.5 * distance_km / h_km;
    return std::sqrt(1.0 + x * x);
  }
  const double re = kEarthRadiusKm;
  const double theta = 0.5 * distance_km / re;
  const double d2 = re * re + (re + h_km) * (re + h_km) - 2.0 * re * (re + h_km) * std::cos(theta);
  const double sin_phi = re * std::sin(theta) / std::sqrt(d2);
  return 1.0 / std::sqrt(1.0 - sin_phi * sin_phi);
}

}  // namespace

const Characteristic* SoundingTruth::find(const std::string& name) const {
  for (const auto& c : scaled) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::optional<double> cusp_mhz(const VirtualHeights& heights, LayerId id) {
  const Profile& profile = heights.profile();
  const Layer& l = profile.layer(id);
  if (!l.present || l.fc_mhz <= 0.0) return std::nullopt;
  if (profile.peak_shows(id)) return l.fc_mhz;
  // The top of the layer's O trace: the largest density at which this layer, going up, sets a
  // new maximum of the profile (a wave turns at the lowest height its plasma frequency is met).
  double reached = 0.0, top = 0.0;
  const int steps = static_cast<int>((l.hm_km - VirtualHeights::kBottomKm) / kTraceScanKm);
  for (int k = 0; k <= steps; ++k) {
    const double h = VirtualHeights::kBottomKm + k * kTraceScanKm;
    const double all = profile.fn2(h);
    if (all <= reached) continue;
    reached = all;
    if (profile.dominant(h) == id) top = all;
  }
  if (top <= 0.0) return std::nullopt;
  const double f_top = std::sqrt(top);
  // The group retardation over the trace's last steps: a cusp bends it up, a ledge does not.
  const auto end = heights.reflect(Mode::Ordinary, f_top * (1.0 - kJustBelow));
  const auto before = heights.reflect(Mode::Ordinary, f_top * (1.0 - kCuspRiseShare));
  if (!end || !before || end->layer != id || before->layer != id) return std::nullopt;
  if (end->virtual_km - before->virtual_km < kCuspRiseKm) return std::nullopt;
  return f_top;
}

std::optional<Tangency> transmission_muf(const Profile& profile, double distance_km, bool curved) {
  const Layer& f2 = profile.layer(LayerId::F2);
  if (!f2.present || f2.fc_mhz <= 0.0) return std::nullopt;
  const VirtualHeights vh(profile, 1e-4);
  auto muf_at = [&](double f) {
    const auto r = vh.reflect(Mode::Ordinary, f);
    if (!r || r->layer != LayerId::F2) return 0.0;
    return f * sec_incidence(r->virtual_km, distance_km, curved);
  };
  // Coarse search over the upper F2 trace, then golden-section refinement around the best.
  const double fc = f2.fc_mhz;
  constexpr int kCoarse = 60;
  double best_f = 0, best = 0;
  for (int k = 0; k <= kCoarse; ++k) {
    const double f = fc * (0.4 + 0.5999 * k / kCoarse);
    const double m = muf_at(f);
    if (m > best) best = m, best_f = f;
  }
  if (best <= 0.0) return std::nullopt;
  const double span = fc * 0.5999 / kCoarse;
  double a = std::max(0.4 * fc, best_f - span), b = std::min(0.9999 * fc, best_f + span);
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double c = b - g * (b - a), d = a + g * (b - a);
  double mc = muf_at(c), md = muf_at(d);
  for (int k = 0; k < 40 && b - a > 1e-5; ++k) {
    if (mc > md) {
      b = d, d = c, md = mc;
      c = b - g * (b - a), mc = muf_at(c);
    } else {
      a = c, c = d, mc = md;
      d = a + g * (b - a), md = muf_at(d);
    }
  }
  const double f = 0.5 * (a + b);
  const double m = std::max(muf_at(f), best);
  return Tangency{m, m == best ? best_f : f};
}

SoundingTruth make_truth(const Conditions& cond, const Synthesis& s) {
  SoundingTruth t;
  const Profile profile(cond.layers, cond.field);
  const VirtualHeights vh(profile);
  const auto& sweep = s.sweep_mhz;
  auto add = [&](const char* name, double model, std::optional<double> value, double at_mhz) {
    Characteristic c;
    c.name = name;
    c.model = model;
    c.value = value;
    if (value) c.step_mhz = sweep_step_mhz(sweep, at_mhz);
    t.scaled.push_back(c);
  };

  const Layer& e = profile.layer(LayerId::E);
  const Layer& f1 = profile.layer(LayerId::F1);
  const Layer& f2 = profile.layer(LayerId::F2);
  const auto eo = trace_of(s, TraceLayer::E, Mode::Ordinary);
  const auto f1o = trace_of(s, TraceLayer::F1, Mode::Ordinary);
  const auto f2o = trace_of(s, TraceLayer::F2, Mode::Ordinary);
  const auto f2x = trace_of(s, TraceLayer::F2, Mode::Extraordinary);
  const auto eso = trace_of(s, TraceLayer::Es, Mode::Ordinary);

  const bool fof2_shown = f2.present && shows_top(f2o, f2.fc_mhz, sweep);
  add("foF2", f2.fc_mhz, fof2_shown ? std::optional(f2.fc_mhz) : std::nullopt, f2.fc_mhz);
  const double fh = profile.gyro_mhz(f2.hm_km);
  const double fx = 0.5 * fh + std::sqrt(0.25 * fh * fh + f2.fc_mhz * f2.fc_mhz);
  add("fxF2", fx, f2.present && shows_top(f2x, fx, sweep) ? std::optional(fx) : std::nullopt, fx);
  std::array<std::optional<double>, kLayerCount> cusps;
  for (int k = 0; k < kLayerCount; ++k) {
    cusps[k] = cusp_mhz(vh, static_cast<LayerId>(k));
    t.cusp[k] = cusps[k].has_value();
  }
  // foF1 and foE where their traces end in a cusp and the written echoes reach it.
  const auto& f1_cusp = cusps[static_cast<int>(LayerId::F1)];
  add("foF1", f1.present ? f1.fc_mhz : 0.0,
      f1_cusp && shows_top(f1o, *f1_cusp, sweep) ? f1_cusp : std::nullopt,
      f1_cusp.value_or(f1.fc_mhz));
  const auto& e_cusp = cusps[static_cast<int>(LayerId::E)];
  add("foE", e.present ? e.fc_mhz : 0.0,
      e_cusp && shows_top(eo, *e_cusp, sweep) ? e_cusp : std::nullopt, e_cusp.value_or(e.fc_mhz));

  // Sporadic E and its blanketing.
  const auto& es = cond.es;
  add("foEs", es ? es->fo_mhz : 0.0,
      es && shows_top(eso, es->fo_mhz, sweep) ? std::optional(es->fo_mhz) : std::nullopt,
      es ? es->fo_mhz : 0.0);
  {
    std::optional<double> fb;
    if (es && !eso.empty() && eso.front().f < es->fb_mhz) {
      double first_above = std::numeric_limits<double>::infinity();
      for (const auto* trace : {&eo, &f1o, &f2o}) {
        for (const Written& w : *trace) {
          if (w.f >= es->fb_mhz) first_above = std::min(first_above, w.f);
        }
      }
      const double gap = std::max(kGapSteps * sweep_step_mhz(sweep, es->fb_mhz), 0.1);
      if (first_above - es->fb_mhz <= gap) fb = es->fb_mhz;
    }
    add("fbEs", es ? es->fb_mhz : 0.0, fb, es ? es->fb_mhz : 0.0);
  }

  // fmin from the written trace echoes.
  {
    std::vector<bool> has(sweep.size(), false);
    for (const TraceEcho& x : s.echoes) {
      if (x.written && x.hops == 1) has[x.set] = true;
    }
    std::optional<double> fmin;
    for (size_t i = 0; i < sweep.size() && !fmin; ++i) {
      if (has[i] && ((i + 1 < has.size() && has[i + 1]) || (i + 2 < has.size() && has[i + 2]))) {
        fmin = sweep[i];
      }
    }
    add("fmin", cond.fmin_mhz, fmin, fmin.value_or(0.0));
  }

  // Minimum virtual heights.
  auto hprime = [&](const char* name, std::vector<const std::vector<Written>*> traces,
                    double model) {
    const Written* best = nullptr;
    for (const auto* tr : traces) {
      const Written* w = lowest(*tr);
      if (w && (!best || w->virtual_km < best->virtual_km)) best = w;
    }
    add(name, model, best ? std::optional(best->virtual_km) : std::nullopt, best ? best->f : 0.0);
  };
  auto model_min = [&](LayerId id) {
    double best = 0;
    for (const TraceEcho& x : s.echoes) {
      if (x.hops == 1 && x.mode == Mode::Ordinary && x.layer == static_cast<TraceLayer>(id) &&
          (best == 0 || x.virtual_km < best)) {
        best = x.virtual_km;
      }
    }
    return best;
  };
  hprime("hpE", {&eo}, model_min(LayerId::E));
  const double hf1 = model_min(LayerId::F1), hf2 = model_min(LayerId::F2);
  hprime("hpF", {&f1o, &f2o}, hf1 > 0 ? std::min(hf1, hf2 > 0 ? hf2 : hf1) : hf2);
  hprime("hpF2", {&f2o}, hf2);
  hprime("hpEs", {&eso}, es ? es->h_km : 0.0);

  // MUF(3000)F2 and M(3000)F2, both transmission curves.
  for (bool curved : {true, false}) {
    const auto tan = transmission_muf(profile, kMufDistanceKm, curved);
    bool shown = fof2_shown && tan.has_value();
    if (shown) {
      const double gap = kGapSteps * sweep_step_mhz(sweep, tan->f_mhz) + 1e-9;
      shown = std::any_of(f2o.begin(), f2o.end(),
                          [&](const Written& w) { return std::fabs(w.f - tan->f_mhz) <= gap; });
    }
    const double muf = tan ? tan->muf_mhz : 0.0;
    const double m = tan && f2.fc_mhz > 0 ? muf / f2.fc_mhz : 0.0;
    add(curved ? "MUF3000F2" : "MUF3000F2_flat", muf, shown ? std::optional(muf) : std::nullopt,
        tan ? tan->f_mhz : 0.0);
    add(curved ? "M3000F2" : "M3000F2_flat", m, shown ? std::optional(m) : std::nullopt,
        tan ? tan->f_mhz : 0.0);
  }

  // The profile, for the true-height inversion.
  for (int k = 1; k * kTrueHeightStepMhz < f2.fc_mhz; ++k) {
    const auto h = vh.reflection_height(Mode::Ordinary, k * kTrueHeightStepMhz);
    t.true_height_km.push_back(h ? *h : 0.0);
  }
  for (double h = kProfileStartKm; h <= kProfileTopKm + 1e-9; h += kProfileStepKm) {
    t.profile_fn_mhz.push_back(std::sqrt(profile.fn2(h)));
  }
  for (bool w : s.set_written) t.sets_written += w ? 1 : 0;
  for (const TraceEcho& x : s.echoes) t.trace_echoes_written += x.written ? 1 : 0;
  return t;
}

}  // namespace sndmodel
