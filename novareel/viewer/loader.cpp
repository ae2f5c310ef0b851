// The sounding loader: keeps the current file open between drawings, checks its header once per
// file, counts its pulse-set chain and reads the pulse sets one by one into a reused echo block.
#include "loader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "viewer.h"

namespace nr {

// Echo words are read straight into the block: the file is little-endian, as the host must be.
static_assert(std::endian::native == std::endian::little);

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads of the open file through one buffer of 64 KB (small enough to stay in the cache): the
// header check, the chain walk and the pulse sets are served from it instead of a seek and a
// read per record, and a larger read goes straight to its destination. Short reads at the end
// of the file come out as they would from the file itself.
class FileWindow {
 public:
  static constexpr std::size_t kSize = std::size_t{1} << 16;

  // Forgets what was read, so the next read sees the file as it is now.
  void reset() { length_ = 0; }

  // Copies up to n bytes from position pos into out; returns how many the file had there.
  std::size_t read(std::FILE* f, long pos, void* out, std::size_t n) {
    if (pos < 0) return 0;
    auto* dst = static_cast<uint8_t*>(out);
    std::size_t done = 0;
    while (done < n) {
      const long at = pos + static_cast<long>(done);
      if (!holds(at) && !fill(f, at, n - done, dst + done, done)) break;
      if (!holds(at)) continue;  // filled straight into out
      const std::size_t offset = static_cast<std::size_t>(at - base_);
      const std::size_t take = std::min(n - done, length_ - offset);
      std::memcpy(dst + done, buffer_.data() + offset, take);
      done += take;
    }
    return done;
  }

 private:
  bool holds(long at) const { return at >= base_ && at < base_ + static_cast<long>(length_); }

  // Refills the buffer from at, or reads a request larger than the buffer straight into out
  // (adding to done); false at the end of the file or when at cannot be reached.
  bool fill(std::FILE* f, long at, std::size_t wanted, uint8_t* out, std::size_t& done) {
    length_ = 0;
    if (std::fseek(f, at, SEEK_SET) != 0) return false;
    if (wanted >= kSize) {
      const std::size_t got = std::fread(out, 1, wanted, f);
      done += got;
      return got == wanted;
    }
    if (buffer_.size() < kSize) buffer_.resize(kSize);
    base_ = at;
    length_ = std::fread(buffer_.data(), 1, kSize, f);
    return length_ > 0;
  }

  std::vector<uint8_t> buffer_;
  long base_ = 0;
  std::size_t length_ = 0;
};

// Everything the loader keeps between requests; one for the run.
struct LoaderState {
  std::unique_ptr<std::FILE, FileCloser> file;
  FileWindow window;
  long position = 0;  // where the next pulse set is read
  long file_size = 0;
  long after_sct = static_cast<long>(snd::kSctSize);
  snd::Sct sct;
  uint16_t set_count = 0;  // pulse sets counted on the chain (16-bit, as kept)
  uint16_t sets_read = 0;  // pulse sets handed out since the last open
  uint16_t words_per_echo = 0;
  char info[260] = "";
  snd::Pct pct;
  std::vector<int16_t> block;  // the echo block; only grows while it is kept
  bool block_present = false;  // the block exists (kept across pulse sets and files)
  bool echoes_read = false;    // the last pulse set's echoes are in the block
  uint16_t echoes_in_block = 0;
};

LoaderState& state() {
  static LoaderState s;
  return s;
}

// printf into a std::string of the length needed.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

// The file size with thousands separators; lcommas where it fits its 32-bit argument.
std::string size_text(long size) {
  if (size >= INT32_MIN && size <= INT32_MAX) return snd::lcommas(static_cast<int32_t>(size));
  std::string digits = std::to_string(size);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The run time's date text of t in local time: "Www Mmm dd hh:mm:ss yyyy\n".
std::string date_text(int32_t t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t when = t;
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return "\n";
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm.tm_wday % 7],
                kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                tm.tm_year + 1900);
  return text;
}

// Walks the chain from start, showing "Reading <name>" and a dot per hundred pulse sets: from
// start, read a length word, advance by it (signed), count it when positive, stop after a word
// of 0 or less; a word that cannot be read counts as -1.
int32_t count_pulse_sets(LoaderState& s, long start) {
  show_message(format("Reading %s", current_file().current_name.c_str()).c_str(), 7);
  long pos = start;
  int32_t count = 0;
  int16_t w;
  do {
    uint8_t b[2];
    w = s.window.read(s.file.get(), pos, b, 2) == 2 ? static_cast<int16_t>(b[0] | (b[1] << 8))
                                                    : int16_t{-1};
    pos += w;
    if (w > 0) ++count;
    if (count % 100 == 0) snd::wwprint(kMessageWindow, ".");
  } while (w > 0);
  return count;
}

// Reads n bytes at the pulse-set position into out and moves past what was read; false on a
// short read.
bool read_next(LoaderState& s, void* out, std::size_t n) {
  const std::size_t got = s.window.read(s.file.get(), s.position, out, n);
  s.position += static_cast<long>(got);
  return got == n;
}

void drop_echo_block(LoaderState& s) {
  s.block.clear();
  s.block.shrink_to_fit();
  s.block_present = false;
  s.echoes_read = false;
  s.echoes_in_block = 0;
}

}  // namespace

