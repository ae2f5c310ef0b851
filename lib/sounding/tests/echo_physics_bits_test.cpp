// The echo physics against a frozen copy of the plain formulas it was first written as (every
// sample phase from atan2, the turn-by-turn wrap): every quantity must be equal to the last bit
// over millions of random records at every site and multiplexing code, and over edge values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "echo_physics.h"

namespace {

// The frozen formulas: the same terms in the same order, in double precision.
namespace frozen {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kWrapLimit = 1024.0 * kTwoPi;

double iq_phase(double q, double i) {
  if (i == 0.0) {
    if (q > 0.0) return kPi / 2.0;
    if (q < 0.0) return -kPi / 2.0;
    return 0.0;
  }
  if (q == 0.0 && i < 0.0) return -kPi;
  return std::atan2(q, i);
}

double W(double x) {
  if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(x) > kWrapLimit) x = std::fmod(x, kTwoPi);
  if (x >= 0.0) {
    while (x >= kPi) x -= kTwoPi;
  } else {
    while (x < -kPi) x += kTwoPi;
  }
  return x;
}

struct Phases {
  std::array<double, 8> P{};
  double r = 0.0;
};

Phases phases_of(std::span<const int16_t> echo) {
  auto word = [&](size_t k) -> int16_t { return k < echo.size() ? echo[k] : 0; };
  Phases ph;
  for (size_t j = 0; j < 8; ++j) ph.P[j] = iq_phase(word(2 * j + 2), word(2 * j + 1));
  ph.r = W(static_cast<uint16_t>(word(0)) * 0.0502654825);
  return ph;
}

struct Result {
  double colour_phase;
  int colour;
  double east, east_base, north, north_base, k;
  double east_km, north_km;
  int32_t doppler;
};

double position_km(double range_km, double freq_hz, double phase, double baseline) {
  const double fb = freq_hz * baseline;
  if (fb == 0.0 || !std::isfinite(fb)) return 0.0;
  return 47713451.59 / fb * range_km * phase;
}

Result physics(uint16_t letters, uint32_t mux, uint16_t tx_rate, double range_km, double freq_hz,
               std::span<const int16_t> echo) {
  const Phases ph = phases_of(echo);
  const auto& P = ph.P;
  const double r = ph.r;
  Result out{};
  if (letters != 0x5452) {
    out.colour_phase = W(P[1] - P[0]);
    out.east = W(P[4] - P[5]);
    out.east_base = letters == 0x424C ? 30.0 : -30.05;
    out.north = W(P[7] - P[6]);
    out.north_base = letters == 0x424C ? 30.0 : 30.1;
    out.k = W(P[4] - P[0] - P[7] + P[1]);
  } else if (mux == 0x11222211) {
    const double s1 = W(-2.0 * r - P[3] - P[2] + P[5] + P[4]);
    out.colour_phase =
        W(P[5] - P[6] + W(P[4] - (0.5 * s1 + r) - P[2]) + 0.5 * W(W(P[4] - P[5]) + W(P[6] - P[7])));
    out.east = W(P[2] - P[3]);
    out.east_base = -141.0;
    out.north = W(P[0] - P[1]);
    out.north_base = -141.0;
    out.k = W(P[4] - (0.5 * s1 + r) - P[2]);
  } else if (mux == 0x33232131) {
    out.colour_phase = W(0.5 * W(P[7] - P[6] - P[3] + P[2]) - (P[4] - P[5] - P[0] + P[1]));
    out.east = W(0.5 * W(P[4] - P[5]));
    out.east_base = -47.0;
    out.north = W(0.5 * W(P[0] - P[1]));
    out.north_base = -47.0;
    out.k = W(P[3] - P[1]);
  } else {
    const double s2 = W(-2.0 * r - P[7] - P[1] + P[5] + P[3]);
    out.colour_phase = W(0.5 * W(P[5] - (0.5 * s2 + r) - P[1]) - P[5] + P[3] +
                         0.5 * W(W(P[2] - P[3]) - W(P[4] - P[5])));
    out.east = W(P[2] - P[3]);
    out.east_base = -141.0;
    out.north = W(P[4] - P[5]);
    out.north_base = -141.0;
    out.k = 0.5 * W(P[5] - (0.5 * s2 + r) - P[1]);
  }
  out.colour = out.colour_phase < 0.0 ? 10 : out.colour_phase > 0.0 ? 12 : 14;
  out.east_km = position_km(range_km, freq_hz, out.east, out.east_base);
  out.north_km = position_km(range_km, freq_hz, out.north, out.north_base);
  if (freq_hz != 0.0 && std::isfinite(freq_hz)) {
    const double v = -out.k * (tx_rate / (2.0 * freq_hz)) * 47713451.59;
    if (std::isnan(v)) {
      out.doppler = 0;
    } else if (v <= std::numeric_limits<int32_t>::min()) {
      out.doppler = std::numeric_limits<int32_t>::min();
    } else if (v >= std::numeric_limits<int32_t>::max()) {
      out.doppler = std::numeric_limits<int32_t>::max();
    } else {
      out.doppler = static_cast<int32_t>(v);
    }
  }
  return out;
}

}  // namespace frozen

