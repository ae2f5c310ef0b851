// Tests of the viewer's echo physics wrapper: the codes phase_setup takes stay in force for every
// echo until the next call, and each call gives what the sounding library gives for them.
#include "phase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

snd::Sct sct_for(const char* site, uint32_t mux) {
  snd::Sct s;
  s.site_code = site;
  for (size_t p = 0; p < 4; ++p) {
    s.multiplexing[p][0] = static_cast<int16_t>((mux >> (28 - 8 * p)) & 0xF);
    s.multiplexing[p][1] = static_cast<int16_t>((mux >> (24 - 8 * p)) & 0xF);
  }
  return s;
}

TEST(ViewerPhase, SetupHoldsTheSoundingsCodesForEveryEcho) {
  const std::vector<int16_t> echo = {120,   9000, 3000,  -2000, 8000, 7000,  -6000, 100, 9000,
                                     -8000, 4000, -3000, -9000, 500,  -7000, 6000,  2500};
  const struct {
    const char* site;
    uint32_t mux;
  } soundings[] = {{"TR", nr::kMuxTR1}, {"TR", nr::kMuxTR2}, {"TR", 0}, {"BL", 0}, {"DA", 0}};
  for (const auto& c : soundings) {
    const snd::Sct sct = sct_for(c.site, c.mux);
    const snd::PhaseCodes codes = snd::phase_codes(sct);
    nr::phase_setup(sct);
    EXPECT_EQ(nr::site_letters(), codes.letters) << c.site;
    EXPECT_EQ(nr::mux_code(), c.mux) << c.site;
    for (int repeat = 0; repeat < 2; ++repeat) {
      EXPECT_EQ(nr::colour_phase(echo), snd::colour_phase(codes, echo)) << c.site;
      EXPECT_EQ(nr::east_phase(echo).baseline, snd::east_phase(codes, echo).baseline) << c.site;
      EXPECT_EQ(nr::north_phase(echo).phase, snd::north_phase(codes, echo).phase) << c.site;
      EXPECT_EQ(nr::k_phase(echo), snd::k_phase(codes, echo)) << c.site;
      EXPECT_EQ(nr::echo_colour(echo), snd::echo_colour(codes, echo)) << c.site;
      EXPECT_EQ(nr::echo_position(300, 5e6, echo).east_km,
                snd::echo_position(codes, 300, 5e6, echo).east_km)
          << c.site;
      EXPECT_EQ(nr::echo_doppler(50, 5e6, echo), snd::echo_doppler(codes, 50, 5e6, echo)) << c.site;
    }
  }
  nr::set_phase_codes(nr::kSiteTR, nr::kMuxTR2);
  EXPECT_EQ(nr::k_phase(echo), snd::k_phase({nr::kSiteTR, nr::kMuxTR2}, echo));
  EXPECT_NE(nr::k_phase(echo), snd::k_phase({0x4441, 0}, echo));
}

}  // namespace
