// Tests of the echo phase formulas, the per-sounding codes, arrival positions and Doppler.
#include "echo_physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// An echo record of 17 words whose sample j has phase p[j] (amplitude 30000).
std::vector<int16_t> echo_with(uint16_t bin, const std::array<double, 8>& p) {
  std::vector<int16_t> e(17, 0);
  e[0] = static_cast<int16_t>(bin);
  for (size_t j = 0; j < 8; ++j) {
    e[2 * j + 1] = static_cast<int16_t>(std::lround(30000.0 * std::cos(p[j])));
    e[2 * j + 2] = static_cast<int16_t>(std::lround(30000.0 * std::sin(p[j])));
  }
  return e;
}

snd::Sct sct_for(const char* site, uint32_t mux) {
  snd::Sct sct;
  sct.site_code = site;
  for (int k = 7; k >= 0; --k) {
    const int16_t v = static_cast<int16_t>(mux & 0xF);
    sct.multiplexing[k / 2][k % 2] = v;
    mux >>= 4;
  }
  return sct;
}

TEST(PhaseHelpers, WrapAndIqPhase) {
  struct {
    double x, want;
  } wraps[] = {{kPi, -kPi},      {3 * kPi, -kPi},      {-kPi, -kPi}, {0.0, 0.0},
               {-3 * kPi, -kPi}, {7.0, 7.0 - 2 * kPi}, {-0.5, -0.5}};
  for (auto c : wraps) EXPECT_DOUBLE_EQ(snd::wrap_phase(c.x), c.want) << c.x;
  // Huge values end at once inside the range; non-finite ones give NaN instead of looping.
  const double big = snd::wrap_phase(1e300);
  EXPECT_TRUE(big >= -kPi && big < kPi);
  EXPECT_TRUE(std::isnan(snd::wrap_phase(std::numeric_limits<double>::infinity())));

  struct {
    double q, i, want;
  } iqs[] = {{0, 0, 0}, {5, 0, kPi / 2}, {-5, 0, -kPi / 2},      {0, -5, -kPi},
             {0, 5, 0}, {1, 1, kPi / 4}, {-1, -1, -3 * kPi / 4}, {1, -1, 3 * kPi / 4}};
  for (auto c : iqs) EXPECT_DOUBLE_EQ(snd::iq_phase(c.q, c.i), c.want) << c.q << "," << c.i;
}

TEST(PhaseCodes, SiteLettersAndMuxCode) {
  EXPECT_EQ(snd::make_site_letters("TR"), snd::kSiteTR);
  EXPECT_EQ(snd::make_site_letters("bl"), snd::kSiteBL);
  EXPECT_EQ(snd::make_site_letters("t"), 0x5400);
  EXPECT_EQ(snd::make_site_letters(""), 0);

  snd::Sct sct = sct_for("tr", snd::kMuxTR2);
  snd::PhaseCodes codes = snd::phase_codes(sct);
  EXPECT_EQ(codes.letters, snd::kSiteTR);
  EXPECT_EQ(codes.mux, snd::kMuxTR2);

  // Whole 16-bit values are OR-ed in, not their low 4 bits; pulses beyond 3 and receivers beyond 1
  // do not enter.
  std::array<std::array<int16_t, 4>, 8> m{};
  m[3][0] = 0x10;
  m[4][0] = 7;
  m[0][2] = 7;
  EXPECT_EQ(snd::make_mux_code(m), 0x100u);
  m = {};
  m[3][1] = -1;
  EXPECT_EQ(snd::make_mux_code(m), 0xFFFFu);
}

// Phases chosen per sample and the quantities the tables give for them (worked by hand).
struct FormulaCase {
  const char* site;
  uint32_t mux;
  uint16_t bin;
  std::array<double, 8> p;
  double colour, east, east_base, north, north_base, k;
};

