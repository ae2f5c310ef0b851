// The one sounding reader: opens a sounding from a path (read through a 64 KB window) or from
// bytes in memory (read in place), checks its header, walks its pulse-set chain once and hands
// out the pulse sets in file order, each as its PCT and a span of all its echo records. Damage is
// reported as status values; the reader writes no messages and keeps no global state, so any
// number of readers can work in one process (one reader per thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "sounding.h"

namespace snd {

// Why a sounding could not be opened.
enum class OpenStatus {
  Ok,
  CannotOpen,      // the path cannot be opened or read (open_errno() tells why)
  NotRegularFile,  // a directory, a device, a pipe...
  SctUnreadable,   // fewer than the 666 bytes of the SCT
  SctLength,       // the SCT's length word is not 666 (only when that is checked)
};

// Whether open() rejects a header whose length word is not 666 (the viewer and pulsview look;
// tracepen and snddump's recognition do not).
enum class SctCheck { Length, None };

// What next() found.
enum class PulseSetStatus {
  Ok,                  // the PCT and all its echo records
  EndOfChain,          // pulse_set_count() pulse sets have been handed out (or reading stopped)
  PctUnreadable,       // the 22-byte PCT is cut short by the end of the data
  TooManyEchoes,       // n_echoes x W x 2 exceeds the 65,535-byte echo block; echoes not read
  EchoDataUnreadable,  // the echo records are cut short by the end of the data
};

// One pulse set from next(). `pct` is valid for every status but EndOfChain and PctUnreadable.
// `echoes` holds echo_count records of W words back to back (record e at e x W) and points into
// the reader's window or the caller's memory: valid until the next call on the reader.
struct PulseSetView {
  PulseSetStatus status = PulseSetStatus::EndOfChain;
  uint16_t index = 0;  // position in the chain, from 0 (not the PCT's own `index` field)
  Pct pct;
  uint16_t echo_count = 0;  // records in `echoes`: n_echoes, or 0 when W is 0
  std::span<const int16_t> echoes;

  bool ok() const { return status == PulseSetStatus::Ok; }
  // Echo record e (W words).
  std::span<const int16_t> echo(std::size_t e, uint16_t words_per_echo) const {
    return echoes.subspan(e * words_per_echo, words_per_echo);
  }
};

class SoundingReader {
 public:
  // Largest echo block of one pulse set, bytes.
  static constexpr std::size_t kMaxEchoBlockBytes = 65535;
  // The file window: 64 KB, with room for the largest pulse-set record (PCT and echo block).
  static constexpr std::size_t kWindowBytes = 65536 + 64;
  static_assert(kWindowBytes >= kPctSize + kMaxEchoBlockBytes + 1);

  SoundingReader() = default;
  SoundingReader(const SoundingReader&) = delete;
  SoundingReader& operator=(const SoundingReader&) = delete;
  SoundingReader(SoundingReader&&) noexcept;
  SoundingReader& operator=(SoundingReader&&) noexcept;
  ~SoundingReader();

  // Opens a sounding file: reads and decodes the SCT, walks the chain from offset 666 and
  // positions at the first pulse set. Any earlier source is closed first, whatever the result;
  // on failure the reader is closed (is_open() false). The window is reused across files.
  OpenStatus open(const std::filesystem::path& path, SctCheck check = SctCheck::Length);
  // Opens a sounding held in memory: the bytes are read in place (echo spans point into them
  // when they are 2-byte aligned) and must outlive the reader's use of them.
  OpenStatus open(std::span<const uint8_t> bytes, SctCheck check = SctCheck::Length);
  void close();
  bool is_open() const;

  // errno of the last CannotOpen (0 otherwise) and its text.
  int open_errno() const { return open_errno_; }
  std::string open_error_text() const;

  // ---- After a successful open.
  const Sct& sct() const { return sct_; }
  // W: words per echo record, 16-bit (it can wrap, even to 0).
  uint16_t words_per_echo() const { return words_per_echo_; }
  // Pulse sets on the chain, counted as the viewer keeps the count: 16 bits.
  uint16_t pulse_set_count() const { return static_cast<uint16_t>(chain_records_); }
  // The same count in full (a chain of 65,536 records or more wraps the 16-bit count).
  int32_t chain_records() const { return chain_records_; }
  // The SCT's pct_count is not 0 and differs from pulse_set_count().
  bool pct_count_mismatch() const {
    return sct_.pct_count != 0 && sct_.pct_count != pulse_set_count();
  }
  // Bytes in the file (its size when opened) or in memory.
  uint64_t file_size() const { return size_; }

  // The next pulse set in file order, read right after the previous one. After a status other
  // than Ok every further call gives EndOfChain until rewind().
  PulseSetView next();
  // Back to the first pulse set. A file's window is dropped, so the file is read as it is now.
  void rewind();

  // Up to n bytes at offset (fewer at the end of the data, none past it; n at most 65,536),
  // valid until the next call: for readers with walks of their own.
  std::span<const uint8_t> bytes_at(uint64_t offset, std::size_t n);
  // pulsview's checked count over this source: the signed walk from start with the file-size
  // test (see count_chain_checked in sounding.h; a word past the end reads as -1).
  ChainCount count_chain_checked(int64_t start);

 private:
  struct File;
  OpenStatus finish_open(SctCheck check);
  int32_t walk_chain();

  File* file_ = nullptr;             // the open file, or none
  std::span<const uint8_t> memory_;  // the bytes of a memory source
  bool memory_open_ = false;
  std::vector<uint16_t> window_;  // file window (uint16_t keeps it 2-byte aligned)
  uint64_t window_base_ = 0;
  std::size_t window_length_ = 0;  // bytes held
  std::vector<int16_t> copy_;      // echo records of a misaligned memory source
  int open_errno_ = 0;
  Sct sct_;
  uint16_t words_per_echo_ = 0;
  int32_t chain_records_ = 0;
  uint64_t size_ = 0;
  uint64_t position_ = kSctSize;  // where the next PCT is read
  uint16_t handed_out_ = 0;       // pulse sets read since the last open or rewind
  bool stopped_ = false;          // a damage status ended the reading
};

}  // namespace snd
