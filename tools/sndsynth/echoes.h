// Builds the I/Q samples of echo records so that the array's phase formulas give a chosen arrival
// position, polarisation (sign of the colour phase) and Doppler velocity.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "echo_physics.h"
#include "rng.h"
#include "sites.h"

namespace sndsynth {

// What an echo should show.
struct EchoTarget {
  double range_km;
  double freq_hz;
  double east_km;
  double north_km;
  double velocity;   // m/s, positive away from the sounder
  int polarisation;  // +1 ordinary (positive colour phase), -1 extraordinary
  double carrier;    // phase of sample 0 (radians), or NaN for a random one
};

class EchoBuilder {
 public:
  EchoBuilder(const Site& site, uint16_t tx_rate);

  // Phases of samples 0..7 (pulses 0..3, receivers 0 and 1) for an echo at range bin `bin`.
  // Positions beyond the array's unambiguous reach alias, as they would on the real array.
  std::array<double, 8> phases(uint16_t bin, const EchoTarget& t, Rng& rng) const;

  // Writes samples 0..7 of amplitude `amp` with Gaussian receiver noise into the 16 words that
  // follow the range bin of a record.
  static void write_samples(std::span<int16_t> samples, const std::array<double, 8>& p, double amp,
                            double noise, Rng& rng);

  // Random phases: an echo from noise or interference.
  static std::array<double, 8> noise_phases(Rng& rng);

 private:
  snd::PhaseCodes codes_;
  uint16_t tx_rate_;
};

}  // namespace sndsynth
