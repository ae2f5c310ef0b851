// The open data file and what the plots need of it: the position of the first pulse set, the
// number of pulse sets, the echo record size and the receiver and pulse counts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tracepen {

// The pulse-set header fields the plots show and use.
struct PulseSetHeader {
  uint16_t length = 0;
  uint16_t index = 0;
  int32_t base_freq = 0;  // 100 Hz units
  int32_t tik = 0;
  uint16_t rf_atten = 0;
  uint16_t if_atten = 0;
  uint16_t n_echoes = 0;
};

class DataFile {
 public:
  // Opens path for binary reading and reads its sounding header; false when it cannot be
  // opened (errno tells why).
  bool open(const std::string& path);
  void close() { file_.reset(); }

  FILE* file() const { return file_.get(); }
  long first() const { return first_; }  // position after the sounding header
  int32_t pulse_sets() const { return pulse_sets_; }
  int words_per_record() const { return words_; }
  int receivers() const { return receivers_; }
  int pulses() const { return pulses_; }

  // Position of pulse set n (from 0), 0 when the chain ends before it.
  int32_t find(int n) const;
  // Reads the header at pos and leaves the file just after it; bytes beyond the end of the
  // file read as 0.
  PulseSetHeader read_header(long pos) const;

 private:
  struct Closer {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, Closer> file_;
  long first_ = 0;
  int32_t pulse_sets_ = 0;
  int words_ = 1;
  int receivers_ = 0;
  int pulses_ = 0;
};

}  // namespace tracepen
