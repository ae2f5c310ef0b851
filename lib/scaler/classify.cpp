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
// An isolated echo confirms a multiple hop (and is kept as a first hop) when it is at least this
// many times as strong.
constexpr double kConfirmingShare = 2.0;
// Traces are followed over gaps of at most this many steps.
constexpr int kMaxGapSteps = 4;
// Echoes below this range (km) count as F region when deciding the O sign from the data.
constexpr double kFRegionKm = 150.0;

// Echoes of one trace arrive from about the same place: positions within this (km, plus a share
// of the range).
constexpr double kSamePlaceKm = 8.0;
constexpr double kSamePlaceShare = 0.12;

// Echoes from very nearly one place (within this, km plus a share of the range) continue one
// trace however steeply its range rises from step to step, as it does into a cusp.
constexpr double kClosePlaceKm = 4.0;
constexpr double kClosePlaceShare = 0.04;
// ... their ranges within this share of the echo's range (plus kNeighbourKm).
constexpr double kSteepShare = 0.3;

// ... for echo groups of at least this many range bins.
constexpr int kSteepMinBins = 2;

// (Of echoes or of a step index's copies of them.)
template <class A, class B>
bool close_place(const A& a, const B& b) {
  const double tol = kClosePlaceKm + kClosePlaceShare * std::max(a.range_km, b.range_km);
  const double de = a.east_km - b.east_km, dn = a.north_km - b.north_km;
  return de * de + dn * dn <= tol * tol;
}

template <class A, class B>
bool same_place(const A& a, const B& b) {
  const double tol = kSamePlaceKm + kSamePlaceShare * std::max(a.range_km, b.range_km);
  const double de = a.east_km - b.east_km, dn = a.north_km - b.north_km;
  return de * de + dn * dn <= tol * tol;
}

