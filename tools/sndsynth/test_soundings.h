// Soundings built field by field for tests and benchmarks: the SCT of a small sounding from the
// few fields that differ between them, and the typical ionogram of the speed measurements.
#pragma once

#include <cstdint>
#include <vector>

#include "sounding.h"

namespace sndsynth {

// The fields a test sounding chooses; the rest of the SCT stays zero.
struct SctShape {
  const char* mode;
  const char* site_code;
  const char* description;
  uint16_t pulses_per_set;
  uint16_t n_adcs;  // of scenarios 0 and 1
  int32_t start_freq;
  int32_t finish_freq;
  int16_t max_range;  // the range starts at 0
};

// A full-length SCT of the shape.
snd::Sct shaped_sct(const SctShape& shape);

// The file image of a typical I-mode sounding: a linear sweep from 1 to 16 MHz over `sets` pulse
// sets (the frequencies repeat after 400) of 60 echoes spread over the range, four pulses of two
// receivers each (34-byte records); 400 sets make about 825 KB. The samples come from `seed`.
std::vector<uint8_t> typical_ionogram(int sets, uint32_t seed);

}  // namespace sndsynth
