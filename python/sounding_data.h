// One sounding read for Python: the file mapped (or read once) into memory, its header, its
// pulse sets as offsets into that memory, the reader's warnings as texts, and every echo's
// quantities as column vectors. Built without the Python interpreter, so several can be read on
// threads at once with the GIL released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sounding.h"

namespace pysnd {

// The bytes of one file: a read-only private mapping of a large file, or the file read once
// (a small file, a pipe).
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  const uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool mapped() const { return mapped_; }

  // Maps path, or reads it whole (at most max_bytes) when it cannot be mapped. On failure
  // returns false with errno_value set (ENOENT, EACCES, EISDIR, EFBIG ...).
  bool load(const std::string& path, std::size_t max_bytes, int& errno_value);

 private:
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::vector<uint8_t> copy_;
};

// Why a sounding could not be read.
enum class ReadFailure { None, NotFound, OsError, NotASounding };

// A pulse set: its PCT and where its echo records lie in the file's bytes.
struct PulseSetRecord {
  uint16_t index = 0;  // position in the chain
  snd::Pct pct;
  std::size_t echo_offset = 0;  // byte offset of the first echo record
  uint16_t echo_count = 0;
};

// Per-echo quantities, one entry per echo of the sounding in file order.
struct EchoColumns {
  std::vector<int32_t> pset;
  std::vector<double> freq_hz;
  std::vector<int32_t> tik;
  std::vector<uint16_t> mean_noise;
  std::vector<uint16_t> range_bin;
  std::vector<double> range_km;
  std::vector<double> colour_phase;
  std::vector<int8_t> colour;
  std::vector<double> east_phase, east_baseline, north_phase, north_baseline, k_phase;
  std::vector<double> east_km, north_km;
  std::vector<int32_t> doppler_mps;
  std::vector<int8_t> quality;  // index into kQualityNames
  std::vector<double> amplitude;
  void reserve(std::size_t n);
};

// The arrival-position qualities (snd::position_quality), by code.
inline constexpr const char* kQualityNames[3] = {"ok", "off_vertical", "impossible"};

struct SoundingData {
  std::string path;
  std::shared_ptr<FileBytes> bytes;
  snd::Sct sct;
  uint16_t words_per_echo = 0;
  std::vector<PulseSetRecord> pulse_sets;
  std::vector<std::string> warnings;
  EchoColumns echoes;

  ReadFailure failure = ReadFailure::None;
  int failure_errno = 0;
  std::string failure_message;
};

// Files from this size on are mapped; smaller ones are read whole.
inline constexpr std::size_t kMapFromBytes = std::size_t{4} << 20;
// Largest input read into memory when it cannot be mapped.
inline constexpr std::size_t kMaxCopiedBytes = std::size_t{1} << 30;

// Reads path: header, chain, pulse sets and echo columns; problems as failure or warnings.
SoundingData read_sounding(const std::string& path);

}  // namespace pysnd
