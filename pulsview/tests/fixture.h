// Small sounding files for the browser's tests: a header and pulse sets with chosen echo samples,
// written in the file layout (record lengths and indexes filled in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sounding.h"

namespace pvtest {

struct PulseSetData {
  snd::Pct pct;
  std::vector<std::vector<int16_t>> echoes;  // each: range bin, then the samples
};

struct Sounding {
  snd::Sct sct;
  std::vector<PulseSetData> sets;

  // A well-formed header: two receivers (four ADCs in both scenarios), two pulses.
  Sounding();
  // Appends a pulse set of n echoes whose samples follow a simple pattern.
  PulseSetData& add_set(int32_t base_freq, int n_echoes);
  // Words per echo record as the readers size it.
  uint16_t words() const { return snd::words_per_echo(sct); }
  // The file bytes; lengths and indexes are filled in unless keep_links is set.
  std::vector<uint8_t> bytes(bool keep_links = false) const;
  // Writes the file and gives it a fixed time stamp.
  void write(const std::string& path, bool keep_links = false) const;
};

constexpr int64_t kFileTime = 946728000;  // 2000-01-01 12:00:00 UTC

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace pvtest
