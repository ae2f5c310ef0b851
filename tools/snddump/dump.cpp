// snddump: the text report of a sounding and its per-echo CSV, read through the sounding reader.
#include "dump.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "csv.h"
#include "echo_physics.h"

namespace snddump {
namespace {

using snd::kPctSize;
using snd::kSctSize;

constexpr uint64_t kChainStart = kSctSize;

// The echo CSV's columns, units in their names.
constexpr const char* kEchoColumns[] = {"file",
                                        "time_utc",
                                        "pset",
                                        "freq_hz",
                                        "tik",
                                        "mean_noise",
                                        "range_bin",
                                        "range_km",
                                        "colour_phase_rad",
                                        "echo_colour",
                                        "east_phase_rad",
                                        "east_baseline_m",
                                        "north_phase_rad",
                                        "north_baseline_m",
                                        "k_phase_rad",
                                        "east_km",
                                        "north_km",
                                        "doppler_mps",
                                        "quality"};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint16_t le_word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::optional<snd::Pct> pct_at(snd::SoundingReader& r, uint64_t pos) {
  const auto b = r.bytes_at(pos, kPctSize);
  if (b.size() != kPctSize) return std::nullopt;
  return snd::decode_pct(b.first<kPctSize>());
}

std::optional<uint16_t> word_at(snd::SoundingReader& r, uint64_t pos) {
  const auto b = r.bytes_at(pos, 2);
  if (b.size() != 2) return std::nullopt;
  return le_word(b.data());
}

// Text from the file, with control and non-ASCII bytes shown as \xNN so that a damaged header
// cannot send escape sequences to the terminal.
std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// A file name field with its extension, or "(none)" when empty.
std::string file_name(const std::string& name, const char* ext) {
  return name.empty() ? std::string("(none)") : printable(name) + ext;
}

// t in UTC by strftime's format, "?" when it has no calendar date.
std::string utc_text(int32_t t, const char* format) {
  std::time_t tt = t;
  std::tm tm{};
  char buf[64];
  if (!gmtime_r(&tt, &tm) || std::strftime(buf, sizeof buf, format, &tm) == 0) return "?";
  return buf;
}

std::string utc(int32_t t) {
  return utc_text(t, "%Y-%m-%d %H:%M:%S UTC");
}

// Collects the report's problem lines, to be written after the chain. A damaged file can have a
// problem for every pulse set: beyond kHeldBytes the lines wait in a temporary file instead.
class Problems {
 public:
  static constexpr std::size_t kHeldBytes = 1 << 16;

  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    ++count_;
    held_ += "  ";
    held_ += buf;
    held_ += '\n';
    if (held_.size() > kHeldBytes) spill();
  }
  int count() const { return count_; }

  // Writes every line in the order added.
  void write_to(std::FILE* out) {
    if (spool_) {
      spill();
      std::rewind(spool_.get());
      char buf[1 << 14];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, spool_.get())) > 0) std::fwrite(buf, 1, n, out);
    }
    std::fputs(held_.c_str(), out);
  }

 private:
  // Moves the held lines to the spool (kept in memory when no temporary file can be made).
  void spill() {
    if (!spool_ && !no_spool_) {
      spool_.reset(std::tmpfile());
      no_spool_ = !spool_;
    }
    if (!spool_) return;
    std::fwrite(held_.data(), 1, held_.size(), spool_.get());
    held_.clear();
  }

  std::string held_;
  File spool_;
  bool no_spool_ = false;
  int count_ = 0;
};

class Report {
 public:
  explicit Report(std::FILE* out) : out_(out) {}
  void field(const char* label, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fprintf(out_, "  %-44s %s\n", label, buf);
  }
  void heading(const char* h) { std::fprintf(out_, "\n%s\n", h); }
  std::FILE* out() const { return out_; }

 private:
  std::FILE* out_;
};

