// Soundings built field by field for tests and benchmarks (see test_soundings.h).
#include "test_soundings.h"

#include "sounding_file.h"

namespace sndsynth {

snd::Sct shaped_sct(const SctShape& shape) {
  snd::Sct sct;
  sct.length = snd::kSctSize;
  sct.mode = shape.mode;
  sct.site_code = shape.site_code;
  sct.description = shape.description;
  sct.pulses_per_set = shape.pulses_per_set;
  for (int k = 0; k < 2; ++k) sct.scenarios[k].n_adcs = shape.n_adcs;
  sct.start_freq = shape.start_freq;
  sct.finish_freq = shape.finish_freq;
  sct.min_range = 0;
  sct.max_range = shape.max_range;
  return sct;
}

std::vector<uint8_t> typical_ionogram(int sets, uint32_t seed) {
  snd::SoundingFile s;
  s.sct = shaped_sct({.mode = "I",
                      .site_code = "GE",
                      .description = "Typical ionogram",
                      .pulses_per_set = 4,
                      .n_adcs = 4,
                      .start_freq = 1000000,
                      .finish_freq = 16000000,
                      .max_range = 1000});
  for (int k = 0; k < 2; ++k) {
    s.sct.scenarios[k].start_addr = 0x100;
    s.sct.scenarios[k].end_addr = 0x200;
    s.sct.scenarios[k].cram_clock = 20000;
  }
  const uint16_t w = snd::words_per_echo(s.sct);
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int16_t>(seed >> 16);
  };
  for (int i = 0; i < sets; ++i) {
    snd::PulseSetRecord r;
    r.pct.base_freq = 10000 + (i % 400) * 375;
    r.pct.tik = 4 + 4 * i;
    r.pct.mean_noise = 20;
    for (int e = 0; e < 60; ++e) {
      r.words.push_back(static_cast<int16_t>(600 + 90 * e + (next() & 63)));
      for (int j = 1; j < w; ++j) r.words.push_back(next());
    }
    s.sets.push_back(std::move(r));
  }
  snd::finalize(s);
  return snd::to_bytes(s);
}

}  // namespace sndsynth