TEST(PhaseFormulas, TableCases) {
  const FormulaCase cases[] = {
      {"DA", 0, 100, {0.1, 0.4, 0, 0, 0.9, 0.6, 0.2, -0.3}, 0.3, 0.3, -30.05, -0.5, 30.1, 1.5},
      {"DA",
       0,
       0,
       {3.0, -3.0, 0, 0, -3.0, 3.0, 2.5, -2.5},
       0.283185,
       0.283185,
       -30.05,
       1.283185,
       30.1,
       -0.216815},
      {"bl", 0, 0, {0.1, 0.4, 0, 0, 0.9, 0.6, 0.2, -0.3}, 0.3, 0.3, 30.0, -0.5, 30.0, 1.5},
      // "TR" with 0x11222211.
      {"TR",
       snd::kMuxTR1,
       0,
       {0.5, 0.2, 0.3, 0.1, 1.0, 0.4, 0.0, 0.0},
       0.9,
       0.2,
       -141.0,
       0.3,
       -141.0,
       0.2},
      {"TR",
       snd::kMuxTR1,
       1234,
       {-2.0, 1.5, 2.8, -2.9, 3.0, -2.0, 1.2, -1.7},
       -2.741593,
       -0.583185,
       -141.0,
       2.783185,
       -141.0,
       -0.35},
      // "TR" with 0x33232131: east and north halved after wrapping, baselines -47 m.
      {"TR",
       snd::kMuxTR2,
       500,
       {0.5, -0.5, 0.2, 0.7, 2.0, -2.0, -1.0, 1.0},
       -2.25,
       -1.141593,
       -47.0,
       0.5,
       -47.0,
       1.2},
      {"TR",
       snd::kMuxTR2,
       0,
       {1.0, 0.2, -2.5, 2.5, 2.0, 0.0, 0.3, -0.6},
       -1.008407,
       1.0,
       -47.0,
       0.4,
       -47.0,
       2.3},
      // "TR" with any other code: the K phase is halved after wrapping.
      {"TR",
       0x12345678,
       77,
       {0.3, -0.4, 1.0, 0.6, -0.2, 0.5, 2.0, -2.0},
       1.795796,
       0.4,
       -141.0,
       -0.7,
       -141.0,
       1.145796},
      {"TR",
       0,
       3000,
       {2.9, -2.9, -3.0, 3.0, 1.7, -1.7, 0.1, 0.2},
       -1.970796,
       0.283185,
       -141.0,
       -2.883185,
       -141.0,
       1.170796},
  };
  constexpr double tol = 2e-4;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.site) + " mux " + std::to_string(c.mux) + " bin " +
                 std::to_string(c.bin));
    snd::PhaseCodes codes = snd::phase_codes(sct_for(c.site, c.mux));
    const auto e = echo_with(c.bin, c.p);
    EXPECT_NEAR(snd::colour_phase(codes, e), c.colour, tol);
    const auto east = snd::east_phase(codes, e);
    const auto north = snd::north_phase(codes, e);
    EXPECT_NEAR(east.phase, c.east, tol);
    EXPECT_EQ(east.baseline, c.east_base);
    EXPECT_NEAR(north.phase, c.north, tol);
    EXPECT_EQ(north.baseline, c.north_base);
    EXPECT_NEAR(snd::k_phase(codes, e), c.k, tol);
    EXPECT_EQ(snd::echo_colour(codes, e), c.colour < 0 ? 10 : 12);
  }
}

