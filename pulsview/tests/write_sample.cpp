// Writes a sounding file for the terminal tests: pulsview_sample PATH [SETS ECHOES].
// Without counts, a small file of two pulse sets; with them, SETS pulse sets of ECHOES echoes
// each, written a pulse set at a time (files of many megabytes for long reports).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fixture.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: pulsview_sample PATH [SETS ECHOES]\n");
    return 2;
  }
  pvtest::Sounding snd;
  if (argc == 2) {
    snd.add_set(25000, 3);
    snd.add_set(26000, 2);
    snd.write(argv[1]);
    return 0;
  }
  const int sets = std::atoi(argv[2]);
  const int echoes = std::atoi(argv[3]);
  // The record length, a signed 16-bit word, must hold the whole pulse set.
  if (sets < 1 || echoes < 1 || 22 + echoes * 2 * snd.words() > 0x7FFF) {
    std::fprintf(stderr, "pulsview_sample: bad counts\n");
    return 2;
  }
  snd.add_set(25000, echoes);
  const std::vector<uint8_t> one = snd.bytes();
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  std::fwrite(one.data(), 1, snd::kSctSize, f);
  const uint8_t* record = one.data() + snd::kSctSize + snd::kPctSize;
  const size_t record_bytes = one.size() - snd::kSctSize - snd::kPctSize;
  for (int k = 0; k < sets; ++k) {
    snd::Pct p = snd.sets[0].pct;
    p.n_echoes = static_cast<uint16_t>(echoes);
    p.length = static_cast<uint16_t>(snd::kPctSize + record_bytes);
    p.index = static_cast<uint16_t>(k);
    p.tik = 1000 + 10 * k;
    const auto raw = snd::encode_pct(p);
    std::fwrite(raw.data(), 1, raw.size(), f);
    std::fwrite(record, 1, record_bytes, f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