void write_header(Report& r, const snd::Sct& s) {
  r.heading("Sounding header (SCT)");
  r.field("Length :", "%u", s.length);
  r.field("Mode :", "%s", printable(s.mode).c_str());
  r.field("Site Code :", "%s", printable(s.site_code).c_str());
  r.field("Description :", "%s", printable(s.description).c_str());
  r.field("CRAM scenario", "%s  Rev %d", file_name(s.cram_name, ".crm").c_str(), s.cram_rev);
  r.field("SKY program", "%s  Rev %d", file_name(s.sky_name, ".320").c_str(), s.sky_rev);
  r.field("Sounding program", "%s  Rev %d", file_name(s.program_name, ".exe").c_str(),
          s.program_rev);
  r.field("Schedule file", "%s  Rev %d", file_name(s.schedule_name, ".sch").c_str(),
          s.schedule_rev);
  r.field("Configuration file", "%s  Rev %d", file_name(s.config_name, ".cfg").c_str(),
          s.config_rev);
  r.field("First Pulse :", "%" PRId32 "  (%s)", s.first_pulse, utc(s.first_pulse).c_str());
  r.field("Last Pulse :", "%" PRId32 "  (%s)", s.last_pulse, utc(s.last_pulse).c_str());
  r.field("Duration", "%lld s", static_cast<long long>(s.last_pulse) - s.first_pulse);
  r.field("Lost Echoes :", "%u", s.lost_echoes);
  r.field("Lost Pulses :", "%u", s.lost_pulses);
  r.field("High Power Tx status :", "0x%04X  (high volts %s, %s)", s.hptx_status,
          (s.hptx_status & 2) ? "on" : "off", (s.hptx_status & 4) ? "antenna" : "dummy load");
  r.field("Synthersizer status :", "0x%04X  (%s)", s.synth_status,
          (s.synth_status & 2) ? "remote" : "local");

  const int ns = snd::present_scenarios(s);
  r.heading("Scenarios");
  std::fprintf(r.out(),
               "  Scenario  Start    End     Tx  CRAM clock  Sample  Number of ADCs  HP Tx pulse"
               "  First ADC clock  ADC clocks  Calibration pulse  Tx Keys  Length  Pages\n");
  for (int k = 0; k < ns; ++k) {
    const snd::Scenario& c = s.scenarios[k];
    uint16_t len = snd::scenario_length(c);
    std::fprintf(r.out(),
                 "  %8d  0x%04X 0x%04X %5u  %10u  %6u  %14u  %11u  %15u  %10u  %17u  %7u  %6u  "
                 "%5u\n",
                 c.number, c.start_addr, c.end_addr, c.tx_rate, c.cram_clock, c.sample_rate,
                 c.n_adcs, c.hptx_index, c.first_adc_clock, c.adc_clocks, c.cal_index, c.tx_keys,
                 len, len >> 8);
  }
  if (ns == 0) std::fprintf(r.out(), "  (none present)\n");

  r.heading("Set-up");
  r.field("TSG Command word 1 :", "0x%04X", s.tsg_cmd1);
  r.field("TSG Command word 2 :", "0x%04X", s.tsg_cmd2);
  std::string offs;
  const int nadc = std::min<int>(s.scenarios[0].n_adcs, 8);
  for (int i = 0; i < nadc; ++i) offs += std::to_string(s.adc_offsets[i]) + " ";
  r.field("ADC Offsets :", "%s", offs.c_str());
  r.field("Threshold", "%.1f", s.threshold * 0.1);
  r.field("SKY command word 1 :", "0x%04X", s.sky_cmd1);
  r.field("SKY command word 2 :", "0x%04X", s.sky_cmd2);
  r.field("Maximum echoes per pulse", "%d", s.max_echoes);
  r.field("Coincidence", "%d", s.coincidence);
  r.field("Minimum range", "%d km", s.min_range);
  r.field("Maximum range", "%d km", s.max_range);
  r.field("Auto Gain Control (AGC) type :", "%d", s.agc_type);
  r.field("High", "%d %%", s.agc_high);
  r.field("Low", "%d %%", s.agc_low);
  r.field("Initial IF attenuation :", "%u dB", s.if_atten);
  r.field("Initial RF attenuation :", "%u dB", s.rf_atten);
  r.field("Detector bandwidth :", "%d kHz", s.detector_bw);
  r.field("Calibration signal attenuation :", "%d dB", s.cal_atten);
  r.field("High Power :", "%d dB", s.txdrive_high);
  r.field("Low Power :", "%d dB", s.txdrive_low);
  r.field("Number of receivers installed :", "%u", s.n_receivers);
  r.field("Pulses per set :", "%u", s.pulses_per_set);
  r.field("Idle tiks :", "%d", s.idle_tiks);
  r.field("Pulse Sets or Sets of Cycles per sounding :", "%d", s.sets_per_sounding);
  r.field("Sounding sweep type :", "%d", s.sweep_type);
  r.field("Ramps per sounding :", "%d", s.ramps_per_sounding);
  r.field("Ramp sweep type :", "%d", s.ramp_sweep_type);
  r.field("Sets per ramp :", "%d", s.sets_per_ramp);
  r.field("Cycles :", "%d", s.cycles);
  r.field("Tx antenna switch frequency :", "%" PRId32 " Hz", s.tx_switch_freq);
  r.field("Ramp length :", "%" PRId32 " Hz", s.ramp_length);
  r.field("Start :", "%" PRId32 " Hz", s.start_freq);
  r.field("Finish :", "%" PRId32 " Hz", s.finish_freq);
  r.field("Common Analog delay :", "%u us", s.analog_delay);
  r.field("Array orientation :", "%g deg", static_cast<double>(s.array_orientation));

  const int na = snd::antenna_count(s);
  r.heading("Antennas");
  std::fprintf(r.out(), "  Ant  Rx  Mux             X             Y             Z   Orientation\n");
  for (int k = 0; k < na; ++k) {
    const snd::Antenna& a = s.antennas[k];
    std::fprintf(r.out(), "  %3d %3d %4d  %12g  %12g  %12g  %12g\n", k, a.rx, a.mux,
                 static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.z),
                 static_cast<double>(a.orientation));
  }
  if (na == 0) std::fprintf(r.out(), "  (empty)\n");

  r.heading("Site and schedule");
  r.field("Location :", "%s %u %u' %u\"  %s %u %u' %u\"", printable(s.lat_hemi).c_str(), s.lat_deg,
          s.lat_min, s.lat_sec, printable(s.lon_hemi).c_str(), s.lon_deg, s.lon_min, s.lon_sec);
  r.field("PCT count", "%u%s", s.pct_count, s.pct_count ? "" : "  (not recorded)");
  std::string freqs;
  for (int i = 0; i < snd::freq_count(s); ++i) freqs += std::to_string(s.freq_table[i]) + " ";
  r.field("Frequency table :", "%s", freqs.empty() ? "(empty)" : freqs.c_str());
  std::string deltas;
  for (auto d : s.delta_freq) deltas += std::to_string(d) + " ";
  r.field("Delta frequencies :", "%s", deltas.c_str());
  for (int p = 0; p < snd::kMaxPulses; ++p) {
    const auto& m = s.multiplexing[p];
    char label[32];
    std::snprintf(label, sizeof label, "Multiplexing : pulse %d", p);
    r.field(label, "%d %d %d %d", m[0], m[1], m[2], m[3]);
  }

  r.heading("Derived");
  r.field("Words per echo (W)", "%u", snd::words_per_echo(s));
  r.field("Receivers shown (R)", "%d", snd::receivers_shown(s));
  r.field("Present scenarios", "%d", ns);
  r.field("Antennas", "%d", na);
  r.field("Frequencies", "%d", snd::freq_count(s));
}

