// Inverse of the array's phase formulas for the sample data (see echoes.h). Sample j is pulse j/2,
// receiver j%2 in a 4-pulse, 2-receiver record.
#include "echoes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "echo_physics.h"

namespace sndsynth {
namespace {

constexpr double kPi = std::numbers::pi;
using snd::kCPrime;

double W(double x) {
  return snd::wrap_phase(x);
}

// The quantities the formulas give for phases p (samples of a noise-free record).
struct Measured {
  double colour, east, north, k;
};

Measured measure(snd::PhaseCodes codes, uint16_t bin, const std::array<double, 8>& p) {
  std::array<int16_t, 17> rec{};
  rec[0] = static_cast<int16_t>(bin);
  for (size_t j = 0; j < 8; ++j) {
    rec[2 * j + 1] = static_cast<int16_t>(std::lround(16000.0 * std::cos(p[j])));
    rec[2 * j + 2] = static_cast<int16_t>(std::lround(16000.0 * std::sin(p[j])));
  }
  return {snd::colour_phase(codes, rec), snd::east_phase(codes, rec).phase,
          snd::north_phase(codes, rec).phase, snd::k_phase(codes, rec)};
}

// Phase difference a baseline of b metres shows for an echo displaced d km at range R km.
double baseline_phase(double d_km, double freq_hz, double b, double range_km) {
  return d_km * freq_hz * b / (kCPrime * range_km);
}

}  // namespace

EchoBuilder::EchoBuilder(const Site& s, uint16_t tx_rate)
    : codes_{snd::make_site_letters(s.code), snd::make_mux_code(s.multiplexing)},
      tx_rate_(tx_rate) {}

std::array<double, 8> EchoBuilder::noise_phases(Rng& rng) {
  std::array<double, 8> p{};
  for (double& x : p) x = rng.uniform(-kPi, kPi);
  return p;
}

std::array<double, 8> EchoBuilder::phases(uint16_t bin, const EchoTarget& t, Rng& rng) const {
  const std::array<int16_t, 1> none{};
  const double be = snd::east_phase(codes_, none).baseline;
  const double bn = snd::north_phase(codes_, none).baseline;
  const bool halved = codes_.letters == snd::kSiteTR && codes_.mux == snd::kMuxTR2;
  // Phase the east and north formulas must return (aliased into their range), and the raw
  // receiver difference that gives it.
  const double fe = baseline_phase(t.east_km, t.freq_hz, be, t.range_km);
  const double fn = baseline_phase(t.north_km, t.freq_hz, bn, t.range_km);
  const double de = halved ? W(2.0 * fe) : W(fe);
  const double dn = halved ? W(2.0 * fn) : W(fn);
  const double want_e = halved ? W(0.5 * de) : de;
  const double want_n = halved ? W(0.5 * dn) : dn;
  // K phase of the velocity: v = -k (tx_rate / 2f) c'.
  const double kappa = W(-t.velocity * 2.0 * t.freq_hz / (tx_rate_ * kCPrime));
  const double r = W(bin * snd::kRangePhasePerBin);

  std::array<double, 8> p{};
  for (int attempt = 0; attempt < 400; ++attempt) {
    const double psi = attempt == 0 && !std::isnan(t.carrier) ? t.carrier : rng.uniform(-kPi, kPi);
    const double u = t.polarisation * rng.uniform(1.0, 2.1);  // colour phase to aim at
    if (codes_.letters != snd::kSiteTR) {
      // colour P1-P0, east P4-P5, north P7-P6, K P4-P0-P7+P1.
      const double delta = rng.uniform(-0.3, 0.3);
      p[0] = psi;
      p[1] = psi + u;
      p[2] = psi + delta;
      p[3] = p[2] + u;
      p[6] = psi + 3.0 * delta;
      p[7] = p[6] + dn;
      p[4] = kappa + p[0] + p[7] - p[1];
      p[5] = p[4] - de;
    } else if (halved) {
      // east 1/2(P4-P5), north 1/2(P0-P1), K P3-P1; the colour takes P2, P6 and P7.
      p[0] = psi;
      p[1] = psi - dn;
      p[3] = p[1] + kappa;
      p[4] = rng.uniform(-kPi, kPi);
      p[5] = p[4] - de;
      const double d76 = rng.uniform(-kPi, kPi);
      const double x = rng.uniform(-kPi, kPi);
      p[6] = rng.uniform(-kPi, kPi);
      p[7] = p[6] + d76;
      p[2] = x - d76 + p[3];
    } else {
      // east P2-P3, north P0-P1; K about (P4-P5)/2 - (P2-P3)/2 when s1 does not wrap.
      p[2] = psi;
      p[3] = psi - de;
      p[0] = rng.uniform(-kPi, kPi);
      p[1] = p[0] - dn;
      const double d45 = W(2.0 * kappa + de);
      const double sum45 = 2.0 * r + p[3] + p[2] + 2.0 * kPi * (rng.below(3) - 1);
      p[4] = 0.5 * (sum45 + d45);
      p[5] = 0.5 * (sum45 - d45);
      const double d67 = rng.uniform(-kPi, kPi);
      p[6] = p[5] + kappa + 0.5 * W(d45 + d67) - u;
      p[7] = p[6] - d67;
    }
    const Measured m = measure(codes_, bin, p);
    // Keep the colour phase clear of 0 and of +-pi, so receiver noise cannot flip its sign.
    const bool colour_ok = m.colour * t.polarisation > 0.5 && std::fabs(m.colour) < kPi - 0.5;
    const bool pos_ok =
        std::fabs(W(m.east - want_e)) < 0.01 && std::fabs(W(m.north - want_n)) < 0.01;
    const bool k_ok = std::fabs(W(m.k - kappa)) < 0.05;
    if (colour_ok && pos_ok && k_ok) return p;
    // Aliased positions near the ends of the range may not be reachable at all; settle for the
    // polarisation and position after a while.
    if (attempt > 200 && colour_ok && pos_ok) return p;
  }
  return p;
}

void EchoBuilder::write_samples(std::span<int16_t> samples, const std::array<double, 8>& p,
                                double amp, double noise, Rng& rng) {
  auto clip = [](double v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
  };
  for (size_t j = 0; j < 8 && 2 * j + 1 < samples.size(); ++j) {
    samples[2 * j] = clip(amp * std::cos(p[j]) + noise * rng.normal());
    samples[2 * j + 1] = clip(amp * std::sin(p[j]) + noise * rng.normal());
  }
}

}  // namespace sndsynth
