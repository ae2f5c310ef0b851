// The SCT of the reading benchmarks: an I-mode sounding at the general site of four pulses per
// set and two receivers (echo records of 17 words), transmitting at 50 pulses a second.
#pragma once

#include "sounding.h"

namespace bench {

inline snd::Sct four_pulse_sct() {
  snd::Sct s;
  s.length = snd::kSctSize;
  s.mode = "I";
  s.site_code = "GE";
  s.pulses_per_set = 4;
  for (int k = 0; k < 2; ++k) {
    s.scenarios[k].start_addr = 0x100;
    s.scenarios[k].end_addr = 0x200;
    s.scenarios[k].n_adcs = 4;
    s.scenarios[k].tx_rate = 50;
  }
  return s;
}

}  // namespace bench
