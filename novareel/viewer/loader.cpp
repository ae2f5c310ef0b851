// The sounding loader on the sounding reader: keeps the current file open between drawings,
// checks its header once per file, shows what the reader found as the viewer's messages, and
// hands out the pulse sets one by one.
#include "loader.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "sounding_reader.h"

namespace nr {

// Everything the loader keeps between requests; one per viewer.
struct LoaderState {
  snd::SoundingReader reader;
  std::string info;  // the info line, at most kInfoLength characters
  snd::Pct pct;
  std::span<const int16_t> echoes;  // the block of the pulse set read last
  bool echoes_read = false;         // that pulse set's echoes are in the block
  uint16_t capacity = 0;            // echoes the block holds, kept across pulse sets and files
};

void LoaderStateDeleter::operator()(LoaderState* s) const {
  delete s;
}

ViewerCore::ViewerCore() : loader(new LoaderState) {}

namespace {

constexpr std::size_t kInfoLength = 259;
// The chain walk shows a dot for every hundred pulse sets counted.
constexpr int32_t kSetsPerDot = 100;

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
std::string size_text(uint64_t size) {
  if (size <= INT32_MAX) return snd::lcommas(static_cast<int32_t>(size));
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

// "Reading <name>" and the dots of the chain walk the reader made: one each time the count
// reached a multiple of a hundred, and one more when the walk ended on such a count (0 too).
void show_chain_walk(ViewerCore& v, int32_t records) {
  show_message(v, format("Reading %s", v.current_file.current_name.c_str()).c_str(), 7);
  const int32_t dots = records / kSetsPerDot + (records % kSetsPerDot == 0 ? 1 : 0);
  for (int32_t i = 0; i < dots; ++i) snd::wwprint(kMessageWindow, ".");
}

void drop_echo_block(LoaderState& s) {
  s.echoes = {};
  s.echoes_read = false;
  s.capacity = 0;
}

}  // namespace

const snd::Sct* open_sounding(ViewerCore& v) {
  LoaderState& s = *v.loader;
  CurrentFile& cf = v.current_file;
  const std::string path = cf.data_dir + cf.current_name;

  if (on_skip_list(v.skip_list, path)) {
    show_message(v, format("Skipping %s", path.c_str()).c_str(), 14);
    return nullptr;
  }

  s.echoes_read = false;
  s.echoes = {};
  if (s.reader.is_open() && cf.loaded_index == cf.current_index) {
    s.reader.rewind();
    return &s.reader.sct();
  }

  // A file that fails its checks is closed again: loaded_index still names the file checked
  // before, and must not find this one open under that index.
  switch (s.reader.open(path)) {
    case snd::OpenStatus::Ok:
      break;
    case snd::OpenStatus::CannotOpen:
      show_message(v, format("Unable to open %s\nSkipping File", path.c_str()).c_str(), 4);
      return nullptr;
    case snd::OpenStatus::NotRegularFile:  // opens, but holds no SCT to read
    case snd::OpenStatus::SctUnreadable:
      show_message(v, format("Unable to read SCT %s\nSkipping File", path.c_str()).c_str(), 4);
      return nullptr;
    case snd::OpenStatus::SctLength:
      show_message(v, "Unexpected Length of SCT! (Not datafile?)\nSkipping File", 12);
      return nullptr;
  }

  cf.loaded_index = cf.current_index;
  show_chain_walk(v, s.reader.chain_records());
  if (s.reader.pct_count_mismatch())
    show_message(v, "WARNING: Possible file corruption - Incorrect number of PCTs", 12);

  s.info = format("%s  %s bytes.  %s", path.c_str(), size_text(s.reader.file_size()).c_str(),
                  date_text(s.reader.sct().first_pulse).c_str());
  if (s.info.size() > kInfoLength) s.info.resize(kInfoLength);
  return &s.reader.sct();
}

const snd::Pct* read_pulse_set(ViewerCore& v) {
  LoaderState& s = *v.loader;
  s.echoes_read = false;
  s.echoes = {};
  if (!s.reader.is_open()) return nullptr;
  const snd::PulseSetView set = s.reader.next();
  switch (set.status) {
    case snd::PulseSetStatus::EndOfChain:
      return nullptr;
    case snd::PulseSetStatus::PctUnreadable:
      show_message(v,
                   "File Read Error (PCT). Probable file corruption. \nTerminating input for "
                   "current file.",
                   4);
      return nullptr;
    case snd::PulseSetStatus::TooManyEchoes:
      s.pct = set.pct;
      drop_echo_block(s);
      show_message(v, "Unable to allocate memory for this pulse set.\nToo many echoes", 4);
      return &s.pct;
    case snd::PulseSetStatus::EchoDataUnreadable:
      s.pct = set.pct;
      drop_echo_block(s);
      show_message(v,
                   "File Read Error (Data). Probable file corruption. \nTerminating input for "
                   "current file.",
                   4);
      return &s.pct;
    case snd::PulseSetStatus::Ok:
      break;
  }
  s.pct = set.pct;
  s.pct.n_echoes = set.echo_count;  // records of no words hold no echo
  s.echoes = set.echoes;
  s.echoes_read = true;
  if (set.echo_count > s.capacity) s.capacity = set.echo_count;
  return &s.pct;
}

bool has_echo_block(const ViewerCore& v) {
  return v.loader->echoes_read;
}

std::span<const int16_t> echo_block(const ViewerCore& v) {
  return v.loader->echoes;
}

std::span<const int16_t> echo_record(const ViewerCore& v, uint16_t e) {
  const LoaderState& s = *v.loader;
  const std::size_t w = s.reader.is_open() ? s.reader.words_per_echo() : 0;
  if (!s.echoes_read || w == 0 || (std::size_t{e} + 1) * w > s.echoes.size()) return {};
  return s.echoes.subspan(std::size_t{e} * w, w);
}

uint16_t words_per_echo(const ViewerCore& v) {
  return v.loader->reader.is_open() ? v.loader->reader.words_per_echo() : 0;
}

uint16_t pulse_set_count(const ViewerCore& v) {
  return v.loader->reader.is_open() ? v.loader->reader.pulse_set_count() : 0;
}

const char* info_line(const ViewerCore& v) {
  return v.loader->info.c_str();
}

uint16_t echo_capacity(const ViewerCore& v) {
  return v.loader->capacity;
}

void close_sounding(ViewerCore& v) {
  v.loader->reader.close();
  v.current_file.loaded_index = 0;
}

}  // namespace nr
