// The forward problem: the virtual (group) height of the ordinary or extraordinary wave
// reflected from a given electron-density profile, by integrating the group index over height
// with the integrable singularity at reflection taken out by a change of variable.
#pragma once

#include <optional>
#include <vector>

#include "appleton_hartree.h"

namespace snd::trueheight {

// Plasma frequency at increasing heights; the density (fN^2) is linear between samples and
// zero below the first; the profile ends at the last sample.
struct TabulatedProfile {
  std::vector<double> height_km;
  std::vector<double> plasma_mhz;
};

// The virtual height of a wave of frequency f; no value when it is not reflected below the
// profile's top (or, for the extraordinary wave, when f is not above the gyrofrequency).
std::optional<double> virtual_height(const TabulatedProfile& profile, double f_mhz, Wave wave,
                                     const FieldModel& field);

// The true height at which the wave of frequency f reflects, if it does.
std::optional<double> reflection_height(const TabulatedProfile& profile, double f_mhz, Wave wave,
                                        const FieldModel& field);

}  // namespace snd::trueheight