// The first echo of the sign on a step within [lo, hi] km that is still valid (`valid` by echo
// index; null when every echo of the step is), other than `self` (and, when `near` is given,
// arriving from about its place); -1 for none.
int echo_within(const char* valid, std::span<const Ranged> step, RisingSearch& search, int sign,
                double lo, double hi, int self, double min_amplitude = 0,
                const Echo* near = nullptr) {
  const Ranged* const end = step.data() + step.size();
  for (const Ranged* it = search.first_at(step, lo); it != end && it->range_km <= hi; ++it) {
    if (it->echo != self && it->sign == sign && it->amplitude >= min_amplitude &&
        (!near || same_place(*near, *it)) && (!valid || valid[it->echo]))
      return it->echo;
  }
  return -1;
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
  // Isolated echoes: nothing of their sign near them on the neighbouring steps. (The searches
  // are for echoes of one sign: an index of each sign's.)
  const StepIndex by_sign(echoes, steps, 2, [](const Echo& e) {
    return e.cls == EchoClass::Valid ? int(e.sign > 0) : -1;
  });
  struct OfSign {
    const StepIndex& index;
    int kind;
    std::span<const Ranged> operator[](int s) const { return index.of(kind, s); }
  };
  auto steps_of = [&](int sign) { return OfSign{by_sign, int(sign > 0)}; };
  {
    std::vector<int> isolated;
    // Echoes already known to have a neighbour: one found as another's neighbour has that one
    // as its own when the other lies within its range tolerance too.
    std::vector<char> neighboured(echoes.size(), 0);
    // One search for each neighbouring step (below and above, 1 and 2 steps off), each rule
    // and sign.
    // (Every echo of the index stays valid through this pass: the isolated are marked after it.)
    RisingSearch near_search[2][2 * kNeighbourSteps], steep_search[2][2 * kNeighbourSteps];
    auto tolerance = [](const Echo& e) { return kNeighbourKm + kNeighbourShare * e.range_km; };
    for (int i = 0; i < int(echoes.size()); ++i) {
      const Echo& e = echoes[i];
      if (e.cls != EchoClass::Valid || neighboured[i]) continue;
      const double tol = tolerance(e);
      int found = -1;
      for (int d = 1; d <= kNeighbourSteps && found < 0; ++d)
        for (int side = 0; side < 2; ++side) {
          const int s = side == 0 ? e.step - d : e.step + d;
          if (found >= 0 || s < 0 || s >= steps) continue;
          found =
              echo_within(nullptr, steps_of(e.sign)[s], near_search[e.sign > 0][2 * (d - 1) + side],
                          e.sign, e.range_km - tol, e.range_km + tol, i, 0, &e);
        }
      // A steep rise: a neighbour further in range but from very nearly the same place (for
      // echoes as long as a pulse, not one-bin spikes).
      const double steep = kNeighbourKm + kSteepShare * e.range_km;
      for (int d = 1; d <= kNeighbourSteps && found < 0 && e.bins >= kSteepMinBins; ++d)
        for (int side = 0; side < 2; ++side) {
          const int s = side == 0 ? e.step - d : e.step + d;
          if (found >= 0 || s < 0 || s >= steps) continue;
          const int n =
              echo_within(nullptr, steps_of(e.sign)[s], steep_search[e.sign > 0][2 * (d - 1) + side],
                          e.sign, e.range_km - steep, e.range_km + steep, i, 0, &e);
          if (n >= 0 && close_place(e, echoes[n])) found = n;
        }
      if (found < 0) {
        isolated.push_back(i);
      } else if (std::fabs(echoes[found].range_km - e.range_km) <= tolerance(echoes[found])) {
        neighboured[found] = 1;
      }
    }
    for (int i : isolated) echoes[i].cls = EchoClass::Isolated;
    flags.isolated = int(isolated.size());
  }
  // Second and third hops: a weaker echo at twice or three times a stronger one's range. A
  // first hop set aside as isolated (its neighbours dropped out) counts when it is much the
  // stronger, and its second hop shows it is no noise: it is kept.
  {
    std::vector<int> multiple, confirmed;
    // One search for each hop (twice, three times the range), each rule and sign.
    RisingSearch valid_search[2][2], isolated_search[2][2];
    // Which echoes are still valid, in a compact array: the searches test it for echoes
    // scattered over the sounding. (The index's echoes are valid or isolated: the isolated ones
    // are those not valid here; neither changes before the pass ends.)
    std::vector<char> valid(echoes.size());
    for (std::size_t i = 0; i < echoes.size(); ++i) valid[i] = echoes[i].cls == EchoClass::Valid;
    for (int i = 0; i < int(echoes.size()); ++i) {
      const Echo& e = echoes[i];
      if (e.cls != EchoClass::Valid) continue;
      for (int k = 2; k <= 3; ++k) {
        // |range - k lower| within tol: the lower echo within (range -+ tol) / k.
        const double tol = kHopKm + kHopShare * e.range_km;
        const double lo = (e.range_km - tol) / k, hi = (e.range_km + tol) / k;
        int lower = echo_within(valid.data(), steps_of(e.sign)[e.step],
                                valid_search[e.sign > 0][k - 2], e.sign, lo, hi, i, e.amplitude);
        if (lower < 0) {
          const auto step = steps_of(e.sign)[e.step];
          const Ranged* const end = step.data() + step.size();
          for (const Ranged* it = isolated_search[e.sign > 0][k - 2].first_at(step, lo);
               it != end && it->range_km <= hi; ++it) {
            if (it->sign == e.sign && it->amplitude >= kConfirmingShare * e.amplitude &&
                !valid[std::size_t(it->echo)]) {
              lower = it->echo;
              confirmed.push_back(lower);
              break;
            }
          }
        }
        if (lower >= 0) {
          multiple.push_back(i);
          break;
        }
      }
    }
    for (int i : multiple) echoes[i].cls = EchoClass::Multiple;
    for (int i : confirmed) echoes[i].cls = EchoClass::Valid;
    flags.multiple_hops = int(multiple.size());
    std::sort(confirmed.begin(), confirmed.end());
    flags.isolated -= int(std::unique(confirmed.begin(), confirmed.end()) - confirmed.begin());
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
  // Where a trace's last echo lies (what same_place reads).
  struct Place {
    double range_km, east_km, north_km;
  };
  // The valid echoes of each step, one index for each polarization.
  const StepIndex by_polarization(echoes, steps, 2, [](const Echo& e) {
    return e.cls == EchoClass::Valid ? int(!e.ordinary) : -1;
  });
  std::vector<Followed> out;
  struct Pair {
    double cost;
    int echo, act;
  };
  std::vector<Pair> pairs;
  std::vector<char> echo_used, act_used;
  for (int pol = 0; pol < 2; ++pol) {
    const bool ordinary = pol == 0;
    struct Active {
      int trace;
      int last_step;
      double last_f;
      double last_r;
      double slope;  // km per MHz (a sweep may leave out frequencies: steps are not even)
      int n;
      // The last echo's place (kept here: the window's tests read it for every echo tried).
      double last_east, last_north;
    };
    std::vector<Active> active;
    for (int s = 0; s < steps; ++s) {
      active.erase(std::remove_if(active.begin(), active.end(),
                                  [&](const Active& a) { return s - a.last_step > kMaxGapSteps; }),
                   active.end());
      const std::span<const Ranged> here = by_polarization.of(pol, s);
      // An echo at range r continues a trace when |r - predicted| is within
      // 5 km + 3% of r + the slope's drift (a young trace: a share of r more, as it may fall
      // from a cusp); only the echoes of that window of ranges are tried.
      pairs.clear();
      const double f = here.empty() ? 0.0 : echoes[here.front().echo].freq_mhz;
      for (int ai = 0; ai < int(active.size()) && !here.empty(); ++ai) {
        const Active& a = active[ai];
        const int gap = s - a.last_step;
        const double df = f - a.last_f;
        const double slope = a.n >= 2 ? a.slope : 0.0;
        const double predicted = a.last_r + slope * df;
        const double base = 5.0 + std::fabs(slope * df);
        const bool young = a.n < 2;
        const double share_below = 0.03 + (young ? 0.3 : 0.0);
        const double share_above = 0.03 + (young ? 0.1 : 0.0);
        const double from = (predicted - base) / (1.0 + share_below) - 1e-6;
        // A rising trace steepens into its cusp: across a gap, where the straight prediction
        // falls short the most, twice the rise is allowed above it.
        const double rise = slope > 0 && gap > 1 ? slope * df : 0.0;
        const double to = (predicted + base + rise) / (1.0 - share_above) + 1e-6;
        const Ranged* const end = here.data() + here.size();
        for (const Ranged* it = first_at(here, from); it != end && it->range_km <= to; ++it) {
          const double r = it->range_km;
          const double d = r - predicted;
          double tol = 5.0 + 0.03 * r + std::fabs(slope * df);
          if (young) tol += (d < 0 ? 0.3 : 0.1) * r;
          if (d > 0) tol += rise;
          if (std::fabs(d) <= tol && same_place(*it, Place{a.last_r, a.last_east, a.last_north}))
            pairs.push_back({std::fabs(d) / tol + 0.1 * gap, int(it - here.data()), ai});
        }
      }
      std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        return a.echo != b.echo ? a.echo < b.echo : a.act < b.act;
      });
      echo_used.assign(here.size(), 0);
      act_used.assign(active.size(), 0);
      for (const Pair& p : pairs) {
        if (echo_used[p.echo] || act_used[p.act]) continue;
        echo_used[p.echo] = act_used[p.act] = 1;
        Active& a = active[p.act];
        const int idx = here[p.echo].echo;
        const double r = here[p.echo].range_km;
        const double df = echoes[idx].freq_mhz - a.last_f;
        const double slope = df > 0 ? (r - a.last_r) / df : 0.0;
        a.slope = a.n >= 2 ? 0.5 * a.slope + 0.5 * slope : slope;
        a.last_f = echoes[idx].freq_mhz;
        a.last_r = r;
        a.last_step = s;
        a.last_east = here[p.echo].east_km;
        a.last_north = here[p.echo].north_km;
        ++a.n;
        out[a.trace].echoes.push_back(idx);
        echoes[idx].trace = a.trace;
      }
      for (int ei = 0; ei < int(here.size()); ++ei) {
        if (echo_used[ei]) continue;
        const int idx = here[ei].echo;
        out.push_back({ordinary, {idx}});
        echoes[idx].trace = int(out.size()) - 1;
        active.push_back({int(out.size()) - 1, s, echoes[idx].freq_mhz, echoes[idx].range_km, 0.0, 1,
                          echoes[idx].east_km, echoes[idx].north_km});
      }
    }
  }
  return out;
}

}  // namespace snd::scaler
