// Echo physics of the sounder's receiver array: colour phase, east/north phase differences with
// their baselines, K (inter-pulse) phase, arrival position and Doppler velocity of one echo
// record. Pure: the site letters and multiplexing code of the sounding are passed as a value.
// Each function computes only the sample phases its formulas read; echo_quantities gives every
// quantity of an echo from one pass over its samples.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "sounding.h"

namespace snd {

// Site letters of the two sites with formulas of their own.
inline constexpr uint16_t kSiteTR = 0x5452;  // "TR"
inline constexpr uint16_t kSiteBL = 0x424C;  // "BL"
// Multiplexing codes that select the "TR" formulas.
inline constexpr uint32_t kMuxTR1 = 0x11222211;
inline constexpr uint32_t kMuxTR2 = 0x33232131;

// Virtual range per range bin, km.
inline constexpr double kKmPerBin = 0.15;
// Speed of light in m/s divided by 2 pi.
inline constexpr double kCPrime = 47713451.59;
// Range phase per range bin, radians.
inline constexpr double kRangePhasePerBin = 0.0502654825;

// The per-sounding codes that select the formulas.
struct PhaseCodes {
  uint16_t letters = 0;
  uint32_t mux = 0;
};

// The two codes from their SCT fields.
uint16_t make_site_letters(std::string_view site_code);
uint32_t make_mux_code(const std::array<std::array<int16_t, 4>, 8>& multiplexing);
PhaseCodes phase_codes(const Sct& sct);

// atan2(q, i) with the fixed cases of the sounder software: (0, 0) gives 0, i = 0 gives
// +-pi/2, i < 0 with q = 0 gives -pi.
double iq_phase(double q, double i);
// Wraps x into [-pi, pi) by whole turns; a non-finite x gives NaN.
double wrap_phase(double x);

// The spans below are one echo record: word 0 the range bin, sample j the I/Q pair at words
// 2j + 1 and 2j + 2. Samples the record does not hold read as 0.
double colour_phase(PhaseCodes codes, std::span<const int16_t> echo);

struct PhaseBaseline {
  double phase;     // radians
  double baseline;  // metres, signed
};
PhaseBaseline east_phase(PhaseCodes codes, std::span<const int16_t> echo);
PhaseBaseline north_phase(PhaseCodes codes, std::span<const int16_t> echo);
double k_phase(PhaseCodes codes, std::span<const int16_t> echo);

// Ionogram colour of an echo: 10 for a negative colour phase, 12 for a positive one, else 14.
int echo_colour(PhaseCodes codes, std::span<const int16_t> echo);

struct Position {
  double east_km;
  double north_km;
};
// Arrival position of an echo at virtual range range_km on frequency freq_hz. A zero frequency
// places the echo at the site (0, 0).
Position echo_position(PhaseCodes codes, double range_km, double freq_hz,
                       std::span<const int16_t> echo);
// Doppler velocity in m/s, truncated toward zero; 0 for a zero frequency, saturated at the
// limits of int32.
int32_t echo_doppler(PhaseCodes codes, uint16_t tx_rate, double freq_hz,
                     std::span<const int16_t> echo);

// Every quantity above of one echo, each sample phase computed once: each field is bit for bit
// what the function of its name gives for the same arguments.
struct EchoQuantities {
  double colour_phase;
  int colour;  // echo_colour
  PhaseBaseline east;
  PhaseBaseline north;
  double k_phase;
  Position position;
  int32_t doppler;
};
// RMS magnitude of an echo record's I/Q samples (every word after the range bin; a pair's
// magnitude squared is I^2 + Q^2), ADC counts; 0 for a record without samples. Integer squares
// sum exactly: 2^15 squared times 2^16 words fits 64 bits.
inline double echo_rms_amplitude(std::span<const int16_t> echo) {
  if (echo.size() < 2) return 0;
  int64_t sum = 0;
  for (std::size_t i = 1; i < echo.size(); ++i) sum += int32_t(echo[i]) * int32_t(echo[i]);
  return std::sqrt(2.0 * double(sum) / double(echo.size() - 1));
}

// Zenith angle of arrival beyond which an echo's position counts as off vertical, degrees.
inline constexpr double kMaxZenithDeg = 45.0;
// The quality of an arrival position at range_km: "impossible" when its horizontal distance
// exceeds the range (a direction cosine over 1) or is not a number, "off_vertical" when it
// arrives more than kMaxZenithDeg from the vertical, "ok" otherwise.
const char* position_quality(double east_km, double north_km, double range_km);

EchoQuantities echo_quantities(PhaseCodes codes, uint16_t tx_rate, double range_km, double freq_hz,
                               std::span<const int16_t> echo);

}  // namespace snd
