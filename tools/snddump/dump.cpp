// snddump: the text report of a sounding file and its per-echo CSV.
#include "dump.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "csv.h"
#include "echo_physics.h"

namespace snddump {
namespace {

using snd::kPctSize;
using snd::kSctSize;

constexpr long kChainStart = static_cast<long>(kSctSize);

// The echo CSV's columns, units in their names.
constexpr const char* kEchoColumns[] = {"file",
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
                                        "doppler_mps"};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::optional<snd::Pct> pct_at(std::FILE* f, long pos) {
  std::array<uint8_t, kPctSize> b;
  if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(b.data(), 1, b.size(), f) != b.size())
    return std::nullopt;
  return snd::decode_pct(b);
}

std::optional<uint16_t> word_at(std::FILE* f, long pos) {
  uint8_t b[2];
  if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(b, 1, 2, f) != 2) return std::nullopt;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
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

std::string utc(int32_t t) {
  std::time_t tt = t;
  std::tm tm{};
  char buf[64];
  if (!gmtime_r(&tt, &tm) || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm) == 0)
    return "?";
  return buf;
}

// Collects the report's problem lines.
class Problems {
 public:
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    lines_.emplace_back(buf);
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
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
void write_chain(Report& r, std::FILE* f, long size, const snd::Sct& s, Problems& pr) {
  const uint16_t w = snd::words_per_echo(s);
  r.heading("Chain");
  std::fprintf(r.out(), "  %5s %10s %6s %6s %11s %11s %6s\n", "pset", "offset", "length", "index",
               "freq_hz", "tik", "echoes");
  long pos = kChainStart;
  int i = 0;
  while (pos < size) {
    if (size - pos < 2) {
      pr.add("%ld stray byte at offset %ld after the last record", size - pos, pos);
      break;
    }
    const auto read = word_at(f, pos);
    if (!read) {
      pr.add("the length word at offset %ld cannot be read", pos);
      break;
    }
    const uint16_t word = *read;
    if (word == 0) {
      if (size - pos > 2)
        pr.add("a zero length word at offset %ld ends the chain; %ld bytes after it are not read",
               pos, size - pos - 2);
      else
        pr.add("the chain ends with a zero length word at offset %ld", pos);
      break;
    }
    if (word >= 0x8000) {
      pr.add("length word %u at offset %ld is 32768 or more and ends the chain (%ld bytes left)",
             word, pos, size - pos);
      break;
    }
    auto pct = pct_at(f, pos);
    if (!pct) {
      pr.add("pulse set %d at offset %ld: PCT cut short (%ld of %zu bytes)", i, pos, size - pos,
             kPctSize);
      break;
    }
    std::fprintf(r.out(), "  %5d %10ld %6u %6u %11lld %11" PRId32 " %6u\n", i, pos, pct->length,
                 pct->index, static_cast<long long>(pct->base_freq) * 100, pct->tik, pct->n_echoes);
    const long long expect = static_cast<long long>(kPctSize) + 2LL * w * pct->n_echoes;
    if (pct->length != expect)
      pr.add("pulse set %d: length %u, but 22 + %u echoes x %u bytes is %lld", i, pct->length,
             pct->n_echoes, 2u * w, expect);
    if (pct->index != i) pr.add("pulse set %d: index %u", i, pct->index);
    if (pos + pct->length > size) {
      pr.add(
          "pulse set %d at offset %ld: record of %u bytes runs %ld bytes past the end of the file",
          i, pos, pct->length, pos + pct->length - size);
      break;
    }
    pos += pct->length;
    ++i;
  }

  const int32_t count = snd::count_chain(f, kChainStart);
  const snd::ChainCount checked = snd::count_chain_checked(f, s.length, size);
  r.heading("Counts");
  r.field("Pulse sets (chain from offset 666)", "%" PRId32, count);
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

long file_size_of(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

}  // namespace

std::optional<std::string> not_a_sounding(std::FILE* f, long file_size) {
  snd::Sct s;
  if (file_size < static_cast<long>(kSctSize) || !snd::read_sct(f, s))
    return "not a sounding file (shorter than the 666-byte header)";
  if (s.length == kSctSize) return std::nullopt;
  auto pct = pct_at(f, kChainStart);
  if (pct) {
    const long long expect =
        static_cast<long long>(kPctSize) + 2LL * snd::words_per_echo(s) * pct->n_echoes;
    if (pct->index == 0 && pct->length == expect && kChainStart + pct->length <= file_size)
      return std::nullopt;
  }
  char buf[128];
  std::snprintf(buf, sizeof buf,
                "not a sounding file (header length %u, not 666, and no pulse set follows it)",
                s.length);
  return std::string(buf);
}

int write_report(std::FILE* f, long file_size, std::FILE* out) {
  snd::Sct s;
  Problems pr;
  Report r(out);
  if (!snd::read_sct(f, s)) {
    std::fprintf(out, "\nProblems\n  the 666-byte header cannot be read\n");
    return 1;
  }
  write_header(r, s);
  check_header(s, pr);
  write_chain(r, f, file_size, s, pr);
  r.heading("Problems");
  for (const auto& l : pr.lines()) std::fprintf(out, "  %s\n", l.c_str());
  if (pr.lines().empty()) std::fprintf(out, "  none found\n");
  return static_cast<int>(pr.lines().size());
}

namespace {

// The CSV rows of consecutive pulse sets, the first of them being pulse set first_index.
void echo_rows(std::span<const snd::PulseSet> sets, int32_t first_index, snd::PhaseCodes codes,
               uint16_t tx_rate, const std::string& file, CsvRows& csv) {
  RealText east_baseline, north_baseline;
  CsvRows prefix;  // the fields a pulse set's rows begin with
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const snd::PulseSet& ps = sets[k];
    prefix.clear();
    prefix.text(file);
    prefix.integer(first_index + static_cast<int64_t>(k));
    prefix.integer(int64_t{ps.pct.base_freq} * 100);
    prefix.integer(ps.pct.tik);
    prefix.integer(ps.pct.mean_noise);
    const double freq = static_cast<double>(ps.pct.base_freq) * 100.0;
    for (std::size_t e = 0; e < ps.echo_count(); ++e) {
      const auto echo = ps.echo(e);
      const uint16_t bin = snd::range_bin(echo);
      const double range_km = bin * snd::kKmPerBin;
      const snd::EchoQuantities ph = snd::echo_quantities(codes, tx_rate, range_km, freq, echo);
      csv.text(prefix.view());
      csv.integer(bin);
      csv.real(range_km);
      csv.real(ph.colour_phase);
      csv.integer(ph.colour);
      csv.real(ph.east.phase);
      csv.real(ph.east.baseline, east_baseline);
      csv.real(ph.north.phase);
      csv.real(ph.north.baseline, north_baseline);
      csv.real(ph.k_phase);
      csv.real(ph.position.east_km);
      csv.real(ph.position.north_km);
      csv.integer(ph.doppler);
      csv.end_row();
    }
  }
}

// Pulse sets are read a batch at a time. A large batch is formatted by several threads while
// the next one is read, each thread taking a consecutive share into a buffer of its own; the
// shares are then written in order, so the output is what one thread would write.
constexpr std::size_t kBatchSets = 1024;
constexpr std::size_t kEchoesPerThread = 2048;  // a smaller batch is formatted at once
constexpr unsigned kMaxThreads = 6;

unsigned format_threads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

// Starts formatting the rows of sets into parts; they are complete when the threads returned
// have ended (none are returned for a small batch, which is formatted before the return).
std::vector<std::jthread> start_batch(std::span<const snd::PulseSet> sets, int32_t first_index,
                                      snd::PhaseCodes codes, uint16_t tx_rate,
                                      const std::string& file, std::vector<CsvRows>& parts) {
  std::size_t echoes = 0;
  for (const auto& ps : sets) echoes += ps.echo_count();
  const std::size_t shares = std::min({echoes / kEchoesPerThread, sets.size(), parts.size()});
  std::vector<std::jthread> threads;
  if (shares <= 1) {
    echo_rows(sets, first_index, codes, tx_rate, file, parts[0]);
    return threads;
  }
  std::size_t from = 0;
  for (std::size_t t = 0; t < shares; ++t) {
    const std::size_t to = sets.size() * (t + 1) / shares;
    const auto share = sets.subspan(from, to - from);
    const int32_t index = first_index + static_cast<int32_t>(from);
    threads.emplace_back(
        [=, &file, &part = parts[t]] { echo_rows(share, index, codes, tx_rate, file, part); });
    from = to;
  }
  return threads;
}

}  // namespace

int write_echoes(std::FILE* f, std::FILE* out, std::FILE* err, const std::string& name) {
  snd::Sct s;
  if (!snd::read_sct(f, s)) {
    std::fprintf(err, "snddump: %s: the 666-byte header cannot be read\n", name.c_str());
    return 1;
  }
  int problems = 0;
  if (s.length != kSctSize) {
    std::fprintf(err, "snddump: %s: SCT length word is %u, expected 666\n", name.c_str(), s.length);
    ++problems;
  }
  const uint16_t w = snd::words_per_echo(s);
  const uint16_t tx_rate = s.scenarios[1].tx_rate;
  const snd::PhaseCodes codes = snd::phase_codes(s);
  const int32_t count = snd::count_chain(f, kChainStart);
  std::fseek(f, kChainStart, SEEK_SET);
  {
    CsvRows head;
    for (const char* column : kEchoColumns) head.text(column);
    head.end_row();
    head.write_to(out);
  }
  // W wrapped to 0 in 16 bits: the pulse sets' records hold no echo (none are counted), so the
  // rows stay empty; say why.
  if (w == 0) {
    std::fprintf(err, "snddump: %s: words per echo (W) is 0: echo records hold nothing, no rows\n",
                 name.c_str());
    ++problems;
  }
  const std::string file = csv_field(printable(name));
  const std::size_t batch_sets = std::min<std::size_t>(kBatchSets, std::max(count, 0));
  std::vector<snd::PulseSet> batches[2] = {std::vector<snd::PulseSet>(batch_sets),
                                           std::vector<snd::PulseSet>(batch_sets)};
  std::vector<CsvRows> parts(format_threads());
  std::string stopped;  // why reading stopped, told after the rows before it
  // Reads up to a batch of pulse sets from pulse set first on; returns how many were read.
  auto read_batch = [&](std::vector<snd::PulseSet>& batch, int32_t first) {
    std::size_t n = 0;
    for (; stopped.empty() && n < batch.size() && first + static_cast<int32_t>(n) < count; ++n) {
      const snd::ReadStatus st = snd::read_pulse_set(f, w, batch[n]);
      if (st == snd::ReadStatus::Ok) continue;
      stopped = "snddump: " + name + ": " + (st == snd::ReadStatus::NoPct ? "PCT" : "echo data") +
                " of pulse set " + std::to_string(first + static_cast<int32_t>(n)) +
                " cannot be read; input ends\n";
      break;
    }
    return n;
  };
  int32_t first = 0;
  std::size_t n = read_batch(batches[0], first);
  for (int cur = 0; n > 0; cur = 1 - cur) {
    const int32_t next = first + static_cast<int32_t>(n);
    std::size_t next_n = 0;
    {
      const auto running = start_batch(std::span<const snd::PulseSet>(batches[cur].data(), n),
                                       first, codes, tx_rate, file, parts);
      next_n = read_batch(batches[1 - cur], next);
    }
    for (auto& part : parts) part.write_to(out);
    first = next;
    n = next_n;
  }
  if (!stopped.empty()) {
    std::fputs(stopped.c_str(), err);
    ++problems;
  }
  return problems;
}

namespace {

const char* const kHelp =
    "Usage: snddump [--echoes] FILE\n"
    "Prints a sounding file in plain text: the header (SCT) fields with their labels, the\n"
    "derived sizes, the pulse-set chain (offset, length, index, frequency, tik and echoes of\n"
    "each pulse set) and every problem found.\n"
    "\n"
    "  --echoes   print one CSV row per echo instead, after a header row naming the\n"
    "             columns: file (the name given, so that several files' rows can be\n"
    "             joined; in double quotes when it holds a comma, a quote or a line\n"
    "             break), pset, freq_hz (base_freq x 100), tik, mean_noise, range_bin,\n"
    "             range_km (range bin x 0.15), colour_phase_rad, echo_colour,\n"
    "             east_phase_rad, east_baseline_m, north_phase_rad, north_baseline_m,\n"
    "             k_phase_rad, east_km, north_km (arrival position), doppler_mps.\n"
    "             Phases are in radians, baselines in metres, velocities in m/s; floats\n"
    "             are written in the shortest form that reads back to the same double.\n"
    "             Pulse sets are read as the viewer reads them: the chain is counted from\n"
    "             offset 666, then that many pulse sets are read in order; reading stops\n"
    "             where a PCT or its echoes cannot be read (reported on standard error).\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "A file is taken as a sounding when it holds at least the 666-byte header and either\n"
    "the header's length word is 666 or a plausible first pulse set follows the header\n"
    "(index 0, length 22 + echoes x 2W, inside the file). Otherwise snddump prints one\n"
    "line and exits with status 2. Exit status: 0 done (problems found in a sounding are\n"
    "reported, not failures), 1 the file cannot be opened or the output cannot be\n"
    "written, 2 usage error or not a sounding.\n";

}  // namespace

int run(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
  bool echoes = false;
  std::optional<std::string> path;
  for (const auto& a : args) {
    if (a == "--help") {
      std::fputs(kHelp, out);
      return 0;
    }
    if (a == "--version") {
      std::fprintf(out, "%s\n", kVersion);
      return 0;
    }
    if (a == "--echoes") {
      echoes = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(err, "snddump: unknown option %s (try --help)\n", a.c_str());
      return 2;
    } else if (path) {
      std::fprintf(err, "snddump: one file at a time (try --help)\n");
      return 2;
    } else {
      path = a;
    }
  }
  if (!path) {
    std::fprintf(err, "snddump: no file given (try --help)\n");
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(*path, ec)) {
    std::fprintf(err, "snddump: %s: is a directory\n", path->c_str());
    return 1;
  }
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path->c_str(), "rb"));
  if (!f) {
    std::fprintf(err, "snddump: %s: cannot open: %s\n", path->c_str(), std::strerror(errno));
    return 1;
  }
  const long size = file_size_of(f.get());
  if (size < 0) {
    std::fprintf(err, "snddump: %s: cannot find the file's size\n", path->c_str());
    return 1;
  }
  if (auto why = not_a_sounding(f.get(), size)) {
    std::fprintf(err, "snddump: %s: %s\n", path->c_str(), why->c_str());
    return 2;
  }
  if (echoes) {
    write_echoes(f.get(), out, err, *path);
  } else {
    std::fprintf(out, "File %s  (%ld bytes)\n", printable(*path).c_str(), size);
    write_report(f.get(), size, out);
  }
  // A full disk or a closed pipe must not pass for a complete dump.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "snddump: cannot write the output\n");
    return 1;
  }
  return 0;
}

}  // namespace snddump
