// The echo plot routines of the ionogram screen: echo dots of frequency sweeps, stepped-range
// dots, and the sweep plots of fixed-frequency soundings (range and phase, amplitude, K phase)
// with their frequency legend and the trace buffer that erases old points.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "echo_physics.h"
#include "graph.h"
#include "sounding.h"

namespace nr {

// Sweep positions count 0 to 400 and then start again at 0.
inline constexpr int kSweepPositions = 401;
// Frequency colours by frequency-table entry.
inline constexpr int16_t kFreqColours[10] = {13, 10, 15, 11, 12, 14, 5, 2, 7, 3};

struct TracePoint {
  int16_t x = 0, y = 0;
};

// The sounder software's rounded pi and two pi, with which phases are folded and the K-mode
// axis spans.
inline constexpr double kRoundedPi = 3.1415;
inline constexpr double kRoundedTwoPi = 6.2832;
// Range shift of a phase in the P-mode range and phase plot: 1.5 km a turn, in km per radian.
inline constexpr double kKmPerRadian = 0.23873;
// Range bins of stepped-range soundings are twice as long.
inline constexpr double kSteppedKmPerBin = 2 * snd::kKmPerBin;

// What the plot routines know of a sounding's echoes: its site's phase codes, the record
// stride in words and the most echoes plotted per pulse set.
struct EchoContext {
  snd::PhaseCodes codes{};
  int16_t words_per_echo = 0;
  int16_t max_points = 0;
};

// The sweep state of the fixed-frequency plots, kept between pulse sets of one drawing and
// between drawings: the trace buffer that erases old points and the sweep positions.
struct EchoPlotState {
  std::vector<TracePoint> trace_buf;
  int16_t pset_pos = 0;
  int16_t amp_pos[10] = {};
  int16_t k_pos = 0;
};

// The echoes of one pulse set are `echoes`: count records of words_per_echo words each, back to
// back. A record shorter than a routine needs reads its missing samples as 0, and no routine
// reads past the span.

// The legend row of the fixed-frequency plots from a TEXTMODE value (its first number + 1;
// row 2 without one).
int16_t legend_row(const char* textmode);
// Prints the frequency table in its colours on text row `row` and allocates a cleared trace
// buffer for the frequencies printed; false when the buffer cannot be had.
bool plot_legend(EchoPlotState& plots, const snd::Sct& sct, int16_t row);
// Modes I and B: one dot per echo at (freq in MHz, range), coloured by its colour phase.
void plot_echo_dots(const EchoContext& ec, int32_t freq, std::span<const int16_t> echoes,
                    uint16_t count, const graphdesc* g);
// Stepped range: the range shifted by (3000000 / cram_rate) x tik, coloured by the receiver
// 1 - receiver 0 phase. A cram_rate of 0 gives no shift.
void plot_echo_dots_stepped(const EchoContext& ec, int32_t freq, std::span<const int16_t> echoes,
                            uint16_t cram_rate, int16_t tik, uint16_t count, const graphdesc* g);
// Mode P: range moved by the phase of sample 0 along the pulse-set sweep, with an erase bar 30
// positions ahead. first restarts the sweep.
void plot_pset_range_phase(const EchoContext& ec, EchoPlotState& plots, int k, const graphdesc* g,
                           std::span<const int16_t> echoes, int first, uint16_t count);
// Mode P: amplitude (max + min / 2 of sample 0) against range, erasing the frequency's points
// of an earlier pulse set as new ones come.
void plot_pset_amplitude(const EchoContext& ec, EchoPlotState& plots, int k, const graphdesc* g,
                         std::span<const int16_t> echoes, uint16_t count);
// Mode K: the K phase of the first echo along the sweep; an empty span with count 0 only
// advances (a missing pulse set).
void plot_kphase(const EchoContext& ec, EchoPlotState& plots, int k, const graphdesc* g,
                 std::span<const int16_t> echoes, uint16_t count);

}  // namespace nr
