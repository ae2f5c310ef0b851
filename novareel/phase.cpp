// Echo phases and arrival angles of the sounder's receiver array (see phase.h).
#include "phase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace nr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Speed of light in m/s divided by 2 pi.
constexpr double kCPrime = 47713451.59;
// Range phase per range bin.
constexpr double kRangePhase = 0.0502654825;
// Beyond this many turns the whole turns are removed in one step (exactly) before the
// turn-by-turn wrap; ordinary phases never come near it.
constexpr double kWrapLimit = 1024.0 * kTwoPi;

// The per-sounding codes: the process-wide record set by phase_setup.
struct PhaseCodes {
  uint16_t letters = 0;
  uint32_t mux = 0;
};
PhaseCodes codes;

// The words of one echo record the formulas read: the range bin and samples 0 to 7, a word the
// record does not hold as 0.
constexpr size_t kFormulaWords = 17;
using FormulaWords = std::array<int16_t, kFormulaWords>;

// The eight sample phases P0..P7 and the range phase of one echo record, each computed the first
// time a formula reads it (the same call on the same words, so the values do not depend on
// which formulas ran before).
class Phases {
 public:
  // True when the record's formula words are the ones held.
  bool holds(std::span<const int16_t> echo) const {
    if (echo.size() >= kFormulaWords) return std::equal(words_.begin(), words_.end(), echo.begin());
    return std::equal(echo.begin(), echo.end(), words_.begin()) &&
           std::all_of(words_.begin() + echo.size(), words_.end(),
                       [](int16_t w) { return w == 0; });
  }
  // Takes the words of another record; no phase of it is known yet.
  void take(std::span<const int16_t> echo) {
    words_.fill(0);
    std::copy_n(echo.begin(), std::min(echo.size(), kFormulaWords), words_.begin());
    known_ = 0;
  }
  double operator[](size_t j) const {
    if (!(known_ & (1u << j))) {
      p_[j] = iq_phase(words_[2 * j + 2], words_[2 * j + 1]);
      known_ |= 1u << j;
    }
    return p_[j];
  }
  double range_phase() const {
    if (!(known_ & kRangeKnown)) {
      // The range bin is an unsigned word.
      r_ = wrap_phase(static_cast<uint16_t>(words_[0]) * kRangePhase);
      known_ |= kRangeKnown;
    }
    return r_;
  }

 private:
  static constexpr unsigned kRangeKnown = 1u << 8;
  FormulaWords words_{};
  mutable std::array<double, 8> p_{};
  mutable double r_ = 0.0;
  mutable unsigned known_ = 0;
};

// The phases of the echo record met last: a display asks for the position and then the Doppler
// velocity of the same echo, and its phases are computed once.
Phases& phases_of(std::span<const int16_t> echo) {
  thread_local Phases last;
  if (!last.holds(echo)) last.take(echo);
  return last;
}

double W(double x) {
  return wrap_phase(x);
}

bool at_tr() {
  return codes.letters == kSiteTR;
}

// s1 and s2 of the "TR" K phases.
double tr_s1(const Phases& ph) {
  const Phases& P = ph;
  return W(-2.0 * ph.range_phase() - P[3] - P[2] + P[5] + P[4]);
}
double tr_s2(const Phases& ph) {
  const Phases& P = ph;
  return W(-2.0 * ph.range_phase() - P[7] - P[1] + P[5] + P[3]);
}

double k_of(const Phases& ph) {
  const Phases& P = ph;
  if (!at_tr()) return W(P[4] - P[0] - P[7] + P[1]);
  switch (codes.mux) {
    case kMuxTR1:
      return W(P[4] - (0.5 * tr_s1(ph) + ph.range_phase()) - P[2]);
    case kMuxTR2:
      return W(P[3] - P[1]);
    default:
      // Halved after wrapping and not wrapped again.
      return 0.5 * W(P[5] - (0.5 * tr_s2(ph) + ph.range_phase()) - P[1]);
  }
}

double colour_of(const Phases& ph) {
  const Phases& P = ph;
  if (!at_tr()) return W(P[1] - P[0]);
  switch (codes.mux) {
    case kMuxTR1:
      return W(P[5] - P[6] + W(P[4] - (0.5 * tr_s1(ph) + ph.range_phase()) - P[2]) +
               0.5 * W(W(P[4] - P[5]) + W(P[6] - P[7])));
    case kMuxTR2:
      return W(0.5 * W(P[7] - P[6] - P[3] + P[2]) - (P[4] - P[5] - P[0] + P[1]));
    default:
      return W(0.5 * W(P[5] - (0.5 * tr_s2(ph) + ph.range_phase()) - P[1]) - P[5] + P[3] +
               0.5 * W(W(P[2] - P[3]) - W(P[4] - P[5])));
  }
}

PhaseBaseline east_of(const Phases& ph) {
  const Phases& P = ph;
  if (!at_tr()) return {W(P[4] - P[5]), codes.letters == kSiteBL ? 30.0 : -30.05};
  if (codes.mux == kMuxTR2) return {W(0.5 * W(P[4] - P[5])), -47.0};
  return {W(P[2] - P[3]), -141.0};
}

PhaseBaseline north_of(const Phases& ph) {
  const Phases& P = ph;
  if (!at_tr()) return {W(P[7] - P[6]), codes.letters == kSiteBL ? 30.0 : 30.1};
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

void set_phase_codes(uint16_t letters, uint32_t mux) {
  codes = {letters, mux};
}

void phase_setup(const snd::Sct& sct) {
  set_phase_codes(make_site_letters(sct.site_code), make_mux_code(sct.multiplexing));
}

uint16_t site_letters() {
  return codes.letters;
}
uint32_t mux_code() {
  return codes.mux;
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
  // Within three half turns of 0 (every difference of two sample phases) at most one turn comes
  // off; the selects do exactly what the loops below would.
  if (std::fabs(x) < 3.0 * kPi) {
    const double down = x - kTwoPi, up = x + kTwoPi;
    return x >= kPi ? down : (x < -kPi ? up : x);
  }
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) > kWrapLimit) x = std::fmod(x, kTwoPi);
  if (x >= 0.0) {
    while (x >= kPi) x -= kTwoPi;
  } else {
    while (x < -kPi) x += kTwoPi;
  }
  return x;
}

double colour_phase(std::span<const int16_t> echo) {
  return colour_of(phases_of(echo));
}
PhaseBaseline east_phase(std::span<const int16_t> echo) {
  return east_of(phases_of(echo));
}
PhaseBaseline north_phase(std::span<const int16_t> echo) {
  return north_of(phases_of(echo));
}
double k_phase(std::span<const int16_t> echo) {
  return k_of(phases_of(echo));
}

int echo_colour(std::span<const int16_t> echo) {
  const double c = colour_phase(echo);
  if (c < 0.0) return 10;
  if (c > 0.0) return 12;
  return 14;
}

Position echo_position(double range_km, double freq_hz, std::span<const int16_t> echo) {
  const Phases& ph = phases_of(echo);
  return {position_km(range_km, freq_hz, east_of(ph)),
          position_km(range_km, freq_hz, north_of(ph))};
}

int32_t echo_doppler(uint16_t tx_rate, double freq_hz, std::span<const int16_t> echo) {
  if (freq_hz == 0.0 || !std::isfinite(freq_hz)) return 0;
  const double v = -k_phase(echo) * (tx_rate / (2.0 * freq_hz)) * kCPrime;
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace nr
