// Writes the test sounding files.
#include "fixture.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "sounding.h"
#include "sounding_file.h"

namespace tracepen_test {

void write_fixture(const std::string& path, int sets, int echoes) {
  snd::Sct sct;
  sct.length = 666;
  sct.mode.assign(1, 'P');
  sct.n_receivers = 2;
  sct.pulses_per_set = 4;
  for (int k = 0; k < 2; ++k) {
    sct.scenarios[k].start_addr = 0x100;
    sct.scenarios[k].end_addr = 0x200;
    sct.scenarios[k].n_adcs = 4;
  }
  const int w = 4 * 4 + 1;
  std::vector<uint8_t> bytes;
  snd::append_sct(bytes, sct);
  for (int s = 0; s < sets; ++s) {
    snd::Pct pct;
    pct.length = static_cast<uint16_t>(snd::kPctSize + echoes * 2 * w);
    pct.index = static_cast<uint16_t>(s);
    pct.base_freq = 12345 + s;
    pct.tik = 100000 + s;
    pct.rf_atten = 10;
    pct.if_atten = 20;
    pct.n_echoes = static_cast<uint16_t>(echoes);
    snd::append_pct(bytes, pct);
    for (int e = 0; e < echoes; ++e) {
      std::vector<int16_t> rec(w, 0);
      rec[0] = static_cast<int16_t>(e);
      const double a = 2 * M_PI * e / 25.0;
      for (int p = 0; p < 4; ++p) {
        rec[1 + 4 * p] = static_cast<int16_t>(1500 * std::cos(a));
        rec[2 + 4 * p] = static_cast<int16_t>(1500 * std::sin(a));
        rec[3 + 4 * p] = static_cast<int16_t>(1000 * std::cos(a));
        rec[4 + 4 * p] = static_cast<int16_t>(1000 * std::sin(a));
      }
      snd::append_words(bytes, rec);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace tracepen_test
