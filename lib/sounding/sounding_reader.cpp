// The sounding reader (see sounding_reader.h): a file is read with pread through one window, so
// the header, the chain walk and the pulse sets of a typical file cost a handful of system calls
// and no allocation per pulse set; memory is read in place.
#include "sounding_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

namespace snd {

// Echo words are handed out in place: the format is little-endian, as the host must be.
static_assert(std::endian::native == std::endian::little);

struct SoundingReader::File {
  int fd = -1;
  ~File() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

uint16_t le_word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

SoundingReader::SoundingReader(SoundingReader&& other) noexcept {
  *this = std::move(other);
}

SoundingReader& SoundingReader::operator=(SoundingReader&& other) noexcept {
  if (this == &other) return *this;
  close();
  file_ = std::exchange(other.file_, nullptr);
  memory_ = std::exchange(other.memory_, {});
  memory_open_ = std::exchange(other.memory_open_, false);
  window_ = std::move(other.window_);
  window_base_ = other.window_base_;
  window_length_ = std::exchange(other.window_length_, 0);
  copy_ = std::move(other.copy_);
  open_errno_ = other.open_errno_;
  sct_ = std::move(other.sct_);
  words_per_echo_ = other.words_per_echo_;
  chain_records_ = other.chain_records_;
  size_ = other.size_;
  position_ = other.position_;
  handed_out_ = other.handed_out_;
  stopped_ = other.stopped_;
  return *this;
}

SoundingReader::~SoundingReader() {
  close();
}

void SoundingReader::close() {
  delete file_;
  file_ = nullptr;
  memory_ = {};
  memory_open_ = false;
  window_length_ = 0;
  size_ = 0;
  chain_records_ = 0;
  words_per_echo_ = 0;
  position_ = kSctSize;
  handed_out_ = 0;
  stopped_ = false;
}

bool SoundingReader::is_open() const {
  return file_ != nullptr || memory_open_;
}

std::string SoundingReader::open_error_text() const {
  return open_errno_ ? std::strerror(open_errno_) : std::string();
}

OpenStatus SoundingReader::open(const std::filesystem::path& path, SctCheck check) {
  close();
  open_errno_ = 0;
  // Non-blocking, so that a named pipe given as the path cannot hang the open; reads of a
  // regular file are not affected.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    open_errno_ = errno;
    return OpenStatus::CannotOpen;
  }
  file_ = new File{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    open_errno_ = errno;
    close();
    return OpenStatus::CannotOpen;
  }
  if (!S_ISREG(st.st_mode)) {
    close();
    return OpenStatus::NotRegularFile;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  if (window_.size() * 2 < kWindowBytes) window_.resize(kWindowBytes / 2);
  return finish_open(check);
}

OpenStatus SoundingReader::open(std::span<const uint8_t> bytes, SctCheck check) {
  close();
  open_errno_ = 0;
  memory_ = bytes;
  memory_open_ = true;
  size_ = bytes.size();
  return finish_open(check);
}

OpenStatus SoundingReader::finish_open(SctCheck check) {
  const auto head = bytes_at(0, kSctSize);
  if (head.size() != kSctSize) {
    close();
    return OpenStatus::SctUnreadable;
  }
  if (check == SctCheck::Length && le_word(head.data()) != kSctSize) {
    close();
    return OpenStatus::SctLength;
  }
  sct_ = decode_sct(head.first<kSctSize>());
  words_per_echo_ = snd::words_per_echo(sct_);
  chain_records_ = walk_chain();
  position_ = kSctSize;
  return OpenStatus::Ok;
}

// The viewer's walk from the end of the SCT: read a length word, advance by it (signed), count
// it when positive; stop after a word of 0 or less (a word that cannot be read is -1).
int32_t SoundingReader::walk_chain() {
  int64_t pos = static_cast<int64_t>(kSctSize);
  int32_t count = 0;
  int16_t w;
  do {
    const auto b = pos >= 0 ? bytes_at(static_cast<uint64_t>(pos), 2) : std::span<const uint8_t>{};
    w = b.size() == 2 ? static_cast<int16_t>(le_word(b.data())) : int16_t{-1};
    pos += w;
    if (w > 0) ++count;
  } while (w > 0);
  return count;
}

std::span<const uint8_t> SoundingReader::bytes_at(uint64_t offset, std::size_t n) {
  n = std::min(n, kWindowBytes);
  if (offset >= size_) return {};
  n = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  if (memory_open_) return memory_.subspan(static_cast<std::size_t>(offset), n);
  if (!file_) return {};
  auto* window = reinterpret_cast<uint8_t*>(window_.data());
  const bool held = offset >= window_base_ && offset + n <= window_base_ + window_length_;
  if (!held) {
    // Refill from an even offset, so that echo records (which lie at even offsets in a chain
    // read in order) come out 2-byte aligned in the window.
    window_base_ = offset & ~uint64_t{1};
    window_length_ = 0;
    while (window_length_ < kWindowBytes) {
      const ssize_t got = ::pread(file_->fd, window + window_length_, kWindowBytes - window_length_,
                                  static_cast<off_t>(window_base_ + window_length_));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      window_length_ += static_cast<std::size_t>(got);
    }
  }
  const std::size_t at = static_cast<std::size_t>(offset - window_base_);
  if (at >= window_length_) return {};
  return {window + at, std::min(n, window_length_ - at)};
}

PulseSetView SoundingReader::next() {
  PulseSetView v;
  if (!is_open() || stopped_ || handed_out_ >= pulse_set_count()) return v;
  v.index = handed_out_;
  const auto head = bytes_at(position_, kPctSize);
  if (head.size() != kPctSize) {
    stopped_ = true;
    v.status = PulseSetStatus::PctUnreadable;
    return v;
  }
  v.pct = decode_pct(head.first<kPctSize>());
  ++handed_out_;
  // Records of no words (W wrapped to 0) hold no echo, whatever the PCT claims.
  v.echo_count = words_per_echo_ ? v.pct.n_echoes : 0;
  const std::size_t words = std::size_t{v.echo_count} * words_per_echo_;
  const std::size_t echo_bytes = 2 * words;
  if (echo_bytes > kMaxEchoBlockBytes) {
    stopped_ = true;
    v.status = PulseSetStatus::TooManyEchoes;
    return v;
  }
  const uint64_t data = position_ + kPctSize;
  if (echo_bytes > 0) {
    const auto block = bytes_at(data, echo_bytes);
    if (block.size() != echo_bytes) {
      stopped_ = true;
      v.status = PulseSetStatus::EchoDataUnreadable;
      return v;
    }
    if (reinterpret_cast<std::uintptr_t>(block.data()) % alignof(int16_t) == 0) {
      v.echoes = {reinterpret_cast<const int16_t*>(block.data()), words};
    } else {  // memory at an odd address: copied into a buffer that only grows
      if (copy_.size() < words) copy_.resize(words);
      std::memcpy(copy_.data(), block.data(), echo_bytes);
      v.echoes = {copy_.data(), words};
    }
  }
  position_ = data + echo_bytes;
  v.status = PulseSetStatus::Ok;
  return v;
}

void SoundingReader::rewind() {
  window_length_ = 0;
  position_ = kSctSize;
  handed_out_ = 0;
  stopped_ = false;
}

ChainCount SoundingReader::count_chain_checked(int64_t start) {
  ChainCount r;
  int64_t remaining = static_cast<int64_t>(size_) - start;
  int64_t pos = start;
  for (;;) {
    if (pos < 0) {
      r.problem = ChainProblem::PositionError;
      return r;
    }
    const auto b = bytes_at(static_cast<uint64_t>(pos), 2);
    const int16_t w = b.size() == 2 ? static_cast<int16_t>(le_word(b.data())) : int16_t{-1};
    pos += w;
    remaining -= w;
    if (remaining < 0) {
      r.problem = ChainProblem::SizeError;
      r.excess = static_cast<long>(-remaining);
      return r;
    }
    if (pos < 0) {
      r.problem = ChainProblem::PositionError;
      return r;
    }
    if (w > 0) ++r.count;
    if (w <= 0) return r;
  }
}

}  // namespace snd
