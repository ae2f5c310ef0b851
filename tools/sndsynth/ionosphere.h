// A simple model ionosphere: E, F1 and F2 layers of parabolic-like profile, giving the virtual
// ranges of the ordinary and extraordinary traces (one and two hops) at a sounding frequency.
#pragma once

#include <array>
#include <vector>

namespace sndsynth {

enum LayerId { kLayerE = 0, kLayerF1 = 1, kLayerF2 = 2 };

struct Layer {
  double critical_hz;   // ordinary critical frequency
  double base_km;       // height of the layer's base
  double thickness_km;  // semi-thickness that sets the group retardation
};

struct Ionosphere {
  std::array<Layer, 3> layers;  // E, F1, F2 by rising critical frequency
  double gyro_hz;               // electron gyrofrequency; X traces lie about half of it higher
};

// The ionosphere at a time of day (hours UT): critical frequencies rise through the morning.
Ionosphere ionosphere_at(double hours);

struct Trace {
  LayerId layer;
  bool extraordinary;
  int hops;  // 1, or 2 for the second-hop F2 echo
  double range_km;
};

// Traces present at freq_hz, nearer than max_range_km, in order of range.
std::vector<Trace> traces_at(const Ionosphere& ion, double freq_hz, double max_range_km);

// Relative echo strength at a frequency (D-region absorption weakens the low end).
double absorption_factor(double freq_hz);

}  // namespace sndsynth