const snd::Sct* open_sounding() {
  LoaderState& s = state();
  CurrentFile& cf = current_file();
  const std::string path = cf.data_dir + cf.current_name;

  if (on_skip_list(path)) {
    show_message(format("Skipping %s", path.c_str()).c_str(), 14);
    return nullptr;
  }

  s.echoes_read = false;
  s.echoes_in_block = 0;
  s.sets_read = 0;
  if (s.file && cf.loaded_index == cf.current_index) {
    s.window.reset();
    s.position = s.after_sct;
    return &s.sct;
  }

  // A file that fails its checks is closed again: loaded_index still names the file checked
  // before, and must not find this one open under that index.
  s.file.reset(std::fopen(path.c_str(), "rb"));
  s.window.reset();
  if (!s.file) {
    show_message(format("Unable to open %s\nSkipping File", path.c_str()).c_str(), 4);
    return nullptr;
  }
  std::FILE* f = s.file.get();
  s.file_size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) s.file_size = std::ftell(f);
  if (s.file_size < 0) s.file_size = 0;

  std::array<uint8_t, snd::kSctSize> raw{};
  if (s.window.read(f, 0, raw.data(), raw.size()) != raw.size()) {
    s.file.reset();
    show_message(format("Unable to read SCT %s\nSkipping File", path.c_str()).c_str(), 4);
    return nullptr;
  }
  const uint16_t length = static_cast<uint16_t>(raw[0] | (raw[1] << 8));
  if (length != snd::kSctSize) {
    s.file.reset();
    show_message("Unexpected Length of SCT! (Not datafile?)\nSkipping File", 12);
    return nullptr;
  }
  s.sct = snd::decode_sct(raw);

  cf.loaded_index = cf.current_index;
  s.after_sct = static_cast<long>(snd::kSctSize);
  const int32_t counted = count_pulse_sets(s, s.after_sct);
  s.set_count = static_cast<uint16_t>(counted);
  s.position = s.after_sct;

  if (s.sct.pct_count != 0 && s.sct.pct_count != s.set_count)
    show_message("WARNING: Possible file corruption - Incorrect number of PCTs", 12);

  std::snprintf(s.info, sizeof s.info, "%s  %s bytes.  %s", path.c_str(),
                size_text(s.file_size).c_str(), date_text(s.sct.first_pulse).c_str());
  s.words_per_echo = snd::words_per_echo(s.sct);
  return &s.sct;
}

const snd::Pct* read_pulse_set() {
  LoaderState& s = state();
  s.echoes_read = false;
  s.echoes_in_block = 0;
  if (!s.file || s.sets_read >= s.set_count) return nullptr;

  std::array<uint8_t, snd::kPctSize> raw{};
  if (!read_next(s, raw.data(), raw.size())) {
    show_message(
        "File Read Error (PCT). Probable file corruption. \nTerminating input for current file.",
        4);
    return nullptr;
  }
  ++s.sets_read;
  s.pct = snd::decode_pct(raw);
  // Records of no words (W wrapped to 0 in 16 bits) hold no echo, however many the PCT claims:
  // taken at its word, a damaged 1 MB file had the drawings run 3 x 10^9 empty echoes.
  if (s.words_per_echo == 0) s.pct.n_echoes = 0;

  const uint16_t n = s.pct.n_echoes;
  const std::size_t words = std::size_t{n} * s.words_per_echo;
  const long left = s.file_size - s.position;
  // Echo data the file cannot hold is damage, not a reason to allocate.
  if (words * 2 > static_cast<std::size_t>(left < 0 ? 0 : left)) {
    drop_echo_block(s);
    show_message(
        "File Read Error (Data). Probable file corruption. \nTerminating input for current file.",
        4);
    return &s.pct;
  }
  if (words > s.block.size() || (n > 0 && !s.block_present)) {
    try {
      s.block.assign(words, 0);
      s.block_present = true;
    } catch (const std::bad_alloc&) {
      drop_echo_block(s);
      show_message("Unable to allocate memory for this pulse set.\nToo many echoes", 4);
      return &s.pct;
    }
  }
  if (words > 0 && !read_next(s, s.block.data(), words * 2)) {
    drop_echo_block(s);
    show_message(
        "File Read Error (Data). Probable file corruption. \nTerminating input for current file.",
        4);
    return &s.pct;
  }
  s.echoes_read = true;
  s.echoes_in_block = n;
  return &s.pct;
}

bool has_echo_block() {
  return state().echoes_read;
}

std::span<const int16_t> echo_record(uint16_t e) {
  const LoaderState& s = state();
  if (!s.echoes_read || e >= s.echoes_in_block) return {};
  return std::span<const int16_t>(s.block).subspan(std::size_t{e} * s.words_per_echo,
                                                   s.words_per_echo);
}

uint16_t words_per_echo() {
  return state().words_per_echo;
}

uint16_t pulse_set_count() {
  return state().set_count;
}

const char* info_line() {
  return state().info;
}

uint16_t echo_capacity() {
  const LoaderState& s = state();
  if (!s.block_present || s.words_per_echo == 0) return 0;
  return static_cast<uint16_t>(s.block.size() / s.words_per_echo);
}

void close_sounding() {
  state().file.reset();
  current_file().loaded_index = 0;
}

}  // namespace nr