void check_header(const snd::Sct& s, Problems& pr) {
  if (s.length != kSctSize)
    pr.add("SCT length word is %u, expected %zu: the layout may not match", s.length, kSctSize);
  const unsigned product = unsigned{s.pulses_per_set} * s.scenarios[1].n_adcs;
  if (product + 1 > 0xFFFF)
    pr.add("W = %u x %u + 1 wraps to %u in 16 bits", s.pulses_per_set, s.scenarios[1].n_adcs,
           snd::words_per_echo(s));
  if (s.scenarios[0].n_adcs != s.scenarios[1].n_adcs)
    pr.add("scenario ADC counts differ (0: %u, 1: %u): records sized from scenario 1",
           s.scenarios[0].n_adcs, s.scenarios[1].n_adcs);
  const char m = s.mode.empty()
                     ? '\0'
                     : static_cast<char>(std::toupper(static_cast<unsigned char>(s.mode[0])));
  if (m != 'I' && m != 'B' && m != 'P' && m != 'K')
    pr.add("mode \"%s\" is none of I, B, P, K", printable(s.mode).c_str());
}

// Lists the chain from the viewer's start and checks each record against its PCT.
void write_chain(Report& r, snd::SoundingReader& reader, Problems& pr) {
  const snd::Sct& s = reader.sct();
  const uint64_t size = reader.file_size();
  const uint16_t w = reader.words_per_echo();
  r.heading("Chain");
  std::fprintf(r.out(), "  %5s %10s %6s %6s %11s %11s %6s\n", "pset", "offset", "length", "index",
               "freq_hz", "tik", "echoes");
  uint64_t pos = kChainStart;
  int i = 0;
  while (pos < size) {
    const long long at = static_cast<long long>(pos);
    const long long left = static_cast<long long>(size - pos);
    if (left < 2) {
      pr.add("%lld stray byte at offset %lld after the last record", left, at);
      break;
    }
    const auto read = word_at(reader, pos);
    if (!read) {
      pr.add("the length word at offset %lld cannot be read", at);
      break;
    }
    const uint16_t word = *read;
    if (word == 0) {
      if (left > 2)
        pr.add("a zero length word at offset %lld ends the chain; %lld bytes after it are not read",
               at, left - 2);
      else
        pr.add("the chain ends with a zero length word at offset %lld", at);
      break;
    }
    if (word >= 0x8000) {
      pr.add("length word %u at offset %lld is 32768 or more and ends the chain (%lld bytes left)",
             word, at, left);
      break;
    }
    auto pct = pct_at(reader, pos);
    if (!pct) {
      pr.add("pulse set %d at offset %lld: PCT cut short (%lld of %zu bytes)", i, at, left,
             kPctSize);
      break;
    }
    std::fprintf(r.out(), "  %5d %10lld %6u %6u %11lld %11" PRId32 " %6u\n", i, at, pct->length,
                 pct->index, static_cast<long long>(pct->base_freq) * 100, pct->tik, pct->n_echoes);
    const long long expect = static_cast<long long>(kPctSize) + 2LL * w * pct->n_echoes;
    if (pct->length != expect)
      pr.add("pulse set %d: length %u, but 22 + %u echoes x %u bytes is %lld", i, pct->length,
             pct->n_echoes, 2u * w, expect);
    if (pct->index != i) pr.add("pulse set %d: index %u", i, pct->index);
    if (pos + pct->length > size) {
      pr.add(
          "pulse set %d at offset %lld: record of %u bytes runs %lld bytes past the end of the "
          "file",
          i, at, pct->length, static_cast<long long>(pos + pct->length - size));
      break;
    }
    pos += pct->length;
    ++i;
  }

  const int32_t count = reader.chain_records();
  const snd::ChainCount checked = reader.count_chain_checked(s.length);
  r.heading("Counts");
  r.field("Pulse sets (chain from offset 666)", "%" PRId32, count);
  if (count != reader.pulse_set_count())
    r.field("Pulse sets the viewer keeps (16-bit count)", "%u", reader.pulse_set_count());
  r.field("Checked count (chain from SCT length)", "%" PRId32, checked.count);
  if (s.pct_count != 0 && s.pct_count != count)
    pr.add("pct_count is %u but the chain holds %" PRId32 " pulse sets", s.pct_count, count);
  if (checked.problem == snd::ChainProblem::SizeError)
    pr.add("checked count from offset %u stops at %" PRId32 ": size error of %ld bytes", s.length,
           checked.count, checked.excess);
  else if (checked.problem == snd::ChainProblem::PositionError)
    pr.add("checked count from offset %u stops at %" PRId32 ": a position cannot be set", s.length,
           checked.count);
}

}  // namespace

