// The viewer's echo physics on the codes of the sounding being shown.
#include "phase.h"

namespace nr {
namespace {

// The codes of the sounding being shown: the process-wide record set by phase_setup.
snd::PhaseCodes codes;

}  // namespace

void phase_setup(const snd::Sct& sct) {
  codes = snd::phase_codes(sct);
}
uint16_t site_letters() {
  return codes.letters;
}
uint32_t mux_code() {
  return codes.mux;
}
void set_phase_codes(uint16_t letters, uint32_t mux) {
  codes = {letters, mux};
}

double colour_phase(std::span<const int16_t> echo) {
  return snd::colour_phase(codes, echo);
}
PhaseBaseline east_phase(std::span<const int16_t> echo) {
  return snd::east_phase(codes, echo);
}
PhaseBaseline north_phase(std::span<const int16_t> echo) {
  return snd::north_phase(codes, echo);
}
double k_phase(std::span<const int16_t> echo) {
  return snd::k_phase(codes, echo);
}
int echo_colour(std::span<const int16_t> echo) {
  return snd::echo_colour(codes, echo);
}
Position echo_position(double range_km, double freq_hz, std::span<const int16_t> echo) {
  return snd::echo_position(codes, range_km, freq_hz, echo);
}
int32_t echo_doppler(uint16_t tx_rate, double freq_hz, std::span<const int16_t> echo) {
  return snd::echo_doppler(codes, tx_rate, freq_hz, echo);
}

EchoPhysics echo_physics(uint16_t tx_rate, double range_km, double freq_hz,
                         std::span<const int16_t> echo) {
  return snd::echo_quantities(codes, tx_rate, range_km, freq_hz, echo);
}

}  // namespace nr
