// Echo phases and arrival angles of the sounder's receiver array (see phase.h).
#include "phase.h"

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

// The eight sample phases P0..P7 and the range phase of one echo record.
struct Phases {
  std::array<double, 8> p{};
  double r = 0.0;
};

int16_t word(std::span<const int16_t> echo, size_t k) {
  return k < echo.size() ? echo[k] : 0;
}

bool at_tr() {
  return codes.letters == kSiteTR;
}

// The general site's formulas use neither P2 and P3 nor the range phase (whose wrap takes a
// step per turn), so they are left at 0 there.
Phases phases_of(std::span<const int16_t> echo) {
  Phases ph;
  const bool tr = at_tr();
  for (size_t j = 0; j < 8; ++j) {
    if (!tr && (j == 2 || j == 3)) continue;
    ph.p[j] = iq_phase(word(echo, 2 * j + 2), word(echo, 2 * j + 1));
  }
  if (tr) {
    // The range bin is an unsigned word.
    const auto bin = static_cast<uint16_t>(word(echo, 0));
    ph.r = wrap_phase(bin * kRangePhase);
  }
  return ph;
}

double W(double x) {
  return wrap_phase(x);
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

double k_of(const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr()) return W(P[4] - P[0] - P[7] + P[1]);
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

double colour_of(const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr()) return W(P[1] - P[0]);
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

PhaseBaseline east_of(const Phases& ph) {
  const auto& P = ph.p;
  if (!at_tr()) return {W(P[4] - P[5]), codes.letters == kSiteBL ? 30.0 : -30.05};
  if (codes.mux == kMuxTR2) return {W(0.5 * W(P[4] - P[5])), -47.0};
  return {W(P[2] - P[3]), -141.0};
}

PhaseBaseline north_of(const Phases& ph) {
  const auto& P = ph.p;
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
  return colour_class(colour_phase(echo));
}

Position echo_position(double range_km, double freq_hz, std::span<const int16_t> echo) {
  const Phases ph = phases_of(echo);
  return {position_km(range_km, freq_hz, east_of(ph)),
          position_km(range_km, freq_hz, north_of(ph))};
}

int32_t echo_doppler(uint16_t tx_rate, double freq_hz, std::span<const int16_t> echo) {
  // The phases are only worth finding when there is a frequency to scale them by.
  if (freq_hz == 0.0 || !std::isfinite(freq_hz)) return 0;
  return doppler_of(tx_rate, freq_hz, k_phase(echo));
}

EchoPhysics echo_physics(uint16_t tx_rate, double range_km, double freq_hz,
                         std::span<const int16_t> echo) {
  const Phases ph = phases_of(echo);
  EchoPhysics e;
  e.colour_phase = colour_of(ph);
  e.colour = colour_class(e.colour_phase);
  e.east = east_of(ph);
  e.north = north_of(ph);
  e.k_phase = k_of(ph);
  e.position = {position_km(range_km, freq_hz, e.east), position_km(range_km, freq_hz, e.north)};
  e.doppler = doppler_of(tx_rate, freq_hz, e.k_phase);
  return e;
}

}  // namespace nr
