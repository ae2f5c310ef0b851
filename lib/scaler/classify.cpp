// Echo classification (geometry, noise, multiple hops, polarization) and trace following.
#include <algorithm>
#include <cmath>

#include "scaler_internal.h"

namespace snd::scaler {
namespace {

// Neighbours of a trace echo lie within this many steps and this range (km, plus a share).
constexpr int kNeighbourSteps = 2;
constexpr double kNeighbourKm = 8.0;
constexpr double kNeighbourShare = 0.06;
// A multiple hop lies at k times a stronger echo's range, within this (km, plus a share).
constexpr double kHopKm = 3.0;
constexpr double kHopShare = 0.02;
// Traces are followed over gaps of at most this many steps.
constexpr int kMaxGapSteps = 4;
// Echoes below this range (km) count as F region when deciding the O sign from the data.
constexpr double kFRegionKm = 150.0;

// An echo of a step: its range (kept alongside for the searches) and its index.
struct Ranged {
  double range_km;
  int echo;
  bool operator<(const Ranged& o) const {
    return range_km != o.range_km ? range_km < o.range_km : echo < o.echo;
  }
};
using StepIndex = std::vector<std::vector<Ranged>>;

// Valid echoes of each step, by rising range.
StepIndex by_step(const std::vector<Echo>& echoes, int steps) {
  StepIndex out(std::max(steps, 0));
  for (int i = 0; i < int(echoes.size()); ++i) {
    const Echo& e = echoes[i];
    if (e.step < 0 || e.step >= steps || e.cls != EchoClass::Valid) continue;
    out[e.step].push_back({e.range_km, i});
  }
  for (auto& v : out) std::sort(v.begin(), v.end());
  return out;
}

// Echoes of one trace arrive from about the same place: positions within this (km, plus a share
// of the range).
constexpr double kSamePlaceKm = 8.0;
constexpr double kSamePlaceShare = 0.12;

bool same_place(const Echo& a, const Echo& b) {
  const double tol = kSamePlaceKm + kSamePlaceShare * std::max(a.range_km, b.range_km);
  const double de = a.east_km - b.east_km, dn = a.north_km - b.north_km;
  return de * de + dn * dn <= tol * tol;
}

// Whether step s holds a valid echo of the sign within [lo, hi] km, other than `self` (and,
// when `near` is given, arriving from about its place).
bool has_echo(const std::vector<Echo>& echoes, const std::vector<Ranged>& step, int sign, double lo,
              double hi, int self, double min_amplitude = 0, const Echo* near = nullptr) {
  auto it = std::lower_bound(step.begin(), step.end(), lo,
                             [](const Ranged& e, double r) { return e.range_km < r; });
  for (; it != step.end() && it->range_km <= hi; ++it) {
    const Echo& e = echoes[it->echo];
    if (it->echo != self && e.cls == EchoClass::Valid && e.sign == sign &&
        e.amplitude >= min_amplitude && (!near || same_place(*near, e)))
      return true;
  }
  return false;
}

}  // namespace

void classify(std::vector<Echo>& echoes, int steps, const Settings& settings, Flags& flags) {
  for (Echo& e : echoes) {
    const double horizontal2 = e.east_km * e.east_km + e.north_km * e.north_km;
    const double limit = settings.max_direction_cosine * e.range_km;
    if (e.sign == 0) {
      e.cls = EchoClass::Unpolarized;
      ++flags.unpolarized;
    } else if (!(horizontal2 <= e.range_km * e.range_km)) {
      e.cls = EchoClass::Impossible;
      ++flags.impossible;
    } else if (horizontal2 > limit * limit) {
      e.cls = EchoClass::Oblique;
      ++flags.oblique;
    }
  }
  // Isolated echoes: nothing of their sign near them on the neighbouring steps.
  const auto steps_of = by_step(echoes, steps);
  {
    std::vector<int> isolated;
    for (int i = 0; i < int(echoes.size()); ++i) {
      const Echo& e = echoes[i];
      if (e.cls != EchoClass::Valid) continue;
      const double tol = kNeighbourKm + kNeighbourShare * e.range_km;
      bool found = false;
      for (int d = 1; d <= kNeighbourSteps && !found; ++d)
        for (int s : {e.step - d, e.step + d}) {
          if (found || s < 0 || s >= steps) continue;
          found =
              has_echo(echoes, steps_of[s], e.sign, e.range_km - tol, e.range_km + tol, i, 0, &e);
        }
      if (!found) isolated.push_back(i);
    }
    for (int i : isolated) echoes[i].cls = EchoClass::Isolated;
    flags.isolated = int(isolated.size());
  }
  // Second and third hops: a weaker echo at twice or three times a stronger one's range.
  {
    std::vector<int> multiple;
    for (int i = 0; i < int(echoes.size()); ++i) {
      const Echo& e = echoes[i];
      if (e.cls != EchoClass::Valid) continue;
      for (int k = 2; k <= 3; ++k) {
        const double r = e.range_km / k;
        const double tol = kHopKm + kHopShare * e.range_km;
        if (has_echo(echoes, steps_of[e.step], e.sign, r - tol, r + tol, i, e.amplitude)) {
          multiple.push_back(i);
          break;
        }
      }
    }
    for (int i : multiple) echoes[i].cls = EchoClass::Multiple;
    flags.multiple_hops = int(multiple.size());
  }
}

void polarize(std::vector<Echo>& echoes, const Settings& settings, Flags& flags) {
  int o_sign = settings.o_sign >= 0 ? 1 : -1;
  if (settings.o_sign_from_data) {
    // Of the two parallel F traces the ordinary one ends lower in frequency: compare the
    // frequencies that each sign's F-region echoes reach.
    std::vector<double> f[2];
    for (const Echo& e : echoes)
      if (e.cls == EchoClass::Valid && e.range_km >= kFRegionKm)
        f[e.sign > 0].push_back(e.freq_mhz);
    constexpr std::size_t kEnough = 8;
    if (f[0].size() >= kEnough && f[1].size() >= kEnough) {
      double top[2];
      for (int s = 0; s < 2; ++s) {
        const std::size_t at = f[s].size() * 95 / 100;
        std::nth_element(f[s].begin(), f[s].begin() + at, f[s].end());
        top[s] = f[s][at];
      }
      if (top[0] != top[1]) {
        o_sign = top[1] < top[0] ? 1 : -1;
        flags.o_sign_from_data = true;
      }
    }
  }
  flags.o_sign = o_sign;
  for (Echo& e : echoes) e.ordinary = e.sign == o_sign;
}

std::vector<Followed> follow_traces(std::vector<Echo>& echoes, int steps) {
  const auto steps_of = by_step(echoes, steps);
  std::vector<Followed> out;
  struct Pair {
    double cost;
    int echo, act;
  };
  std::vector<Ranged> here;
  std::vector<Pair> pairs;
  for (int pol = 0; pol < 2; ++pol) {
    const bool ordinary = pol == 0;
    struct Active {
      int trace;
      int last_echo;
      int last_step;
      double last_r;
      double slope;  // km per step
      int n;
    };
    std::vector<Active> active;
    for (int s = 0; s < steps; ++s) {
      active.erase(std::remove_if(active.begin(), active.end(),
                                  [&](const Active& a) { return s - a.last_step > kMaxGapSteps; }),
                   active.end());
      here.clear();
      for (const Ranged& x : steps_of[s])
        if (echoes[x.echo].ordinary == ordinary) here.push_back(x);
      // An echo at range r continues a trace when |r - predicted| is within
      // 5 km + 3% of r + the slope's drift (a young trace: a share of r more, as it may fall
      // from a cusp); only the echoes of that window of ranges are tried.
      pairs.clear();
      for (int ai = 0; ai < int(active.size()); ++ai) {
        const Active& a = active[ai];
        const int gap = s - a.last_step;
        const double slope = a.n >= 2 ? a.slope : 0.0;
        const double predicted = a.last_r + slope * gap;
        const double base = 5.0 + std::fabs(slope) * gap;
        const bool young = a.n < 2;
        const double share_below = 0.03 + (young ? 0.3 : 0.0);
        const double share_above = 0.03 + (young ? 0.1 : 0.0);
        const double from = (predicted - base) / (1.0 + share_below) - 1e-6;
        const double to = (predicted + base) / (1.0 - share_above) + 1e-6;
        auto it = std::lower_bound(here.begin(), here.end(), from,
                                   [](const Ranged& e, double r) { return e.range_km < r; });
        for (; it != here.end() && it->range_km <= to; ++it) {
          const double r = it->range_km;
          const double d = r - predicted;
          double tol = 5.0 + 0.03 * r + std::fabs(slope) * gap;
          if (young) tol += (d < 0 ? 0.3 : 0.1) * r;
          if (std::fabs(d) <= tol && same_place(echoes[it->echo], echoes[a.last_echo]))
            pairs.push_back({std::fabs(d) / tol + 0.1 * gap, int(it - here.begin()), ai});
        }
      }
      std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        return a.echo != b.echo ? a.echo < b.echo : a.act < b.act;
      });
      std::vector<char> echo_used(here.size(), 0), act_used(active.size(), 0);
      for (const Pair& p : pairs) {
        if (echo_used[p.echo] || act_used[p.act]) continue;
        echo_used[p.echo] = act_used[p.act] = 1;
        Active& a = active[p.act];
        const int idx = here[p.echo].echo;
        const double r = here[p.echo].range_km;
        const double slope = (r - a.last_r) / (s - a.last_step);
        a.slope = a.n >= 2 ? 0.5 * a.slope + 0.5 * slope : slope;
        a.last_r = r;
        a.last_step = s;
        a.last_echo = idx;
        ++a.n;
        out[a.trace].echoes.push_back(idx);
        echoes[idx].trace = a.trace;
      }
      for (int ei = 0; ei < int(here.size()); ++ei) {
        if (echo_used[ei]) continue;
        const int idx = here[ei].echo;
        out.push_back({ordinary, {idx}});
        echoes[idx].trace = int(out.size()) - 1;
        active.push_back({int(out.size()) - 1, idx, s, echoes[idx].range_km, 0.0, 1});
      }
    }
  }
  return out;
}

}  // namespace snd::scaler
