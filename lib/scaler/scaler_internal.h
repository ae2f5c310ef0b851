// Pieces of the scaler shared by its source files: the echo group, and the steps of scaling
// (classification, trace following, layer analysis, drift) as free functions over them.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "scaler.h"

namespace snd::scaler {

// Why an echo group is not used for scaling.
// (Scaler::Echo::cls holds one of these.)
namespace EchoClass {
enum : int { Valid, Unpolarized, Impossible, Oblique, Isolated, Multiple };
}

using Echo = Scaler::Echo;

// An echo of a step: its index, and (kept alongside, so that the searches over a step's echoes
// read one array rather than the echoes scattered over the sounding) what they test.
struct Ranged {
  double range_km;
  double east_km, north_km;
  double amplitude;
  int echo;
  int sign;
  Ranged() = default;
  Ranged(const Echo& e, int index)
      : range_km(e.range_km),
        east_km(e.east_km),
        north_km(e.north_km),
        amplitude(e.amplitude),
        echo(index),
        sign(e.sign) {}
  bool operator<(const Ranged& o) const {
    return range_km != o.range_km ? range_km < o.range_km : echo < o.echo;
  }
};

// Chosen echoes of each step by rising range, in one array, optionally of a few kinds apart (the
// echoes of kind k on step s at [start[k * steps + s], start[k * steps + s + 1])). Built in one
// pass over the echoes, however many kinds.
class StepIndex {
 public:
  // The echoes `keep` chooses.
  template <class Keep>
  StepIndex(const std::vector<Echo>& echoes, int steps, Keep keep)
      : StepIndex(echoes, steps, 1, [&](const Echo& e) { return keep(e) ? 0 : -1; }) {}
  // Each echo of the kind kind_of gives it (0 to kinds - 1), or left out for -1.
  template <class KindOf>
  StepIndex(const std::vector<Echo>& echoes, int steps, int kinds, KindOf kind_of)
      : steps_(std::max(steps, 0)), start_(std::size_t(steps_) * std::size_t(kinds) + 1, 0) {
    std::vector<int> bucket(echoes.size(), -1);
    for (std::size_t i = 0; i < echoes.size(); ++i) {
      const Echo& e = echoes[i];
      if (e.step < 0 || e.step >= steps_) continue;
      const int k = kind_of(e);
      if (k < 0) continue;
      bucket[i] = k * steps_ + e.step;
      ++start_[std::size_t(bucket[i]) + 1];
    }
    for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
    items_.resize(std::size_t(start_.back()));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < echoes.size(); ++i)
      if (bucket[i] >= 0)
        items_[std::size_t(fill[std::size_t(bucket[i])]++)] = Ranged(echoes[i], int(i));
    for (std::size_t b = 0; b + 1 < start_.size(); ++b)
      std::sort(items_.begin() + start_[b], items_.begin() + start_[b + 1]);
  }
  // Of the first kind.
  std::span<const Ranged> operator[](int s) const { return of(0, s); }
  std::span<const Ranged> of(int kind, int s) const {
    const std::size_t b = std::size_t(kind) * std::size_t(steps_) + std::size_t(s);
    return {items_.data() + start_[b], std::size_t(start_[b + 1] - start_[b])};
  }

 private:
  int steps_;
  std::vector<int> start_;
  std::vector<Ranged> items_;
};

// The first of a step's echoes (by rising range) at or above a range. (A binary search whose
// steps are conditional moves rather than branches: over noise the branches cannot be guessed,
// and the searches are most of the scaler's work.)
inline const Ranged* first_at(std::span<const Ranged> step, double range_km) {
  const Ranged* base = step.data();
  std::size_t n = step.size();
  while (n > 1) {
    const std::size_t half = n / 2;
    base = base[half - 1].range_km < range_km ? base + half : base;
    n -= half;
  }
  return base + (n == 1 && base->range_km < range_km ? 1 : 0);
}

// first_at for a run of searches that mostly rise in range over one step (an echo's
// neighbours, echo by echo along a pulse set): from where the last search ended, forward, when
// it can; the same answers.
class RisingSearch {
 public:
  const Ranged* first_at(std::span<const Ranged> step, double range_km) {
    if (at_ != nullptr && step.data() == step_.data() && step.size() == step_.size() &&
        range_km >= last_km_) {
      const Ranged* const end = step.data() + step.size();
      while (at_ != end && at_->range_km < range_km) ++at_;
    } else {
      step_ = step;
      at_ = scaler::first_at(step, range_km);
    }
    last_km_ = range_km;
    return at_;
  }

 private:
  std::span<const Ranged> step_;
  const Ranged* at_ = nullptr;
  double last_km_ = 0;
};

// A followed trace: indices of its echoes by rising step.
struct Followed {
  bool ordinary = true;
  std::vector<int> echoes;
};

// Sets aside impossible, oblique and unpolarized groups, isolated noise and multiple hops.
void classify(std::vector<Echo>& echoes, int steps, const Settings& settings, Flags& flags);
// Marks ordinary echoes: by the O sign, or (o_sign_from_data) by which sign's traces lie lower.
void polarize(std::vector<Echo>& echoes, const Settings& settings, Flags& flags);
// Follows traces along frequency among the valid echoes of each polarization.
std::vector<Followed> follow_traces(std::vector<Echo>& echoes, int steps);
// The layers' traces and characteristics from the followed traces.
// sun_up: whether the sun stands high enough over the site for an F1 layer (false at night).
void analyse_layers(const std::vector<Echo>& echoes, const std::vector<Followed>& traces,
                    const std::vector<double>& step_mhz, const Settings& settings, bool sun_up,
                    ScaleResult& result);
// Cosine of the sun's zenith angle at the site of the SCT at its first pulse (NaN when the SCT
// gives no position).
double sun_zenith_cosine(const Sct& sct);
// The bulk drift from the F-region echoes of the traces.
Drift fit_drift(const std::vector<Echo>& echoes);

}  // namespace snd::scaler
