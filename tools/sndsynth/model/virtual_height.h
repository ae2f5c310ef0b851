// Reflection heights and virtual heights of the ordinary and extraordinary waves at vertical
// incidence: the group path integral of the Appleton-Hartree group index from the ground to the
// reflection level, by adaptive Gauss-Kronrod quadrature with the reflection's inverse square-root
// singularity removed by the substitution h = hr - t^2.
#pragma once

#include <optional>
#include <vector>

#include "profile.h"

namespace sndmodel {

struct Reflection {
  double true_km;     // reflection height
  double virtual_km;  // group path / 2 (virtual height)
  LayerId layer;      // the layer the wave turns in
};

class VirtualHeights {
 public:
  // tolerance_km: absolute accuracy asked of each integral.
  explicit VirtualHeights(const Profile& profile, double tolerance_km = 1e-3);

  // Height where the wave of frequency f turns (O: fN = f; X: fN^2 = f (f - fH)), or none when it
  // passes through every layer (or, for X, when f is not above the gyrofrequency there).
  std::optional<double> reflection_height(Mode mode, double f_mhz) const;
  std::optional<Reflection> reflect(Mode mode, double f_mhz) const;

  // The group index at height h (below the reflection level).
  double group_index(Mode mode, double f_mhz, double h_km) const;

  const Profile& profile() const { return profile_; }

  // Heights below which the model holds no ionisation, and above which it is not followed.
  static constexpr double kBottomKm = 50.0;
  static constexpr double kTopKm = 1500.0;

 private:
  double turning_excess(Mode mode, double f_mhz, double h_km) const;
  double group_path(Mode mode, double f_mhz, double reflection_km) const;

  const Profile& profile_;
  double tolerance_km_;
  std::vector<double> grid_km_;  // search grid, with every layer peak on it
  std::vector<double> grid_fn2_, grid_gyro_;  // the profile and the field on the grid
  std::vector<double> peaks_km_;  // heights of the profile's local maxima
};

}  // namespace sndmodel
