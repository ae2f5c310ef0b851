// Small hand-built ionograms for the scaler's tests: echoes placed at chosen frequencies,
// virtual ranges, polarizations, arrival positions and Doppler velocities (samples made by the
// sample generator's echo builder), written with the sounding library's file writer.
#pragma once

#include <cstdint>
#include <vector>

#include "rng.h"
#include "sounding_file.h"

namespace scalertest {

// Virtual height of a parabolic layer (no field) at f below its critical frequency fc.
double parabolic_height(double f, double fc, double base_km, double semi_km);
// Extra group path of crossing a whole parabolic layer at f above its critical frequency.
double parabolic_excess(double f, double fc, double semi_km);

class IonogramBuilder {
 public:
  IonogramBuilder(double start_mhz, double stop_mhz, double step_mhz, uint64_t seed = 1);

  // The sweep's frequencies.
  const std::vector<double>& freqs() const { return freqs_; }

  // An echo spread over five range bins around range_km. pol +1 ordinary, -1 extraordinary.
  void echo(double f_mhz, double range_km, int pol, double amp = 2000, double east_km = 5,
            double north_km = -3, double velocity = 10);
  // An echo of random phases (noise) at f, range.
  void noise(double f_mhz, double range_km, double amp = 400);

  // E layer (parabolic, base and semi-thickness) and an F layer above, O traces and X traces
  // shifted up by half the gyrofrequency (0 for none); second hops of F at 2h' when hop2 is set.
  struct Layers {
    double foE = 0, baseE = 100, semiE = 15;
    double foF = 8, baseF = 220, semiF = 90;
    double half_gyro = 0.6;
    bool hop2 = false;
    double fmin = 0;  // no echoes below
  };
  void layers(const Layers& l);

  // Start time of the sounding, seconds since 1970.
  void set_time(int32_t t) { sct_.first_pulse = t, sct_.last_pulse = t + 60; }
  // The site's position (whole degrees; negative south and west), for the sun over it.
  void set_position(int lat_deg, int lon_deg) {
    sct_.lat_hemi = lat_deg < 0 ? "S" : "N";
    sct_.lat_deg = uint16_t(lat_deg < 0 ? -lat_deg : lat_deg);
    sct_.lon_hemi = lon_deg < 0 ? "W" : "E";
    sct_.lon_deg = uint16_t(lon_deg < 0 ? -lon_deg : lon_deg);
  }

  std::vector<uint8_t> bytes() const;

 private:
  struct Planned {
    uint16_t bin;
    std::vector<int16_t> samples;  // 16 words
  };
  int index_of(double f) const;
  std::vector<double> freqs_;
  std::vector<std::vector<Planned>> sets_;
  snd::Sct sct_;
  sndsynth::Rng rng_;
};

}  // namespace scalertest
