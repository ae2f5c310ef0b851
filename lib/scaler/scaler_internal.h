// Pieces of the scaler shared by its source files: the echo group, and the steps of scaling
// (classification, trace following, layer analysis, drift) as free functions over them.
#pragma once

#include <vector>

#include "scaler.h"

namespace snd::scaler {

// Why an echo group is not used for scaling.
// (Scaler::Echo::cls holds one of these.)
namespace EchoClass {
enum : int { Valid, Unpolarized, Impossible, Oblique, Isolated, Multiple };
}

using Echo = Scaler::Echo;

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
