// Pulse-set chain walks of the three readers and sequential reading of SCT and pulse sets.
//
// Every walk seeks to an absolute position it keeps itself and reads one length word there, so a
// failed seek can never make it read from a stale position; a word that cannot be read counts as
// the end of the file.
#include <algorithm>
#include <optional>

#include "sounding.h"

namespace snd {
namespace {

bool seek(std::FILE* f, long pos) {
  return pos >= 0 && std::fseek(f, pos, SEEK_SET) == 0;
}

// Reads the little-endian word at the present file position.
std::optional<uint16_t> read_word(std::FILE* f) {
  uint8_t b[2];
  if (std::fread(b, 1, 2, f) != 2) return std::nullopt;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// The word at pos taken as signed; -1 when it cannot be read.
int16_t signed_word_at(std::FILE* f, long pos) {
  if (!seek(f, pos)) return -1;
  auto w = read_word(f);
  return w ? static_cast<int16_t>(*w) : int16_t{-1};
}

// Leaves the file at pos, or at its end when pos cannot be set, so a following read fails rather
// than reading from wherever the walk last was.
void settle(std::FILE* f, long pos) {
  if (!seek(f, pos)) std::fseek(f, 0, SEEK_END);
}

}  // namespace

int32_t count_chain(std::FILE* f, long start, const std::function<void(int count)>& on_dot) {
  long pos = start;
  int32_t count = 0;
  int16_t w;
  do {
    w = signed_word_at(f, pos);
    pos += w;
    if (w > 0) ++count;
    if (on_dot && count % 100 == 0) on_dot(count);
  } while (w > 0);
  settle(f, pos);
  return count;
}

ChainCount count_chain_checked(std::FILE* f, long start, long file_size,
                               const std::function<void(int count)>& on_record) {
  ChainCount r;
  long remaining = file_size - start;
  long pos = start;
  // A start that cannot be set reads as the end of the file, as a start past the end does.
  bool positioned = seek(f, pos);
  for (;;) {
    auto raw = positioned ? read_word(f) : std::nullopt;
    int16_t w = raw ? static_cast<int16_t>(*raw) : int16_t{-1};
    pos += w;
    remaining -= w;
    if (remaining < 0) {
      r.problem = ChainProblem::SizeError;
      r.excess = -remaining;
      return r;
    }
    if (!seek(f, pos)) {
      r.problem = ChainProblem::PositionError;
      return r;
    }
    positioned = true;
    if (w > 0) ++r.count;
    if (on_record && r.count % 100 == 0) on_record(r.count);
    if (w <= 0) return r;
  }
}

int32_t locate_pset(std::FILE* f, long start, int k) {
  long pos = start;
  for (int i = 0; i < k; ++i) {
    int16_t w = signed_word_at(f, pos);
    if (w < 0) break;
    // A zero word would be read again at the same place on every remaining step.
    if (w == 0) break;
    pos += w;
  }
  settle(f, pos);
  return static_cast<int32_t>(pos);
}

int32_t count_sets(std::FILE* f, long first) {
  return count_chain(f, first);
}

int32_t find_set(std::FILE* f, int n, long first) {
  long pos = first;
  for (int i = 0; i < n; ++i) {
    if (!seek(f, pos)) return 0;
    auto w = read_word(f);
    if (!w || *w == 0) return 0;
    pos += *w;
  }
  settle(f, pos);
  return static_cast<int32_t>(pos);
}

bool read_sct(std::FILE* f, Sct& out) {
  std::array<uint8_t, kSctSize> b;
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  if (std::fread(b.data(), 1, b.size(), f) != b.size()) return false;
  out = decode_sct(b);
  return true;
}

ReadStatus read_pulse_set(std::FILE* f, uint16_t words_per_echo, PulseSet& out,
                          std::size_t max_echo_bytes) {
  std::array<uint8_t, kPctSize> hb;
  if (std::fread(hb.data(), 1, hb.size(), f) != hb.size()) return ReadStatus::NoPct;
  out.pct = decode_pct(hb);
  out.words_per_echo = words_per_echo;
  out.words.clear();
  const std::size_t record_bytes = std::size_t{2} * words_per_echo;
  const std::size_t total = record_bytes * out.pct.n_echoes;
  if (max_echo_bytes != 0 && total > max_echo_bytes) return ReadStatus::TooLarge;
  if (total == 0) return ReadStatus::Ok;

  // Read in bounded chunks so the buffer only grows with data that is really there.
  constexpr std::size_t kChunk = 1 << 16;
  std::vector<uint8_t> buf;
  std::size_t done = 0;
  while (done < total) {
    std::size_t want = std::min(kChunk, total - done);
    buf.resize(want);
    std::size_t got = std::fread(buf.data(), 1, want, f);
    for (std::size_t i = 0; i + 1 < got; i += 2)
      out.words.push_back(static_cast<int16_t>(static_cast<uint16_t>(buf[i] | (buf[i + 1] << 8))));
    done += got;
    if (got < want) {
      out.words.resize(done / record_bytes * words_per_echo);
      return ReadStatus::EchoesCut;
    }
  }
  return ReadStatus::Ok;
}

}  // namespace snd
