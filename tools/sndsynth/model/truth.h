// The truth of a model sounding: the values an expert would scale from the ionogram (null where
// the written echoes do not show them), the model's own parameters, and its profile.
//
// Conventions:
// - A critical frequency (foE, foF1, foF2, fxF2) is shown when the first-hop trace of that layer
//   and wave has at least kCuspEchoes written echoes within 10% below it and the highest of them
//   lies within max(3 sweep steps, 2%) of it. foE and foF1 also need the layer's O trace to end
//   in a cusp (see `cusp_mhz`), and are the frequency of that cusp: the layer's critical
//   frequency, or a little below it where the next layer up overtakes it just under its peak.
// - foEs: the model's top frequency of the flat O trace, shown under the same rule (the trace
//   simply ends); fbEs: the model's blanketing frequency, shown when Es echoes are written below
//   it and first-hop O echoes of a higher layer return within max(3 steps, 0.1 MHz) above it.
// - fmin: the lowest sweep frequency with a written first-hop trace echo (O or X, any layer) that
//   is followed by another within the next two sweep frequencies.
// - h'E, h'F, h'F2, h'Es: the model virtual height of the lowest written first-hop O echo of the
//   E trace, the F trace (F1 or F2), the F2 trace and the Es trace.
// - MUF(3000)F2 = max over the O trace of f sec(phi): the transmission-curve tangency, where phi
//   is the angle of incidence at the virtual height h'(f) of a 3000 km path, over a spherical
//   earth (the standard, curvature-corrected transmission curve) and over a flat one
//   (sec phi = sqrt(1 + (1500 / h')^2)). M(3000)F2 = MUF(3000)F2 / foF2. Shown when foF2 is and
//   a written first-hop F2 O echo lies within 3 sweep steps of the tangency frequency.
// - Each shown value carries the sweep's frequency step at the frequency it was read from.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ionogram.h"
#include "virtual_height.h"

namespace sndmodel {

inline constexpr int kCuspEchoes = 3;
// A layer overtaken below its peak still ends its O trace in a cusp when the model O virtual
// height rises at least kCuspRiseKm over the trace's last kCuspRiseShare of frequency: the group
// retardation of a layer near its peak bends the trace up towards the vertical, as an unhidden
// peak does. Less than that is a ledge (an inflection without a cusp: no value, letter L).
inline constexpr double kCuspRiseKm = 20.0;
inline constexpr double kCuspRiseShare = 0.02;
inline constexpr double kMufDistanceKm = 3000.0;

struct Characteristic {
  std::string name;  // foF2, fxF2, foF1, foE, foEs, fbEs, fmin, hpE, hpF, hpF2, hpEs,
                     // MUF3000F2, M3000F2, MUF3000F2_flat, M3000F2_flat
  std::optional<double> value;  // MHz, km, or no unit for the M factors
  double model = 0;             // the model's value whether shown or not (0: none)
  double step_mhz = 0;          // sweep step where it was read (0 when not shown)
};

struct Tangency {
  double muf_mhz = 0;
  double f_mhz = 0;  // vertical frequency of the tangency
};

// MUF of the O trace of a model profile by the transmission-curve tangency over `distance_km`,
// spherical earth (curved) or flat. None when the layer gives no trace.
std::optional<Tangency> transmission_muf(const Profile& profile, double distance_km, bool curved);

// The frequency (MHz) at which a layer's O trace ends in a cusp: its critical frequency when its
// peak is a maximum of the whole profile (`Profile::peak_shows`); the plasma frequency of the top
// of its trace when a higher layer overtakes it below its peak and the trace still bends up into
// a cusp there (kCuspRiseKm); none when it gives no trace, or only a ledge.
std::optional<double> cusp_mhz(const VirtualHeights& heights, LayerId id);

struct SoundingTruth {
  std::vector<Characteristic> scaled;
  // True height (km) at which the O wave reflects, for plasma frequencies 0.05, 0.10, ... MHz
  // below foF2 (the lowest height the profile reaches each).
  std::vector<double> true_height_km;
  // Plasma frequency (MHz) at 60, 62, ... 800 km.
  std::vector<double> profile_fn_mhz;
  // Per layer (E, F1, F2): whether its O trace ends in a cusp (`cusp_mhz`).
  std::array<bool, kLayerCount> cusp{};
  int sets_written = 0;
  int trace_echoes_written = 0;

  const Characteristic* find(const std::string& name) const;
};

inline constexpr double kTrueHeightStepMhz = 0.05;
inline constexpr double kProfileStartKm = 60.0;
inline constexpr double kProfileStepKm = 2.0;
inline constexpr double kProfileTopKm = 800.0;

SoundingTruth make_truth(const Conditions& conditions, const Synthesis& synthesis);

}  // namespace sndmodel
