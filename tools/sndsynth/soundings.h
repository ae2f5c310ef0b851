// Whole soundings of the sample data: the SCT and the pulse-set records of each kind of sounding
// (frequency sweeps, ramps, stepped range, fixed-frequency P and K modes, gains ratio), and their
// serialisation to the file layout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rng.h"
#include "sites.h"
#include "sounding.h"
#include "sounding_file.h"

namespace sndsynth {

// The records of a sounding and its file image are the sounding library's.
using snd::finalize;
using snd::PulseSetRecord;
using snd::to_bytes;
using Sounding = snd::SoundingFile;

enum class Sweep { Linear = 0, Log = 1 };

// Common parameters: site, start time (seconds since 1970) and random seed.
struct Setting {
  SiteId site;
  int32_t first_pulse;
  uint64_t seed;
};

// The header every sample sounding starts from: the site's array and place, the common
// receiver, detector and schedule settings, and a few random counts of lost echoes and pulses.
snd::Sct base_sct(const Site& s, const char* mode, const Setting& st, Rng& rng);
// last_pulse from first_pulse: every pulse of `slots` pulse sets at the transmit rate, plus idle
// tiks.
void set_duration(snd::Sct& sct, int slots);
// Frequency i of n (Hz, whole 100 Hz) of a linear or logarithmic sweep from start to finish.
int32_t sweep_freq(Sweep sweep, int32_t start, int32_t finish, int i, int n);

// I-mode sweep from start_hz to finish_hz over `sets` pulse sets.
Sounding ionogram(const Setting& st, Sweep sweep, int32_t start_hz, int32_t finish_hz, int sets);
// B-mode: `ramps` linear ramps of ramp_hz, the first starting at start_hz, the last at finish_hz.
Sounding ramps(const Setting& st, int32_t start_hz, int32_t finish_hz, int32_t ramp_hz, int ramps,
               int sets_per_ramp);
// I-mode with stepped range ("IF"): four range steps of 150 km per frequency.
Sounding stepped_range(const Setting& st, int32_t start_hz, int32_t finish_hz, int freqs);
// P-mode: the frequency table cycled `sets` times over, the phase of sample 0 drifting slowly.
Sounding p_mode(const Setting& st, int sets);
// K-mode: the frequency table cycled, with drifting Doppler velocities and one gap of three
// pulse sets.
Sounding k_mode(const Setting& st, int sets);
// Gains-ratio calibration: eight ADCs, one pulse per set; the first pulse set's records trace a
// full turn of the calibration signal with X/Y amplitude ratios `ratios` on receivers 0..3.
Sounding gains_ratio(const Setting& st, const std::array<double, 4>& ratios);

// Echo amplitude of the calibration signal's Y channels.
inline constexpr int kCalAmplitude = 2000;
// Records in the first pulse set of the gains-ratio sounding.
inline constexpr int kCalRecords = 65;

}  // namespace sndsynth
