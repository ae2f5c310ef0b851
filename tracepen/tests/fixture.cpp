// Writes the test sounding files.
#include "fixture.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "sounding.h"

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
  std::ofstream out(path, std::ios::binary);
  const auto sct_bytes = snd::encode_sct(sct);
  out.write(reinterpret_cast<const char*>(sct_bytes.data()), sct_bytes.size());
  for (int s = 0; s < sets; ++s) {
    snd::Pct pct;
    pct.length = static_cast<uint16_t>(22 + echoes * 2 * w);
    pct.index = static_cast<uint16_t>(s);
    pct.base_freq = 12345 + s;
    pct.tik = 100000 + s;
    pct.rf_atten = 10;
    pct.if_atten = 20;
    pct.n_echoes = static_cast<uint16_t>(echoes);
    const auto pct_bytes = snd::encode_pct(pct);
    out.write(reinterpret_cast<const char*>(pct_bytes.data()), pct_bytes.size());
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
      for (int16_t v : rec) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        out.write(b, 2);
      }
    }
  }
}

}  // namespace tracepen_test
