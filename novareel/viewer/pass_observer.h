// A reader along a display's pass over a sounding's pulse sets: the displays hand it the header
// and every pulse set they read, so that it works on the same data without a second pass over
// the file (the scaling overlay's scaler).
#pragma once

#include <cstdint>
#include <span>

#include "sounding.h"
#include "viewer.h"

namespace nr {

class PassObserver {
 public:
  virtual ~PassObserver() = default;
  // The sounding a pass begins on, the current file of the file list.
  virtual void pass_begin(const snd::Sct& sct, const CurrentFile& file,
                          uint16_t words_per_echo) = 0;
  // Each pulse set read, with all its echo records back to back.
  virtual void pass_pulse_set(const snd::Pct& pct, std::span<const int16_t> echoes) = 0;
  // The pass is over (every pulse set read, or the reading stopped).
  virtual void pass_end() = 0;
};

}  // namespace nr
