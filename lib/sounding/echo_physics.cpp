// Echo phases and arrival angles of the sounder's receiver array (see echo_physics.h).
#include "echo_physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "sample_atan2.h"

namespace snd {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Beyond this many turns the whole turns are removed in one step (exactly) before the
// turn-by-turn wrap; ordinary phases never come near it.
constexpr double kWrapLimit = 1024.0 * kTwoPi;

// The words the formulas read: the range bin and the I/Q pairs of samples 0 to 7.
constexpr size_t kFormulaWords = 17;

// Which sample phases (bit j for Pj) and whether the range phase a set of formulas reads.
struct Needs {
  unsigned samples = 0;
  bool range = false;
};
constexpr Needs operator|(Needs a, Needs b) {
  return {a.samples | b.samples, a.range || b.range};
}

constexpr unsigned bits(std::initializer_list<int> js) {
  unsigned m = 0;
  for (int j : js) m |= 1u << j;
  return m;
}

// The inputs of each quantity's formula at each site and multiplexing code.
struct QuantityNeeds {
  Needs colour, east, north, k;
};
constexpr QuantityNeeds kGeneralNeeds{
    {bits({0, 1})}, {bits({4, 5})}, {bits({6, 7})}, {bits({0, 1, 4, 7})}};
constexpr QuantityNeeds kTR1Needs{
    {bits({2, 3, 4, 5, 6, 7}), true}, {bits({2, 3})}, {bits({0, 1})}, {bits({2, 3, 4, 5}), true}};
constexpr QuantityNeeds kTR2Needs{
    {bits({0, 1, 2, 3, 4, 5, 6, 7})}, {bits({4, 5})}, {bits({0, 1})}, {bits({1, 3})}};
constexpr QuantityNeeds kTROtherNeeds{
    {bits({1, 2, 3, 4, 5, 7}), true}, {bits({2, 3})}, {bits({4, 5})}, {bits({1, 3, 5, 7}), true}};

bool at_tr(PhaseCodes codes) {
  return codes.letters == kSiteTR;
}

const QuantityNeeds& needs_at(PhaseCodes codes) {
  if (!at_tr(codes)) return kGeneralNeeds;
  switch (codes.mux) {
    case kMuxTR1:
      return kTR1Needs;
    case kMuxTR2:
      return kTR2Needs;
    default:
      return kTROtherNeeds;
  }
}

// The range phase of every range bin (an unsigned word), W(bin x kRangePhasePerBin): a far bin
// lies hundreds of turns out and the turn-by-turn wrap is too slow to run per echo. Filled once,
// eight bins side by side, by the very steps the wrap takes, so every entry is its result.
class RangePhaseTable {
 public:
  RangePhaseTable() {
    constexpr size_t kLanes = 8;
    for (size_t b0 = 0; b0 < phase_.size(); b0 += kLanes) {
      double x[kLanes];
      for (size_t l = 0; l < kLanes; ++l) x[l] = static_cast<double>(b0 + l) * kRangePhasePerBin;
      // Every x is finite, non-negative and well within kWrapLimit: whole turns come off one at
      // a time while x >= pi, as in wrap_phase.
      for (bool more = true; more;) {
        more = false;
        for (size_t l = 0; l < kLanes; ++l) {
          const bool step = x[l] >= kPi;
          x[l] = step ? x[l] - kTwoPi : x[l];
          more = more || step;
        }
      }
      std::copy_n(x, kLanes, phase_.begin() + static_cast<std::ptrdiff_t>(b0));
    }
  }
  double operator[](uint16_t bin) const { return phase_[bin]; }

