// Plasma frequency and electron density.
#pragma once

namespace snd::trueheight {

// N = f^2 eps0 m (2 pi)^2 / e^2: 1.24e10 electrons per cubic metre for a plasma frequency of 1 MHz.
inline constexpr double kDensityPerMhzSquared = 1.24e10;

inline constexpr double electron_density_m3(double plasma_mhz) {
  return kDensityPerMhzSquared * plasma_mhz * plasma_mhz;
}

}  // namespace snd::trueheight