std::optional<std::string> not_a_sounding(snd::SoundingReader& reader, snd::OpenStatus opened) {
  if (opened != snd::OpenStatus::Ok)
    return "not a sounding file (shorter than the 666-byte header)";
  const snd::Sct& s = reader.sct();
  if (s.length == kSctSize) return std::nullopt;
  if (auto pct = pct_at(reader, kChainStart)) {
    const long long expect =
        static_cast<long long>(kPctSize) + 2LL * reader.words_per_echo() * pct->n_echoes;
    if (pct->index == 0 && pct->length == expect && kChainStart + pct->length <= reader.file_size())
      return std::nullopt;
  }
  char buf[128];
  std::snprintf(buf, sizeof buf,
                "not a sounding file (header length %u, not 666, and no pulse set follows it)",
                s.length);
  return std::string(buf);
}

int write_report(snd::SoundingReader& reader, std::FILE* out) {
  if (!reader.is_open()) {
    std::fprintf(out, "\nProblems\n  the 666-byte header cannot be read\n");
    return 1;
  }
  Problems pr;
  Report r(out);
  write_header(r, reader.sct());
  check_header(reader.sct(), pr);
  write_chain(r, reader, pr);
  r.heading("Problems");
  pr.write_to(out);
  if (pr.count() == 0) std::fprintf(out, "  none found\n");
  return pr.count();
}