TEST(PhaseFormulas, ZeroSamples) {
  std::vector<int16_t> e(17, 0);
  e[0] = 35;  // range phase r = 1.7593, so -2r wraps
  snd::PhaseCodes codes = snd::phase_codes(sct_for("DA", 0));
  EXPECT_EQ(snd::colour_phase(codes, e), 0.0);
  EXPECT_EQ(snd::k_phase(codes, e), 0.0);
  EXPECT_EQ(snd::echo_colour(codes, e), 14);
  const auto pos = snd::echo_position(codes, 300.0, 5e6, e);
  EXPECT_EQ(pos.east_km, 0.0);
  EXPECT_EQ(pos.north_km, 0.0);
  EXPECT_EQ(snd::echo_doppler(codes, 50, 5e6, e), 0);

  // At a "TR" site the range phase still enters: 1/2 W(-2r) + r is pi here, not 0.
  codes = snd::phase_codes(sct_for("TR", snd::kMuxTR1));
  EXPECT_NEAR(std::fabs(snd::k_phase(codes, e)), kPi, 1e-9);
  codes = snd::phase_codes(sct_for("TR", 0));
  EXPECT_NEAR(std::fabs(snd::k_phase(codes, e)), kPi / 2, 1e-9);
  e[0] = 30;  // -2r does not wrap: the range phase cancels
  EXPECT_NEAR(snd::k_phase(codes, e), 0.0, 1e-12);
}

TEST(PhaseFormulas, ShortRecordReadsMissingSamplesAsZero) {
  snd::PhaseCodes codes = snd::phase_codes(sct_for("DA", 0));
  // A 9-word record (one pulse of four receivers) followed in memory by other words.
  auto block = echo_with(200, {0.2, 0.5, 1.0, -1.0, 0.7, 0.1, 0.4, 0.9});
  const std::span<const int16_t> rec(block.data(), 9);
  std::vector<int16_t> padded(block.begin(), block.begin() + 9);
  padded.resize(17, 0);
  EXPECT_EQ(snd::colour_phase(codes, rec), snd::colour_phase(codes, padded));
  EXPECT_NEAR(snd::colour_phase(codes, rec), 0.3, 2e-4);
  EXPECT_EQ(snd::east_phase(codes, rec).phase, 0.0);  // samples 4 and 5 are absent
  EXPECT_EQ(snd::k_phase(codes, rec), snd::k_phase(codes, padded));
  EXPECT_EQ(snd::colour_phase(codes, std::span<const int16_t>()), 0.0);
}

TEST(EchoPosition, WorkedExampleAndGuards) {
  snd::PhaseCodes codes = snd::phase_codes(sct_for("DA", 0));
  // East phase 0.1 rad at 10 MHz and 300 km with the -30.05 m baseline.
  const auto e = echo_with(2000, {0, 0, 0, 0, 0.1, 0.0, 0, 0});
  const double phi = snd::east_phase(codes, e).phase;
  const auto pos = snd::echo_position(codes, 300.0, 10e6, e);
  EXPECT_NEAR(pos.east_km, -4.763, 0.002);
  EXPECT_DOUBLE_EQ(pos.east_km, 47713451.59 / (10e6 * -30.05) * 300.0 * phi);
  EXPECT_EQ(pos.north_km, 0.0);

  // A pulse set of frequency 0 puts its echoes at the site instead of at infinity.
  const auto zero = snd::echo_position(codes, 300.0, 0.0, e);
  EXPECT_EQ(zero.east_km, 0.0);
  EXPECT_EQ(zero.north_km, 0.0);
}

TEST(EchoDoppler, RealQuotientAndLimits) {
  snd::PhaseCodes codes = snd::phase_codes(sct_for("DA", 0));
  // K phase 0.5 rad: P4 - P0 - P7 + P1.
  const auto e = echo_with(2000, {0, 0, 0, 0, 0.5, 0, 0, 0});
  ASSERT_NEAR(snd::k_phase(codes, e), 0.5, 2e-4);
  // -0.5 x (50 / 1e7) x c' = -119.28: an integer quotient would give 0.
  EXPECT_EQ(snd::echo_doppler(codes, 50, 5e6, e), -119);
  EXPECT_EQ(snd::echo_doppler(codes, 50, -5e6, e), 119);
  EXPECT_EQ(snd::echo_doppler(codes, 50, 0.0, e), 0);
  EXPECT_EQ(snd::echo_doppler(codes, 65535, 1e-300, e), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(snd::echo_doppler(codes, 65535, -1e-300, e), std::numeric_limits<int32_t>::max());
}

}  // namespace
