// echo_physics against the single functions: every field equal to the bit over many random
// records, at every site formula, with short records, zero and odd frequencies.
#include "echo_physics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

uint64_t bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

TEST(EchoPhysics, EqualsTheSingleFunctionsToTheBit) {
  const struct {
    uint16_t letters;
    uint32_t mux;
  } codes[] = {
      {0x4745, 0},  // "GE": the general site
      {snd::kSiteBL, 0},
      {snd::kSiteTR, snd::kMuxTR1},
      {snd::kSiteTR, snd::kMuxTR2},
      {snd::kSiteTR, 0x12345678},  // the other "TR" codes
  };
  const double freqs[] = {
      0.0, 1e6, 5432100.0, -3e5, 4.5e9, 1e-300, std::numeric_limits<double>::infinity()};
  std::mt19937 rng(20261231);
  std::uniform_int_distribution<int> word(-32768, 32767);
  std::uniform_int_distribution<int> size(0, 17);
  for (const auto& c : codes) {
    const snd::PhaseCodes codes{c.letters, c.mux};
    for (int n = 0; n < 20000; ++n) {
      SCOPED_TRACE(::testing::Message()
                   << "site " << c.letters << " mux " << c.mux << " record " << n);
      // Most records are whole; some are cut short, some hold zero or extreme samples.
      std::vector<int16_t> echo(n % 10 == 0 ? size(rng) : 17);
      for (auto& v : echo) {
        const int pick = word(rng);
        v = static_cast<int16_t>(pick % 97 == 0 ? 0 : pick % 89 == 0 ? -32768 : pick);
      }
      const double freq = freqs[n % std::size(freqs)];
      const double range_km = static_cast<uint16_t>(echo.empty() ? 0 : echo[0]) * 0.15;
      const auto tx_rate = static_cast<uint16_t>(word(rng));
      const snd::EchoQuantities e = snd::echo_quantities(codes, tx_rate, range_km, freq, echo);
      const snd::PhaseBaseline east = snd::east_phase(codes, echo);
      const snd::PhaseBaseline north = snd::north_phase(codes, echo);
      const snd::Position p = snd::echo_position(codes, range_km, freq, echo);
      ASSERT_EQ(bits(e.colour_phase), bits(snd::colour_phase(codes, echo)));
      ASSERT_EQ(e.colour, snd::echo_colour(codes, echo));
      ASSERT_EQ(bits(e.east.phase), bits(east.phase));
      ASSERT_EQ(bits(e.east.baseline), bits(east.baseline));
      ASSERT_EQ(bits(e.north.phase), bits(north.phase));
      ASSERT_EQ(bits(e.north.baseline), bits(north.baseline));
      ASSERT_EQ(bits(e.k_phase), bits(snd::k_phase(codes, echo)));
      ASSERT_EQ(bits(e.position.east_km), bits(p.east_km));
      ASSERT_EQ(bits(e.position.north_km), bits(p.north_km));
      ASSERT_EQ(e.doppler, snd::echo_doppler(codes, tx_rate, freq, echo));
    }
  }
}

TEST(EchoPhysics, GeneralSiteFormulasFromTheSamplePhases) {
  // The general site's quantities use P0, P1 and P4..P7 only; they are checked here against
  // the formulas written out from iq_phase and wrap_phase, whatever the range bin.
  const snd::PhaseCodes codes{0x4745, 0};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> word(-32768, 32767);
  for (int n = 0; n < 20000; ++n) {
    std::vector<int16_t> echo(17);
    for (auto& v : echo) v = static_cast<int16_t>(word(rng));
    double P[8];
    for (int j = 0; j < 8; ++j) P[j] = snd::iq_phase(echo[2 * j + 2], echo[2 * j + 1]);
    const snd::EchoQuantities e = snd::echo_quantities(codes, 50, 300.0, 5e6, echo);
    ASSERT_EQ(bits(e.colour_phase), bits(snd::wrap_phase(P[1] - P[0]))) << n;
    ASSERT_EQ(bits(e.east.phase), bits(snd::wrap_phase(P[4] - P[5]))) << n;
    ASSERT_EQ(bits(e.north.phase), bits(snd::wrap_phase(P[7] - P[6]))) << n;
    ASSERT_EQ(bits(e.k_phase), bits(snd::wrap_phase(P[4] - P[0] - P[7] + P[1]))) << n;
    ASSERT_EQ(e.east.baseline, -30.05);
    ASSERT_EQ(e.north.baseline, 30.1);
  }
}

}  // namespace