const char* position_quality(double east_km, double north_km, double range_km) {
  const double horizontal = std::hypot(east_km, north_km);
  if (!std::isfinite(horizontal) || horizontal > range_km) return "impossible";
  static const double kSinMaxZenith = std::sin(kMaxZenithDeg * std::numbers::pi / 180.0);
  if (horizontal > range_km * kSinMaxZenith) return "off_vertical";
  return "ok";
}

namespace {

// The physics' range of a range bin (what the viewer places echoes with), and the range as
// printed: range_bin x 15 / 100, so 3114 prints as 467.1.
double physics_range_km(uint16_t bin) {
  return bin * snd::kKmPerBin;
}
double printed_range_km(uint16_t bin) {
  return bin * 15 / 100.0;
}

// A batch of pulse sets copied out of the reader: their PCTs and all their echo words in one
// buffer. Its vectors are kept from batch to batch, so reading allocates nothing once they have
// grown.
struct BatchSet {
  snd::Pct pct;
  int32_t index;
  std::size_t first_word;
  uint16_t echoes;
};
struct Batch {
  std::vector<BatchSet> sets;
  std::vector<int16_t> words;
  std::size_t echoes = 0;
  void clear() {
    sets.clear();
    words.clear();
    echoes = 0;
  }
};

// What the rows of one file share.
struct RowContext {
  snd::PhaseCodes codes;
  uint16_t tx_rate;
  uint16_t words_per_echo;
  std::string file;      // as a CSV field
  std::string time_utc;  // the sounding's first pulse, ISO 8601
};

// The CSV rows of the pulse sets sets[from, to) of a batch.
void echo_rows(const Batch& batch, std::size_t from, std::size_t to, const RowContext& ctx,
               CsvRows& csv) {
  RealText east_baseline, north_baseline;
  CsvRows prefix;  // the fields a pulse set's rows begin with
  const uint16_t w = ctx.words_per_echo;
  for (std::size_t k = from; k < to; ++k) {
    const BatchSet& ps = batch.sets[k];
    prefix.clear();
    prefix.text(ctx.file);
    prefix.text(ctx.time_utc);
    prefix.integer(ps.index);
    prefix.integer(int64_t{ps.pct.base_freq} * 100);
    prefix.integer(ps.pct.tik);
    prefix.integer(ps.pct.mean_noise);
    const double freq = static_cast<double>(ps.pct.base_freq) * 100.0;
    for (std::size_t e = 0; e < ps.echoes; ++e) {
      const std::span<const int16_t> echo(batch.words.data() + ps.first_word + e * w, w);
      const uint16_t bin = snd::range_bin(echo);
      const double range_km = physics_range_km(bin);
      const snd::EchoQuantities q =
          snd::echo_quantities(ctx.codes, ctx.tx_rate, range_km, freq, echo);
      csv.text(prefix.view());
      csv.integer(bin);
      csv.real(printed_range_km(bin));
      csv.real(q.colour_phase);
      csv.integer(q.colour);
      csv.real(q.east.phase);
      csv.real(q.east.baseline, east_baseline);
      csv.real(q.north.phase);
      csv.real(q.north.baseline, north_baseline);
      csv.real(q.k_phase);
      csv.real(q.position.east_km);
      csv.real(q.position.north_km);
      csv.integer(q.doppler);
      csv.text(position_quality(q.position.east_km, q.position.north_km, range_km));
      csv.end_row();
    }
  }
}

// Pulse sets are read a batch at a time. A large batch is formatted by several threads while
// the next one is read, each thread taking a consecutive share into a buffer of its own; the
// shares are then written in order, so the output is what one thread would write.
constexpr std::size_t kBatchSets = 1024;
constexpr std::size_t kBatchWords = std::size_t{1} << 20;  // 2 MB of echo words at most
constexpr std::size_t kEchoesPerThread = 2048;             // a smaller batch is formatted at once
constexpr unsigned kMaxThreads = 6;

unsigned format_threads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

// Starts formatting the rows of a batch into parts; they are complete when the threads returned
// have ended (none are returned for a small batch, which is formatted before the return).
std::vector<std::jthread> start_batch(const Batch& batch, const RowContext& ctx,
                                      std::vector<CsvRows>& parts) {
  const std::size_t n = batch.sets.size();
  const std::size_t shares = std::min({batch.echoes / kEchoesPerThread, n, parts.size()});
  std::vector<std::jthread> threads;
  if (shares <= 1) {
    echo_rows(batch, 0, n, ctx, parts[0]);
    return threads;
  }
  std::size_t from = 0;
  for (std::size_t t = 0; t < shares; ++t) {
    const std::size_t to = n * (t + 1) / shares;
    threads.emplace_back(
        [=, &batch, &ctx, &part = parts[t]] { echo_rows(batch, from, to, ctx, part); });
    from = to;
  }
  return threads;
}

// Why reading stopped at a pulse set, as told on standard error.
std::string stop_reason(const snd::PulseSetView& v) {
  const std::string at = " of pulse set " + std::to_string(v.index);
  switch (v.status) {
    case snd::PulseSetStatus::PctUnreadable:
      return "PCT" + at + " cannot be read; input ends";
    case snd::PulseSetStatus::EchoDataUnreadable:
      return "echo data" + at + " cannot be read; input ends";
    case snd::PulseSetStatus::TooManyEchoes:
      return "echoes" + at + " exceed the viewer's 65,535-byte echo block; input ends";
    default:
      return {};
  }
}

}  // namespace