uint64_t bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

// Every site and multiplexing code with formulas of its own, and neighbours of them.
constexpr snd::PhaseCodes kCodes[] = {
    {0x4745, 0},                   // "GE": the general site
    {0x4745, snd::kMuxTR1},        // a "TR" code elsewhere changes nothing
    {snd::kSiteBL, 0},             // "BL" baselines
    {snd::kSiteTR, snd::kMuxTR1},  //
    {snd::kSiteTR, snd::kMuxTR2},  //
    {snd::kSiteTR, 0},             // the other "TR" codes
    {snd::kSiteTR, 0x11222212},    //
    {snd::kSiteTR, 0x33232130},    //
    {0x5453, snd::kMuxTR2},        // "TS": general
};

// Compares every public function and echo_quantities with the frozen formulas for one record.
void expect_same(snd::PhaseCodes c, uint16_t tx_rate, double range_km, double freq_hz,
                 std::span<const int16_t> echo) {
  const frozen::Result want = frozen::physics(c.letters, c.mux, tx_rate, range_km, freq_hz, echo);
  const snd::EchoQuantities q = snd::echo_quantities(c, tx_rate, range_km, freq_hz, echo);
  const snd::PhaseBaseline east = snd::east_phase(c, echo);
  const snd::PhaseBaseline north = snd::north_phase(c, echo);
  const snd::Position pos = snd::echo_position(c, range_km, freq_hz, echo);
  const struct {
    const char* what;
    double got, want;
  } reals[] = {
      {"colour phase", q.colour_phase, want.colour_phase},
      {"colour_phase()", snd::colour_phase(c, echo), want.colour_phase},
      {"east phase", q.east.phase, want.east},
      {"east_phase()", east.phase, want.east},
      {"east baseline", q.east.baseline, want.east_base},
      {"east_phase() baseline", east.baseline, want.east_base},
      {"north phase", q.north.phase, want.north},
      {"north_phase()", north.phase, want.north},
      {"north baseline", q.north.baseline, want.north_base},
      {"north_phase() baseline", north.baseline, want.north_base},
      {"K phase", q.k_phase, want.k},
      {"k_phase()", snd::k_phase(c, echo), want.k},
      {"east km", q.position.east_km, want.east_km},
      {"echo_position() east", pos.east_km, want.east_km},
      {"north km", q.position.north_km, want.north_km},
      {"echo_position() north", pos.north_km, want.north_km},
  };
  for (const auto& r : reals) ASSERT_EQ(bits(r.got), bits(r.want)) << r.what;
  ASSERT_EQ(q.colour, want.colour);
  ASSERT_EQ(snd::echo_colour(c, echo), want.colour);
  ASSERT_EQ(q.doppler, want.doppler);
  ASSERT_EQ(snd::echo_doppler(c, tx_rate, freq_hz, echo), want.doppler);
}

// A sample word: mostly uniform, often one of the values where the phase has a fixed case or
// lies on an axis or a diagonal.
int16_t random_word(std::mt19937& rng) {
  static constexpr int16_t kEdges[] = {0, 1, -1, 2, -2, 32767, -32767, -32768, 16384, -16384};
  std::uniform_int_distribution<int> uniform(-32768, 32767);
  const int pick = uniform(rng);
  if ((pick & 7) == 0) return kEdges[static_cast<unsigned>(pick >> 3 & 0xFFFF) % std::size(kEdges)];
  return static_cast<int16_t>(pick);
}

