// Echo phases and arrival angles of the sounder's receiver array (see echo_physics.h).
#include "echo_physics.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace snd {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Beyond this many turns the whole turns are removed in one step (exactly) before the
// turn-by-turn wrap; ordinary phases never come near it.
constexpr double kWrapLimit = 1024.0 * kTwoPi;

// The eight sample phases P0..P7 and the range phase of one echo record.
struct Phases {
  std::array<double, 8> p{};
  double r = 0.0;
};

int16_t word(std::span<const int16_t> echo, size_t k) {
  return k < echo.size() ? echo[k] : 0;
}

Phases phases_of(std::span<const int16_t> echo) {
  Phases ph;
  for (size_t j = 0; j < 8; ++j) {
    ph.p[j] = iq_phase(word(echo, 2 * j + 2), word(echo, 2 * j + 1));
  }
  // The range bin is an unsigned word.
  const auto bin = static_cast<uint16_t>(word(echo, 0));
  ph.r = wrap_phase(bin * kRangePhasePerBin);
  return ph;
}

double W(double x) {
  return wrap_phase(x);
}

bool at_tr(PhaseCodes codes) {
  return codes.letters == kSiteTR;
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
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) > kWrapLimit) x = std::fmod(x, kTwoPi);
  if (x >= 0.0) {
    while (x >= kPi) x -= kTwoPi;
  } else {
    while (x < -kPi) x += kTwoPi;
  }
  return x;
}

double colour_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return colour_of(codes, phases_of(echo));
}
PhaseBaseline east_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return east_of(codes, phases_of(echo));
}
PhaseBaseline north_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return north_of(codes, phases_of(echo));
}
double k_phase(PhaseCodes codes, std::span<const int16_t> echo) {
  return k_of(codes, phases_of(echo));
}

int echo_colour(PhaseCodes codes, std::span<const int16_t> echo) {
  const double c = colour_phase(codes, echo);
  if (c < 0.0) return 10;
  if (c > 0.0) return 12;
  return 14;
}

Position echo_position(PhaseCodes codes, double range_km, double freq_hz,
                       std::span<const int16_t> echo) {
  const Phases ph = phases_of(echo);
  return {position_km(range_km, freq_hz, east_of(codes, ph)),
          position_km(range_km, freq_hz, north_of(codes, ph))};
}

int32_t echo_doppler(PhaseCodes codes, uint16_t tx_rate, double freq_hz,
                     std::span<const int16_t> echo) {
  if (freq_hz == 0.0 || !std::isfinite(freq_hz)) return 0;
  const double v = -k_phase(codes, echo) * (tx_rate / (2.0 * freq_hz)) * kCPrime;
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace snd