int write_echoes(snd::SoundingReader& reader, std::FILE* out, std::FILE* err,
                 const std::string& name, bool header) {
  if (header) {
    CsvRows head;
    for (const char* column : kEchoColumns) head.text(column);
    head.end_row();
    head.write_to(out);
  }
  if (!reader.is_open()) {
    std::fprintf(err, "snddump: %s: the 666-byte header cannot be read\n", name.c_str());
    return 1;
  }
  const snd::Sct& s = reader.sct();
  int problems = 0;
  if (s.length != kSctSize) {
    std::fprintf(err, "snddump: %s: SCT length word is %u, expected 666\n", name.c_str(), s.length);
    ++problems;
  }
  // W wrapped to 0 in 16 bits: the pulse sets' records hold no echo, so the rows stay empty;
  // say why.
  if (reader.words_per_echo() == 0) {
    std::fprintf(err, "snddump: %s: words per echo (W) is 0: echo records hold nothing, no rows\n",
                 name.c_str());
    ++problems;
  }
  const RowContext ctx{snd::phase_codes(s), s.scenarios[1].tx_rate, reader.words_per_echo(),
                       csv_field(name), utc_text(s.first_pulse, "%Y-%m-%dT%H:%M:%SZ")};
  reader.rewind();
  Batch batches[2];
  std::vector<CsvRows> parts(format_threads());
  std::string stopped;  // why reading stopped, told after the rows before it
  auto read_batch = [&](Batch& batch) {
    batch.clear();
    while (stopped.empty() && batch.sets.size() < kBatchSets && batch.words.size() < kBatchWords) {
      const snd::PulseSetView v = reader.next();
      if (v.status == snd::PulseSetStatus::EndOfChain) break;
      if (!v.ok()) {
        stopped = "snddump: " + name + ": " + stop_reason(v) + "\n";
        break;
      }
      batch.sets.push_back({v.pct, v.index, batch.words.size(), v.echo_count});
      batch.words.insert(batch.words.end(), v.echoes.begin(), v.echoes.end());
      batch.echoes += v.echo_count;
    }
  };
  read_batch(batches[0]);
  for (int cur = 0; !batches[cur].sets.empty(); cur = 1 - cur) {
    {
      const auto running = start_batch(batches[cur], ctx, parts);
      read_batch(batches[1 - cur]);
    }
    for (auto& part : parts) part.write_to(out);
  }
  if (!stopped.empty()) {
    std::fputs(stopped.c_str(), err);
    ++problems;
  }
  return problems;
}

