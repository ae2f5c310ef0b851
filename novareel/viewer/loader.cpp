// The sounding loader: keeps the current file open between drawings, checks its header once per
// file, counts its pulse-set chain and reads the pulse sets one by one into a reused echo block.
#include "loader.h"

#include <array>
#include <bit>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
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

// Everything the loader keeps between requests; one for the run.
struct LoaderState {
  std::unique_ptr<std::FILE, FileCloser> file;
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

// Walks the chain from start, showing "Reading <name>" and a dot per hundred pulse sets.
int32_t count_pulse_sets(std::FILE* f, long start) {
  show_message(format("Reading %s", current_file().current_name.c_str()).c_str(), 7);
  return snd::count_chain(f, start, [](int) { snd::wwprint(kMessageWindow, "."); });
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
    std::rewind(s.file.get());
    std::fseek(s.file.get(), s.after_sct, SEEK_SET);
    return &s.sct;
  }

  // A file that fails its checks is closed again: loaded_index still names the file checked
  // before, and must not find this one open under that index.
  s.file.reset(std::fopen(path.c_str(), "rb"));
  if (!s.file) {
    show_message(format("Unable to open %s\nSkipping File", path.c_str()).c_str(), 4);
    return nullptr;
  }
  std::FILE* f = s.file.get();
  s.file_size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) s.file_size = std::ftell(f);
  if (s.file_size < 0) s.file_size = 0;
  std::rewind(f);

  std::array<uint8_t, snd::kSctSize> raw{};
  if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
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
  s.after_sct = std::ftell(f);
  const int32_t counted = count_pulse_sets(f, s.after_sct);
  s.set_count = static_cast<uint16_t>(counted);
  std::fseek(f, s.after_sct, SEEK_SET);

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
  std::FILE* f = s.file.get();

  std::array<uint8_t, snd::kPctSize> raw{};
  if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) {
    show_message(
        "File Read Error (PCT). Probable file corruption. \nTerminating input for current file.",
        4);
    return nullptr;
  }
  ++s.sets_read;
  s.pct = snd::decode_pct(raw);

  const uint16_t n = s.pct.n_echoes;
  const std::size_t words = std::size_t{n} * s.words_per_echo;
  const long position = std::ftell(f);
  const long left = position < 0 ? 0 : s.file_size - position;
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
  if (words > 0 && std::fread(s.block.data(), 2, words, f) != words) {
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
