// Test harness of the map display: the graphics screen and text windows as the viewer's start-up
// leaves them, sounding files with echoes of chosen phases, and screen pixel helpers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display.h"
#include "map.h"
#include "sounding.h"

namespace map_test {

// The viewer context the map tests draw with (one for the test program).
nr::ViewerContext& viewer();

// One echo: range bin and the phase (radians) of each of the eight samples.
struct EchoSpec {
  uint16_t bin = 0;
  std::array<double, 8> phase{};
};

struct PulseSetSpec {
  int32_t base_freq = 0;  // 100 Hz units
  uint16_t mean_noise = 10;
  std::vector<EchoSpec> echoes;
};

// An SCT of mode `mode` at site "XX" (the general formulas), two pulses and eight ADCs, so an
// echo record is 17 words: the range bin and samples 0 to 7.
snd::Sct make_sct(const char* mode);
// Writes the SCT, the pulse sets and the chain's end. Returns the path.
std::string write_sounding(const std::string& dir, const std::string& name, const snd::Sct& sct,
                           const std::vector<PulseSetSpec>& sets);
// Makes `name` in `dir` the current file of the viewer (a new entry number each call).
void choose_file(const std::string& dir, const std::string& name);

// The amplitude of the fixture's samples and the sample pair of a phase.
constexpr double kAmplitude = 20000.0;
int16_t sample_i(double phase);
int16_t sample_q(double phase);

// Puts the screen in the viewer's graphics mode with its message window (1) and main window (2,
// from row 5 down `area_height` pixels, or to the last row for 0; columns 1 to `right_col`),
// registers the fonts, lays the map out and gives the map its initial settings.
void start_screen(int area_height = 0, int16_t right_col = 80);

// Physical screen pixel (ignores viewport and clip).
int pixel(int x, int y);
// Pixels of a screen rectangle, inclusive, row by row.
std::vector<uint8_t> pixels(int x1, int y1, int x2, int y2);
// Screen pixels of every colour other than 0 inside a rectangle.
int count_lit(int x1, int y1, int x2, int y2);
// The message window's text (rows 2 and 3, inside its frame).
std::string message_text();
// Saves the screen as a PNG under the test's temporary directory (for failures).
void save_shot(const std::string& path);

// Screen position of a world point (km) in the map's plot square, from the window conversion:
// x = round((east - wx1) * 10u / (wx2 - wx1)), y = round((wy2 - north) * 10u / (wy2 - wy1)).
struct Pixel {
  int x, y;
};
Pixel world_to_screen(double east, double north);

// The colour scale's limits as defined, in single precision, and the band colour of a value.
nr::BandLimits linear_limits(int32_t low, int32_t high);
nr::BandLimits log_limits(int32_t low, int32_t high);
int16_t band_colour(const nr::BandLimits& limits, int32_t value);

// Where and how an echo of the fixture lands: the arrival position from the interferometer
// relation with the general site's baselines (east -30.05 m from P4 - P5, north 30.1 m from
// P7 - P6), and the Doppler velocity from the K phase P4 - P0 - P7 + P1.
struct Expected {
  double east_km, north_km;
  int32_t doppler;
};
Expected expected_echo(const EchoSpec& echo, int32_t base_freq, uint16_t tx_rate);

}  // namespace map_test
