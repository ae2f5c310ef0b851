// What sndday draws from one sounding, gathered in one pass over its pulse sets: the UT time,
// the scaled characteristics, and per pulse set the strongest ordinary and extraordinary echo
// amplitude in the E and F height windows (frequency-time pictures) and the echoes of the
// range-time band.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output.h"
#include "scaler.h"

namespace sndday {

// A height window of the frequency-time pictures, km of virtual range.
struct HeightWindow {
  double low_km = 0, high_km = 0;
};
inline constexpr HeightWindow kDefaultEWindow{90, 130};
inline constexpr HeightWindow kDefaultFWindow{200, 600};

// A frequency band of the range-time picture, MHz.
struct Band {
  double low_mhz = 0, high_mhz = 0;
  bool contains(double f) const { return f >= low_mhz && f <= high_mhz; }
};

// The strongest echo of one pulse set in each window and polarization (dB of ADC counts;
// NaN where there is none).
struct FrequencyColumn {
  double freq_mhz = 0;
  double e_o_db, e_x_db, f_o_db, f_x_db;
};

// One echo of the range-time band.
struct BandEcho {
  double range_km = 0;
  double amplitude_db = 0;
};

struct Sounding {
  std::string path;
  int64_t time = 0;  // UT seconds since 1970 of the first pulse
  std::string mode;
  bool logarithmic_sweep = false;
  double start_mhz = 0, finish_mhz = 0;
  std::optional<snd::scaler::Record> scaled;  // when the mode is scalable
  std::vector<FrequencyColumn> columns;
  std::vector<BandEcho> band;
  std::string manual_problem;  // a manual scaling that does not read, and why
};

struct GatherSettings {
  HeightWindow e_window = kDefaultEWindow;
  HeightWindow f_window = kDefaultFWindow;
  std::optional<Band> rti_band;
  int o_sign = 1;  // sign of the colour phase of ordinary echoes
  std::string manual_dir;  // SNDSCALEDIR: where manual scalings are looked for first
};

// Reads and scales path. Returns nothing, with the reason in why, for a file the reader refuses.
std::optional<Sounding> gather(const std::string& path, const GatherSettings& settings,
                               std::string& why);

// 20 log10 of an amplitude in ADC counts (a floor of 0 dB for none).
double decibels(double amplitude);

}  // namespace sndday