namespace {

const char* const kHelp =
    "Usage: snddump [--echoes] FILE...\n"
    "Prints sounding files in plain text: the header (SCT) fields with their labels, the\n"
    "derived sizes, the pulse-set chain (offset, length, index, frequency, tik and echoes of\n"
    "each pulse set) and every problem found, one report after another. A FILE of - is\n"
    "standard input, read into memory up to 256 MiB (268435456 bytes); a pipe or other\n"
    "file that is not a regular file is read the same way.\n"
    "\n"
    "  --echoes   print one CSV row per echo instead, after one header row naming the\n"
    "             columns: file (the name given, so that several files' rows can be\n"
    "             joined; in double quotes, quotes doubled, when it holds a comma, a\n"
    "             quote or a line break), time_utc (the sounding's first pulse, ISO 8601,\n"
    "             so that rows sort by time), pset, freq_hz (base_freq x 100), tik,\n"
    "             mean_noise, range_bin, range_km (range_bin x 15 / 100), colour_phase_rad,\n"
    "             echo_colour, east_phase_rad, east_baseline_m, north_phase_rad,\n"
    "             north_baseline_m, k_phase_rad, east_km, north_km (arrival position),\n"
    "             doppler_mps, quality (impossible: the arrival position lies farther from\n"
    "             the site than the range, a direction cosine over 1; off_vertical: more\n"
    "             than 45 degrees from the vertical; ok otherwise).\n"
    "             Phases are in radians, baselines in metres, velocities in m/s; floats\n"
    "             are written in the shortest form that reads back to the same double.\n"
    "             Pulse sets are read as the viewer reads them: the chain is counted from\n"
    "             offset 666 in 16 bits (a chain of 65,536 records or more keeps the\n"
    "             count's remainder), then that many pulse sets are read in order; reading\n"
    "             stops where a PCT or its echoes cannot be read or a pulse set's echoes\n"
    "             exceed 65,535 bytes (reported on standard error).\n"
    "  --         every argument after it is a file\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "A file is taken as a sounding when it holds at least the 666-byte header and either\n"
    "the header's length word is 666 or a plausible first pulse set follows the header\n"
    "(index 0, length 22 + echoes x 2W, inside the file). Otherwise snddump prints one\n"
    "line for it and goes on with the next file.\n"
    "Exit status: 0 done (problems found in a sounding are reported, not failures), 1 a\n"
    "file cannot be opened or read or the output cannot be written, 2 usage error or not a\n"
    "sounding; with several files, the largest of theirs.\n";

// Reads a stream whole into memory, up to kStdinLimit bytes. False when it holds more or a
// read fails (errno_value tells which: EFBIG for too much).
bool read_stream(std::FILE* in, std::vector<uint8_t>& bytes, int& errno_value) {
  bytes.clear();
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kChunk);
    const std::size_t got = std::fread(bytes.data() + at, 1, kChunk, in);
    bytes.resize(at + got);
    if (bytes.size() > kStdinLimit) {
      errno_value = EFBIG;
      return false;
    }
    if (got < kChunk) break;
  }
  if (std::ferror(in)) {
    errno_value = errno ? errno : EIO;
    return false;
  }
  return true;
}

