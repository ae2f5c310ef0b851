// Writing sounding files: the SCT, then pulse-set records (PCT and echo words), little-endian.
// A whole sounding can be built in memory and made consistent, or a file streamed record by
// record; programs, tests and benchmarks all write through here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "sounding.h"

namespace snd {

// Appends the encoded records to a file image.
void append_sct(std::vector<uint8_t>& out, const Sct& sct);
void append_pct(std::vector<uint8_t>& out, const Pct& pct);
void append_word(std::vector<uint8_t>& out, uint16_t word);
void append_words(std::vector<uint8_t>& out, std::span<const int16_t> words);

struct PulseSetRecord {
  Pct pct;
  std::vector<int16_t> words;  // n_echoes records of words_per_echo words
};

struct SoundingFile {
  Sct sct;
  std::vector<PulseSetRecord> sets;
};

// Makes the chain consistent: each PCT's index, n_echoes and length from its records, and the
// SCT's pct_count from the number of records.
void finalize(SoundingFile& s);
// The file image: the SCT followed by every pulse-set record.
std::vector<uint8_t> to_bytes(const SoundingFile& s);

// Streams a sounding to an open file, record by record (for files too large to build first).
class SoundingWriter {
 public:
  explicit SoundingWriter(std::FILE* out) : out_(out) {}
  void sct(const Sct& sct);
  void pulse_set(const Pct& pct, std::span<const int16_t> words);
  // Raw bytes (echo words already encoded, damaged tails).
  void bytes(std::span<const uint8_t> raw);
  // False once a write failed.
  bool ok() const { return ok_; }
  // Bytes written so far.
  long size() const { return size_; }

 private:
  void flush();
  std::FILE* out_;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
  long size_ = 0;
};

}  // namespace snd
