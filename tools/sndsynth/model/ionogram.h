// Synthesis of one I-mode sounding from the model ionosphere: the pulse sets of a logarithmic
// sweep, with the O and X echoes of every layer below its cusp (one to three hops), sporadic E,
// spread F, noise and interference, written as I/Q samples whose phases give the intended colour,
// arrival position and Doppler. Every trace echo is logged with whether it was written, for the
// truth.
#pragma once

#include <cstdint>
#include <vector>

#include "day_model.h"
#include "sites.h"
#include "sounding_file.h"

namespace sndmodel {

// The sweep of every model sounding.
inline constexpr int32_t kSweepStartHz = 1000000;
inline constexpr int32_t kSweepFinishHz = 20000000;
inline constexpr int kSweepSets = 400;
// Amplitude of an unabsorbed first-hop F2 echo, and the weakest echo the detector keeps.
inline constexpr double kReferenceAmplitude = 6000.0;
inline constexpr double kDetectorThreshold = 180.0;
inline constexpr int kMaxEchoesPerSet = 128;
inline constexpr int16_t kMaxRangeKm = 1200;

enum class TraceLayer { E = 0, F1 = 1, F2 = 2, Es = 3 };
const char* trace_layer_name(TraceLayer t);

// One echo of a trace at one sweep frequency, whether or not it reached the file.
struct TraceEcho {
  int set;  // index in the sweep
  TraceLayer layer;
  Mode mode;
  int hops;
  double virtual_km;  // range of this hop (hops x the first hop's virtual height)
  double true_km;     // reflection height (first hop)
  bool written;       // its peak record is in the file
};

struct SoundingPlan {
  sndsynth::SiteId site = sndsynth::SiteId::General;
  int32_t first_pulse = 0;
  uint64_t seed = 1;
  Conditions conditions;
  Knobs knobs;
  bool ordinary_positive = true;  // sign of the colour phase of the O wave
};

struct Synthesis {
  snd::SoundingFile file;
  std::vector<double> sweep_mhz;     // every planned frequency
  std::vector<bool> set_written;     // whether its pulse set is in the file
  std::vector<TraceEcho> echoes;     // every trace echo of the model, in sweep order
};

// The frequencies (MHz) of the model sweep.
std::vector<double> model_sweep_mhz();
// Sweep step at a frequency: the spacing of the two sweep frequencies around it.
double sweep_step_mhz(const std::vector<double>& sweep, double f_mhz);

Synthesis synthesise(const SoundingPlan& plan);

}  // namespace sndmodel