// One file of a run: opened, recognised and dumped. Returns its exit status.
int dump_one(const std::string& path, bool echoes, bool first, std::FILE* in, std::FILE* out,
             std::FILE* err, snd::SoundingReader& reader, std::vector<uint8_t>& memory) {
  const bool from_stdin = path == "-";
  std::error_code ec;
  if (!from_stdin && std::filesystem::is_directory(path, ec)) {
    std::fprintf(err, "snddump: %s: is a directory\n", path.c_str());
    return 1;
  }
  snd::OpenStatus opened = snd::OpenStatus::NotRegularFile;
  if (!from_stdin) opened = reader.open(path, snd::SctCheck::None);
  if (opened == snd::OpenStatus::CannotOpen) {
    std::fprintf(err, "snddump: %s: cannot open: %s\n", path.c_str(),
                 reader.open_error_text().c_str());
    return 1;
  }
  if (opened == snd::OpenStatus::NotRegularFile) {  // standard input, a pipe, a device
    File opened_stream;
    std::FILE* stream = in;
    if (!from_stdin) {
      opened_stream.reset(std::fopen(path.c_str(), "rb"));
      if (!opened_stream) {
        std::fprintf(err, "snddump: %s: cannot open: %s\n", path.c_str(), std::strerror(errno));
        return 1;
      }
      stream = opened_stream.get();
    }
    int why = 0;
    if (!read_stream(stream, memory, why)) {
      if (why == EFBIG)
        std::fprintf(err, "snddump: %s: more than the %zu bytes read from a stream\n", path.c_str(),
                     kStdinLimit);
      else
        std::fprintf(err, "snddump: %s: cannot read: %s\n", path.c_str(), std::strerror(why));
      return 1;
    }
    opened = reader.open(std::span<const uint8_t>(memory), snd::SctCheck::None);
  }
  if (auto why = not_a_sounding(reader, opened)) {
    std::fprintf(err, "snddump: %s: %s\n", path.c_str(), why->c_str());
    return 2;
  }
  if (echoes) {
    write_echoes(reader, out, err, path, false);
  } else {
    if (!first) std::fputc('\n', out);
    std::fprintf(out, "File %s  (%llu bytes)\n", printable(path).c_str(),
                 static_cast<unsigned long long>(reader.file_size()));
    write_report(reader, out);
  }
  return 0;
}

}  // namespace

int run(std::span<const std::string> args, std::FILE* in, std::FILE* out, std::FILE* err) {
  bool echoes = false;
  bool options_done = false;
  std::vector<std::string> paths;
  for (const auto& a : args) {
    if (options_done || a == "-" || a.empty() || a[0] != '-') {
      paths.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--help") {
      std::fputs(kHelp, out);
      return 0;
    } else if (a == "--version") {
      std::fprintf(out, "%s\n", kVersion);
      return 0;
    } else if (a == "--echoes") {
      echoes = true;
    } else {
      std::fprintf(err, "snddump: unknown option %s (try --help)\n", a.c_str());
      return 2;
    }
  }
  if (paths.empty()) {
    std::fprintf(err, "snddump: no file given (try --help)\n");
    return 2;
  }
  if (echoes) {
    CsvRows head;
    for (const char* column : kEchoColumns) head.text(column);
    head.end_row();
    head.write_to(out);
  }
  snd::SoundingReader reader;
  std::vector<uint8_t> memory;  // a stream's bytes
  int status = 0;
  bool first = true;
  for (const auto& path : paths) {
    status = std::max(status, dump_one(path, echoes, first, in, out, err, reader, memory));
    first = false;
    // A full disk or a closed pipe must not pass for a complete dump.
    if (std::fflush(out) != 0 || std::ferror(out)) {
      std::fprintf(err, "snddump: cannot write the output\n");
      return 1;
    }
  }
  return status;
}

}  // namespace snddump