 private:
  std::array<double, 65536> phase_;
};

double range_phase(uint16_t bin) {
  static const RangePhaseTable table;
  return table[bin];
}

// The sample phases P0..P7 and the range phase of one echo record; the ones not asked for stay
// 0 and are read by no formula.
struct Phases {
  double p[8] = {};
  double r = 0.0;
};

Phases phases_of(std::span<const int16_t> echo, Needs needs) {
  Phases ph;
  unsigned negative_axis;
  if (echo.size() >= kFormulaWords) {
    negative_axis = sample_atan2s(echo.subspan<1, 16>(), needs.samples, ph.p);
  } else {
    // Samples the record does not hold read as 0.
    int16_t iq[16] = {};
    if (echo.size() > 1) std::copy(echo.begin() + 1, echo.end(), iq);
    negative_axis = sample_atan2s(iq, needs.samples, ph.p);
  }
  // iq_phase's one difference from atan2: -pi, not pi, on the negative I axis.
  for (; negative_axis != 0; negative_axis &= negative_axis - 1)
    ph.p[std::countr_zero(negative_axis)] = -kPi;
  // The range bin is an unsigned word.
  if (needs.range && !echo.empty()) ph.r = range_phase(static_cast<uint16_t>(echo[0]));
  return ph;
}

// wrap_phase beyond three half turns of 0: whole turns off one by one, as the sounder software
// did, after removing them in one step when there are very many.
double wrap_far(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) > kWrapLimit) x = std::fmod(x, kTwoPi);
  if (x >= 0.0) {
    while (x >= kPi) x -= kTwoPi;
  } else {
    while (x < -kPi) x += kTwoPi;
  }
  return x;
}

// wrap_phase, inline for the formulas. Within three half turns of 0 (every sum of two sample
// phases) at most one turn comes off; the selects do exactly what the loops would.
inline double W(double x) {
  if (std::fabs(x) < 3.0 * kPi) {
    const double down = x - kTwoPi, up = x + kTwoPi;
    return x >= kPi ? down : (x < -kPi ? up : x);
  }
  return wrap_far(x);
}

// s1 and s2 of the "TR" K phases.
double tr_s1(const Phases& ph) {
  const auto& P = ph.p;
  return W(-2.0 * ph.r - P[3] - P[2] + P[5] + P[4]);
}
double tr_s2(const Phases& ph) {
  const auto& P = ph.p;
  return W(-2.0 * ph.r - P[7] - P[1] + P[5] + P[3]);
}

double k_of(PhaseCodes codes, const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr(codes)) return W(P[4] - P[0] - P[7] + P[1]);
  switch (codes.mux) {
    case kMuxTR1:
      return W(P[4] - (0.5 * tr_s1(ph) + ph.r) - P[2]);
    case kMuxTR2:
      return W(P[3] - P[1]);
    default:
      // Halved after wrapping and not wrapped again.
      return 0.5 * W(P[5] - (0.5 * tr_s2(ph) + ph.r) - P[1]);
  }
}

double colour_of(PhaseCodes codes, const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr(codes)) return W(P[1] - P[0]);
  switch (codes.mux) {
    case kMuxTR1:
      return W(P[5] - P[6] + W(P[4] - (0.5 * tr_s1(ph) + ph.r) - P[2]) +
               0.5 * W(W(P[4] - P[5]) + W(P[6] - P[7])));
    case kMuxTR2:
      return W(0.5 * W(P[7] - P[6] - P[3] + P[2]) - (P[4] - P[5] - P[0] + P[1]));
    default:
      return W(0.5 * W(P[5] - (0.5 * tr_s2(ph) + ph.r) - P[1]) - P[5] + P[3] +
               0.5 * W(W(P[2] - P[3]) - W(P[4] - P[5])));
  }
}

PhaseBaseline east_of(PhaseCodes codes, const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr(codes)) return {W(P[4] - P[5]), codes.letters == kSiteBL ? 30.0 : -30.05};
  if (codes.mux == kMuxTR2) return {W(0.5 * W(P[4] - P[5])), -47.0};
  return {W(P[2] - P[3]), -141.0};
}

PhaseBaseline north_of(PhaseCodes codes, const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr(codes)) return {W(P[7] - P[6]), codes.letters == kSiteBL ? 30.0 : 30.1};
  switch (codes.mux) {
    case kMuxTR1:
      return {W(P[0] - P[1]), -141.0};
    case kMuxTR2:
      return {W(0.5 * W(P[0] - P[1])), -47.0};
    default:
      return {W(P[4] - P[5]), -141.0};
  }
}

// One coordinate of the arrival position: c' / (f b) * R * phi, left to right.
double position_km(double range_km, double freq_hz, PhaseBaseline pb) {
  const double fb = freq_hz * pb.baseline;
  if (fb == 0.0 || !std::isfinite(fb)) return 0.0;
  return kCPrime / fb * range_km * pb.phase;
}

int colour_class(double colour_phase) {
  if (colour_phase < 0.0) return 10;
  if (colour_phase > 0.0) return 12;
  return 14;
}

