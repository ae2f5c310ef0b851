// The sounding loader (to be written).
#include "loader.h"

namespace nr {

const snd::Sct* open_sounding() {
  return nullptr;
}
const snd::Pct* read_pulse_set() {
  return nullptr;
}
bool has_echo_block() {
  return false;
}
std::span<const int16_t> echo_record(uint16_t) {
  return {};
}
uint16_t words_per_echo() {
  return 0;
}
uint16_t pulse_set_count() {
  return 0;
}
const char* info_line() {
  return "";
}

}  // namespace nr
