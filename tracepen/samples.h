// One echo record at a time, read into a buffer of W words, and the sample values the plots
// draw: in-phase and quadrature samples, RMS amplitude, mean square and phase.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tracepen {

class EchoRecord {
 public:
  explicit EchoRecord(int words)
      : words_(words > 0 ? static_cast<size_t>(words) : 0, 0), bytes_(words_.size() * 2) {}

  // Reads the next record. A short read leaves the previous values in place.
  void read(FILE* file);

  // Samples of pulse p and receiver r (0 or 1) at a stride of four words per pulse. A word
  // beyond the record reads as 0.
  int16_t x(int pulse, int receiver) const { return word(1 + 4 * pulse + 2 * receiver); }
  int16_t y(int pulse, int receiver) const { return word(2 + 4 * pulse + 2 * receiver); }

 private:
  int16_t word(int index) const {
    return index >= 0 && static_cast<size_t>(index) < words_.size() ? words_[index] : 0;
  }
  std::vector<int16_t> words_;
  std::vector<uint8_t> bytes_;
};

double rmsval(int16_t x, int16_t y);
double msval(int16_t x, int16_t y);
// Phase of (x, y) in degrees, 0 when both are 0.
double phaseval(int16_t x, int16_t y);

}  // namespace tracepen