int32_t doppler_of(uint16_t tx_rate, double freq_hz, double k) {
  if (freq_hz == 0.0 || !std::isfinite(freq_hz)) return 0;
  const double v = -k * (tx_rate / (2.0 * freq_hz)) * kCPrime;
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace

uint16_t make_site_letters(std::string_view site_code) {
  auto upper = [](char c) -> uint16_t {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? u - ('a' - 'A') : u;
  };
  const uint16_t first = site_code.size() > 0 ? upper(site_code[0]) : 0;
  const uint16_t second = site_code.size() > 1 ? upper(site_code[1]) : 0;
  return static_cast<uint16_t>(first << 8 | second);
}

uint32_t make_mux_code(const std::array<std::array<int16_t, 4>, 8>& multiplexing) {
  uint32_t code = 0;
  for (size_t p = 0; p < 4; ++p) {
    code = (code << 4) | static_cast<uint16_t>(multiplexing[p][0]);
    code = (code << 4) | static_cast<uint16_t>(multiplexing[p][1]);
  }
  return code;
}

PhaseCodes phase_codes(const Sct& sct) {
  return {make_site_letters(sct.site_code), make_mux_code(sct.multiplexing)};
}

double iq_phase(double q, double i) {
  if (i == 0.0) {
    if (q > 0.0) return kPi / 2.0;
    if (q < 0.0) return -kPi / 2.0;
    return 0.0;
  }
  if (q == 0.0 && i < 0.0) return -kPi;
  return std::atan2(q, i);
}

double wrap_phase(double x) {
  return W(x);
}

double colour_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return colour_of(codes, phases_of(echo, needs_at(codes).colour));
}
PhaseBaseline east_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return east_of(codes, phases_of(echo, needs_at(codes).east));
}
PhaseBaseline north_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return north_of(codes, phases_of(echo, needs_at(codes).north));
}
double k_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return k_of(codes, phases_of(echo, needs_at(codes).k));
}

int echo_colour(PhaseCodes codes, std::span<const int16_t> echo) {
  // At the general site the colour is the sign of W(P1 - P0), which is the sign of the cross
  // product of samples 0 and 1 wherever that is not 0: two sample vectors of 16-bit words that
  // are not parallel are at least 4.6e-10 radians from parallel, far beyond the rounding of the
  // phases, so the computed difference cannot reach 0 or +-pi. Parallel, opposite and zero
  // samples take the formula.
  if (!at_tr(codes) && echo.size() >= 5) {
    const int64_t i0 = echo[1], q0 = echo[2], i1 = echo[3], q1 = echo[4];
    const int64_t cross = q1 * i0 - i1 * q0;
    if (cross != 0) return cross > 0 ? 12 : 10;
  }
  return colour_class(colour_phase(codes, echo));
}

Position echo_position(PhaseCodes codes, double range_km, double freq_hz,
                       std::span<const int16_t> echo) {
  const QuantityNeeds& needs = needs_at(codes);
  const Phases ph = phases_of(echo, needs.east | needs.north);
  return {position_km(range_km, freq_hz, east_of(codes, ph)),
          position_km(range_km, freq_hz, north_of(codes, ph))};
}

int32_t echo_doppler(PhaseCodes codes, uint16_t tx_rate, double freq_hz,
                     std::span<const int16_t> echo) {
  // Without a frequency to scale it by the K phase is not worth finding.
  if (freq_hz == 0.0 || !std::isfinite(freq_hz)) return 0;
  return doppler_of(tx_rate, freq_hz, k_phase(codes, echo));
}

EchoQuantities echo_quantities(PhaseCodes codes, uint16_t tx_rate, double range_km, double freq_hz,
                               std::span<const int16_t> echo) {
  const QuantityNeeds& needs = needs_at(codes);
  const Phases ph = phases_of(echo, needs.colour | needs.east | needs.north | needs.k);
  EchoQuantities q;
  q.colour_phase = colour_of(codes, ph);
  q.colour = colour_class(q.colour_phase);
  q.east = east_of(codes, ph);
  q.north = north_of(codes, ph);
  q.k_phase = k_of(codes, ph);
  q.position = {position_km(range_km, freq_hz, q.east), position_km(range_km, freq_hz, q.north)};
  q.doppler = doppler_of(tx_rate, freq_hz, q.k_phase);
  return q;
}

}  // namespace snd