TEST(EchoPhysicsBits, RandomRecordsEqualTheFrozenFormulas) {
  const double freqs[] = {5e6,
                          1.6e6,
                          3.3e7,
                          123456789.0,
                          100.0,
                          0.0,
                          -5e6,
                          1e-300,
                          4.9e-324,
                          1e300,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  const double odd_ranges[] = {0.0, -45.0, 1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
  std::mt19937 rng(20261231);
  std::uniform_int_distribution<int> any16(0, 65535);
  std::uniform_int_distribution<int> short_size(0, 16);
  std::vector<int16_t> echo;
  for (const snd::PhaseCodes c : kCodes) {
    for (int n = 0; n < 120000; ++n) {
      // Whole records mostly (some longer, as with more pulses or receivers); one in 16 short.
      const size_t size = n % 16 == 0 ? short_size(rng) : n % 16 == 1 ? 33 : 17;
      echo.resize(size);
      for (auto& v : echo) v = random_word(rng);
      // Sometimes a sample repeats another with its sign changed, so phases cancel exactly.
      if (size >= 17 && n % 5 == 0) {
        echo[2 * (n % 8) + 1] = static_cast<int16_t>(-echo[2 * ((n + 3) % 8) + 1]);
        echo[2 * (n % 8) + 2] = echo[2 * ((n + 3) % 8) + 2];
      }
      if (size > 0) echo[0] = static_cast<int16_t>(any16(rng));
      const double freq =
          n % 3 == 0 ? freqs[n / 3 % std::size(freqs)] : (16000 + n % 300000) * 100.0;
      const double range_km = n % 97 == 0
                                  ? odd_ranges[n / 97 % std::size(odd_ranges)]
                                  : static_cast<uint16_t>(size > 0 ? echo[0] : 0) * snd::kKmPerBin;
      const auto tx_rate = static_cast<uint16_t>(n % 11 == 0 ? any16(rng) : 50);
      SCOPED_TRACE(::testing::Message() << "site " << std::hex << c.letters << " mux " << c.mux
                                        << std::dec << " record " << n);
      expect_same(c, tx_rate, range_km, freq, echo);
      if (HasFatalFailure()) return;
    }
  }
}

// Samples 0 and 1 as near to parallel or opposite as 16-bit words allow (neighbouring Fibonacci
// pairs, whose cross product is +-1), exactly parallel or opposite, on the axes and zero, in
// every quadrant: where the colour's sign is decided closest.
TEST(EchoPhysicsBits, NearlyParallelSamplesGiveTheFormulasColour) {
  struct Pair {
    int i0, q0, i1, q1;
  };
  std::vector<Pair> pairs = {{10946, 17711, 17711, 28657},
                             {17711, 28657, 10946, 17711},
                             {28657, 17711, 17711, 10946},
                             {1, 2, 2, 4},
                             {3, 7, 6, 14},
                             {32767, 1, 32767, 1},
                             {1, 0, 32767, 0},
                             {0, 1, 0, 32767},
                             {0, 0, 5, 9},
                             {5, 9, 0, 0},
                             {0, 0, 0, 0},
                             {-32768, 0, 32767, 0},
                             {-32768, -32768, 32767, 32767}};
  const int signs[][4] = {{1, 1, 1, 1},   {1, 1, -1, -1}, {-1, 1, -1, 1}, {1, -1, 1, -1},
                          {-1, -1, 1, 1}, {-1, 1, 1, -1}, {1, -1, -1, 1}, {-1, -1, -1, -1}};
  std::vector<int16_t> echo(17, 0);
  for (const Pair& p : pairs) {
    for (const auto& sg : signs) {
      const auto word = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
      echo[1] = word(sg[0] * p.i0);
      echo[2] = word(sg[1] * p.q0);
      echo[3] = word(sg[2] * p.i1);
      echo[4] = word(sg[3] * p.q1);
      for (const snd::PhaseCodes c : kCodes) {
        SCOPED_TRACE(::testing::Message()
                     << "samples " << echo[1] << "," << echo[2] << " " << echo[3] << "," << echo[4]
                     << " site " << std::hex << c.letters);
        expect_same(c, 50, 300.0, 5e6, echo);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(EchoPhysicsBits, EveryRangeBinEqualsTheFrozenRangePhase) {
  // Zero samples, so the range phase alone moves the "TR" K and colour phases; one sample set
  // so that the -2r terms meet other phases.
  std::array<int16_t, 17> zero{}, set{};
  set[7] = 1200;
  set[8] = -3400;
  set[11] = -32768;
  for (uint32_t bin = 0; bin <= 0xFFFF; ++bin) {
    zero[0] = set[0] = static_cast<int16_t>(bin);
    for (const snd::PhaseCodes c : kCodes) {
      if (c.letters != snd::kSiteTR) continue;
      SCOPED_TRACE(::testing::Message() << "bin " << bin << " mux " << std::hex << c.mux);
      expect_same(c, 50, bin * snd::kKmPerBin, 5e6, zero);
      expect_same(c, 50, bin * snd::kKmPerBin, 5e6, set);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(EchoPhysicsBits, WrapEqualsTheTurnByTurnWrap) {
  // Around every boundary of the selects (pi, 3 pi and their negatives) to the last bits, and
  // far out, where the loop or fmod takes over.
  const double anchors[] = {0.0,
                            frozen::kPi,
                            -frozen::kPi,
                            3 * frozen::kPi,
                            -3 * frozen::kPi,
                            2 * frozen::kPi,
                            -2 * frozen::kPi,
                            5 * frozen::kPi,
                            frozen::kWrapLimit,
                            -frozen::kWrapLimit};
  for (double a : anchors) {
    double lo = a, hi = a;
    for (int step = 0; step < 64; ++step) {
      for (double x : {lo, hi}) ASSERT_EQ(bits(snd::wrap_phase(x)), bits(frozen::W(x))) << x;
      lo = std::nextafter(lo, -1e308);
      hi = std::nextafter(hi, 1e308);
    }
  }
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> near(-4 * frozen::kPi, 4 * frozen::kPi);
  for (int n = 0; n < 200000; ++n) {
    const double x = near(rng);
    ASSERT_EQ(bits(snd::wrap_phase(x)), bits(frozen::W(x))) << x;
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double x : {1e300, -1e300, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()})
    ASSERT_EQ(bits(snd::wrap_phase(x)), bits(frozen::W(x))) << x;
}

}  // namespace
