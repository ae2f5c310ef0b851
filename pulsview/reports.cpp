// The two reports: the header with every echo of every pulse set (full), or the header with a
// frequency, tik and range-bin table (FTR), written to a text file or the printer.
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "pulsview.h"
#include "report_text.h"

namespace pv {

namespace {

constexpr size_t kReportBuffer = size_t{1} << 20;

// The report stream: a file replaced by the report, or the printer's stream (left open).
class ReportStream {
 public:
  explicit ReportStream(const char* name) {
    if (dos::is_printer_name(name)) {
      f_ = dos::printer_stream();
      owned_ = false;
      if (!f_) reason_ = "no printer";
    } else {
      errno = 0;
      f_ = std::fopen(name, "w");
      owned_ = true;
      if (!f_) reason_ = std::strerror(errno != 0 ? errno : EIO);
    }
  }
  ~ReportStream() { close(); }
  // Closes an own file (the printer's stream stays open); errno of a failed close, else 0.
  int close() {
    if (!f_) return 0;
    FILE* f = f_;
    f_ = nullptr;
    if (!owned_) return 0;
    errno = 0;
    return std::fclose(f) == 0 ? 0 : (errno != 0 ? errno : EIO);
  }
  // Why the stream could not be opened.
  const std::string& reason() const { return reason_; }
  ReportStream(const ReportStream&) = delete;
  ReportStream& operator=(const ReportStream&) = delete;
  FILE* get() const { return f_; }

 private:
  FILE* f_ = nullptr;
  bool owned_ = false;
  std::string reason_;
};

// Reads the next PCT; none when the file ends before the whole record.
std::optional<snd::Pct> read_pct(FILE* f) {
  uint8_t raw[kPctSize];
  if (std::fread(raw, 1, kPctSize, f) != kPctSize) return std::nullopt;
  return snd::decode_pct(std::span<const uint8_t, kPctSize>(raw, kPctSize));
}

void report_begin(ReportText& out, const std::string& name) {
  out.printf("                %s\n", name.c_str());
  report_header(out);
}

// Opens the named report, writes it and says how it went. The name comes last in the line, so
// that a long one is what the title bar cuts.
ReportMessage run_report(const char* file, FILE* data, const std::string& name,
                         ReportOutcome (*write)(FILE*, FILE*, const std::string&)) {
  const auto failed = [file](const std::string& reason) {
    return ReportMessage{" Report not written (" + reason + "): " + file, kLightRed};
  };
  ReportStream out(file);
  if (!out.get()) return failed(out.reason());
  ReportOutcome r = write(out.get(), data, name);
  if (const int e = out.close(); e != 0 && r.error == 0) r.error = e;
  if (r.error != 0) return failed(std::strerror(r.error));
  std::string text = " Report of " + grouped(r.bytes) + " bytes";
  if (r.end == ReportOutcome::End::Esc)
    text += " (stopped by Esc in pulse set " + std::to_string(r.pset) + ")";
  else if (r.end == ReportOutcome::End::FileEnds)
    text += " (file ends in pulse set " + std::to_string(r.pset) + ")";
  return {text + " written to " + file, kGreen};
}

}  // namespace

const char* askreportfile() {
  snd::wselect(kWinBar);
  snd::wprintf("\n File to save> ");
  colour(kWhite);
  const std::string def = pass.datadir + "priogram.txt";
  const char* answer = snd::lineinput(def.c_str());
  snd::wselect(kWinPage);
  return answer;
}

void progressline(int k, char mark) {
  snd::wselect(kWinBar);
  snd::wprintf("\n <ESC> Exit      Current pulse being read is %i out of %i          %c     ", k,
               pass.npsets, mark);
  colour(kWhite);
  at(1, 3, "ESC");
  snd::wselect(kWinPage);
}

void report_scenario(ReportText& out, int k) {
  const auto& sc = pass.sct.scenarios[k];
  out.printf(" Scenario %i\n\n", sc.number);
  if (sc.hptx_index == 0)
    out.printf("   Indexes : HP Tx pulse None");
  else
    out.printf("   Indexes : HP Tx pulse %04u ", sc.hptx_index);
  if (sc.cal_index == 0)
    out.printf(" Calibration pulse None  First ADC clock %04u\n", sc.first_adc_clock);
  else
    out.printf(" Calibration pulse %04u  First ADC clock %04u\n", sc.cal_index, sc.first_adc_clock);
  out.printf("     Rates :  CRAM clock %04u                Tx %04u           Sample %04u\n",
             sc.cram_clock, sc.tx_rate, sc.sample_rate);
  out.printf("    Totals :     Tx Keys %04u    Number of ADCs %04u       ADC clocks %04u\n",
             sc.tx_keys, sc.n_adcs, sc.adc_clocks);
  out.printf(" Addresses :       Start %04u               End %04u\n", sc.start_addr, sc.end_addr);
  const unsigned bytes = static_cast<uint16_t>(sc.end_addr - sc.start_addr);
  out.printf("    Length :       Bytes %04u             Pages %04u", bytes, bytes >> 8);
}

void report_tables(ReportText& out) {
  const snd::Sct& s = pass.sct;
  if (s.freq_table[0] != 0) out.printf(" Frequency table :\n\n");
  for (int i = 0; i < 10 && s.freq_table[i] != 0; ++i) {
    out.printf(" %i : %-10sHz  ", i, snd::lcommas(s.freq_table[i]));
    if ((i + 1) % 4 == 0) out.printf("\n");
  }
  out.printf("\n\n Number of receivers : %i\n\n", s.n_receivers);
  out.printf(" Multiplexing :\n\n  Pulse ");
  // The multiplexing table describes eight pulses of four receivers.
  const int pulses = std::min<int>(s.pulses_per_set, 8);
  for (int p = 1; p <= pulses; ++p) out.printf("%6i", p);
  out.printf("\n\n");
  const int receivers = std::min<int>(s.n_receivers, 4);
  for (int r = 0; r < receivers; ++r) {
    out.printf("    Rx %i", r + 1);
    for (int p = 0; p < pulses; ++p) out.printf("%6i", s.multiplexing[p][r]);
    out.printf("\n");
  }
}

void report_header(ReportText& out) {
  const snd::Sct& s = pass.sct;
  out.printf("\n Created : %10s Size : %s bytes\n\n", calendar_text(pass.filetime).c_str(),
             snd::lcommas(pass.filesize));
  out.printf(
      " Mode : %5s Site Code : %5s Location : %s %u\xF8 %u' %u\"  %s %u\xF8 %u' %u\"   "
      "\n\n",
      s.mode.c_str(), s.site_code.c_str(), s.lat_hemi.c_str(), s.lat_deg, s.lat_min, s.lat_sec,
      s.lon_hemi.c_str(), s.lon_deg, s.lon_min, s.lon_sec);
  out.printf(" Description : %s \n\n", s.description.c_str());
  out.printf(" First Pulse : %6s  ", snd::timestr(s.first_pulse));
  out.printf("Last Pulse : %6s  Duration : %li seconds\n\n", snd::timestr(s.last_pulse),
             static_cast<long>(duration(s)));
  out.printf(" Pulse sets with echoes : %6u Lost Echoes : %6u Lost Pulses : %6u\n\n", pass.npsets,
             s.lost_echoes, s.lost_pulses);
  out.printf(" Files :\n");
  out.printf("    CRAM scenario      : %8s.crm  Rev %3i\n", s.cram_name.c_str(), s.cram_rev);
  out.printf("    SKY program        : %8s.320  Rev %3i\n", s.sky_name.c_str(), s.sky_rev);
  out.printf("    Sounding program   : %8s.exe  Rev %3i\n", s.program_name.c_str(), s.program_rev);
  out.printf("    Schedule file      : %8s.sch  Rev %3i\n", s.schedule_name.c_str(),
             s.schedule_rev);
  out.printf("    Configuration file : %8s.cfg  Rev %3i\n", s.config_name.c_str(), s.config_rev);
  if (is_gainratio_sounding(s)) {
    out.printf("\nGains Ratio1 Result: %5f\n", pass.gainratio[0]);
    out.printf("Gains Ratio2 Result: %5f\n", pass.gainratio[1]);
    if (s.scenarios[0].n_adcs == 8) {
      out.printf("Gains Ratio3 Result: %5f\n", pass.gainratio[2]);
      out.printf("Gains Ratio4 Result: %5f\n", pass.gainratio[3]);
    }
  }
  out.printf("\n High Power Tx status : 0x%02X  High Volts : %3s Connected to : %10s \n\n",
             s.hptx_status, (s.hptx_status & 2) ? "ON" : "OFF",
             (s.hptx_status & 4) ? "Antenna" : "Dummy Load");
  out.printf(" Synthersizer status : 0x%02X   %s\n\n", s.synth_status,
             (s.synth_status & 2) ? "Remote" : "Local");
  out.printf(" Initial RF attenuation : %2u dB     Initial IF attenuation : %2u dB\n\n", s.rf_atten,
             s.if_atten);
  out.printf(" Detector bandwidth : %2i kHz\n\n", s.detector_bw);
  out.printf(" Calibration signal attenuation : %3i dB\n\n", s.cal_atten);
  out.printf(" Number of receivers installed : %i\n\n", s.n_receivers);
  out.printf(" Auto Gain Control (AGC) type : %i  High %2i%%   Low %2i%%\n\n", s.agc_type,
             s.agc_high, s.agc_low);
  out.printf(" Tx antenna switch frequency : %s Hz\n\n", snd::lcommas(s.tx_switch_freq));
  out.printf(" Tx drive attenuation    High Power : %3i dB\n", s.txdrive_high);
  out.printf("                          Low Power : %3i dB\n", s.txdrive_low);
  out.printf("\n\n SKY/TSG(CRAM) : \n\n");
  out.printf(" SKY command word 1 : 0x%04X  SKY command word 2 : 0x%04X\n", s.sky_cmd1, s.sky_cmd2);
  out.printf(" Threshold %1.1f  Maximum echoes per pulse %i  Coincidence %i\n", s.threshold * 0.1,
             s.max_echoes, s.coincidence);
  out.printf(" Maximum range %04i Km  Minimum range %04i Km\n\n", s.max_range, s.min_range);
  out.printf(" ADC Offsets :\n");
  // Only eight ADCs have an offset field.
  const int n = std::min<int>(s.scenarios[0].n_adcs, 8);
  for (int i = 1; i <= n; ++i) {
    out.printf(" %1i : ", i);
    out.printf("%4i  ", s.adc_offsets[i - 1]);
    if (i % 4 == 0) out.printf("\n");
  }
  out.printf("\n TSG Command word 1 : 0x%04X  TSG Command word 2 : 0x%04X\n", s.tsg_cmd1,
             s.tsg_cmd2);
  const int scenarios = snd::present_scenarios(s);
  for (int k = 0; k < scenarios; ++k) report_scenario(out, k);
  out.printf("\n Pulses per set : %i         Idle tiks : %i\n\n", s.pulses_per_set, s.idle_tiks);
  out.printf(" Delta frequencies :");
  const int pulses = std::min<int>(s.pulses_per_set, 8);
  for (int i = 0; i < pulses; ++i)
    if (s.delta_freq[i] != 0) out.printf("\n %i : %6s Hz ", i + 1, snd::lcommas(s.delta_freq[i]));
  out.printf("\n\n Pulse Sets or Sets of Cycles per sounding : %i\n\n", s.sets_per_sounding);
  out.printf(" Start : %s Hz  ", snd::lcommas(s.start_freq));
  out.printf("Finish : %s Hz\n\n", snd::lcommas(s.finish_freq));
  out.printf(" Sounding sweep type : %i      Ramp sweep type : %i\n\n", s.sweep_type,
             s.ramp_sweep_type);
  out.printf(" Sets per ramp : %i   Ramps per sounding : %i   Ramp length : %s Hz\n\n",
             s.sets_per_ramp, s.ramps_per_sounding, snd::lcommas(s.ramp_length));
  out.printf(" Cycles : %i\n\n", s.cycles);
  report_tables(out);
  out.printf("\n\n Array orientation : %3.1f", s.array_orientation);
  out.printf("\xF8        Common Analog delay : %u", s.analog_delay);
  out.printf(" \xE6S\n\n Ant  Rx  Mux        X      Y      Z     Orientation\n\n");
  for (int k = 0; k < 8 && s.antennas[k].mux != 0; ++k) {
    const auto& a = s.antennas[k];
    out.printf("  %-4i%-4i %-6i %6.1f %6.1f %6.1f    %6.1f", k, a.rx, a.mux, a.x, a.y, a.z,
               a.orientation);
    out.printf("\xF8\n");
  }
}

namespace {

// The progress line is redrawn at most once a frame of the screen (on the headless presenter's
// virtual clock too): redrawing it for every few echoes cost more than the echoes' text.
class ProgressPacer {
 public:
  static constexpr uint32_t kFrameMs = 16;
  void show(int k, char mark) {
    const uint32_t now = dos::clock_ms();
    if (drawn_ && now - last_ < kFrameMs) return;
    drawn_ = true;
    last_ = now;
    progressline(k, mark);
  }

 private:
  bool drawn_ = false;
  uint32_t last_ = 0;
};

// The fixed texts of an echo's rows, formatted once a report.
struct EchoLabels {
  std::string range_bin_x0;  // "\n%10s%6s" ["Range Bin", "X0"]
  std::string y0;            // "%10s" ["Y0"] after the range bin
  std::string x[4], y[4];    // "\n%16s" ["X1"] ...
  std::string dphi, dphi2;   // "\n%16s" ["\xED "], ["\xED\xFD"]

  EchoLabels() {
    range_bin_x0 = format("\n%10s%6s", "Range Bin", "X0");
    y0 = format("%10s", "Y0");
    static const char* const kX[] = {"X0", "X1", "X2", "X3"};
    static const char* const kY[] = {"Y0", "Y1", "Y2", "Y3"};
    for (int r = 0; r < 4; ++r) {
      x[r] = format("\n%16s", kX[r]);
      y[r] = format("\n%16s", kY[r]);
    }
    dphi = format("\n%16s", "\xED ");
    dphi2 = format("\n%16s", "\xED\xFD");
  }
  static std::string format(const char* f, const char* a, const char* b = nullptr) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
  }
};

// One pulse set's samples of one receiver: "%12i " each.
void sample_row(ReportText& out, const EchoRecord& rec, int r, bool y) {
  for (int p = 0; p < rec.pulses(); ++p) {
    out.integer(y ? rec.y(p, r) : rec.x(p, r), 12);
    out.put(' ');
  }
}

// Phase differences of receivers a and b: "%12.2f\xF8" each.
void dphi_row(ReportText& out, const EchoRecord& rec, int a, int b) {
  for (int p = 0; p < rec.pulses(); ++p) {
    out.fixed2(phase_difference(rec.x(p, a), rec.y(p, a), rec.x(p, b), rec.y(p, b)), 12);
    out.put('\xF8');
  }
}

}  // namespace

ReportOutcome write_report_full(FILE* stream, FILE* data, const std::string& name) {
  ReportText out(stream, kReportBuffer, pass.report_encoding);
  ReportOutcome outcome;
  report_begin(out, name);
  const snd::Sct& s = pass.sct;
  EchoRecord rec(s, pass.echowords);
  const EchoLabels labels;
  ProgressPacer progress;
  std::fseek(data, findpct(data, 0), SEEK_SET);
  // The report stops at the first record the file does not hold whole, so it never writes more
  // than a fixed amount of text for each byte of the file; a failed write ends it as well.
  const auto file_ends = [&outcome](int k) {
    outcome.end = ReportOutcome::End::FileEnds;
    outcome.pset = k;
  };
  for (int k = 0;
       k < pass.npsets && outcome.end == ReportOutcome::End::Complete && out.error() == 0; ++k) {
    platform::check_stop();
    progress.show(k, ' ');
    const std::optional<snd::Pct> read = read_pct(data);
    if (!read) {
      file_ends(k);
      break;
    }
    const snd::Pct& pct = *read;
    out.printf("\n\n Current Pulse Set is : %u\n", static_cast<unsigned>(k));
    out.printf(" PCT Length : %3u bytes   Index : %u      Tik : %s\n", pct.length, pct.index,
               snd::lcommas(pct.tik));
    out.printf(" Maximum rms amplitude : %u   Attenuation RF : %3u dB  IF : %3u dB\n", pct.max_rms,
               pct.rf_atten, pct.if_atten);
    out.printf(" Mean noise level : %u   Echoes :%u", pct.mean_noise, pct.n_echoes);
    out.printf("\n\n%18s", "");
    for (int p = 0; p < rec.pulses(); ++p) {
      out.printf("%10s", snd::lcommas(snd::pulse_freq_hz(s, pct, p)));
      out.put(" Hz");
    }
    for (int m = pct.n_echoes; m >= 1; --m) {
      if (dos::kbhit() && dos::getch() == 27) {
        outcome.end = ReportOutcome::End::Esc;
        outcome.pset = k;
        break;
      }
      if (m % 5 == 0) progress.show(k, m % 10 == 0 ? ' ' : 'O');
      if (!rec.read(data)) {
        file_ends(k);
        break;
      }
      out.put(labels.range_bin_x0);
      sample_row(out, rec, 0, false);
      out.put('\n');
      out.integer(rec.range_bin(), 6);
      out.put(labels.y0);
      sample_row(out, rec, 0, true);
      for (int r = 1; r < rec.receivers(); ++r) {
        out.put(labels.x[r]);
        sample_row(out, rec, r, false);
        out.put(labels.y[r]);
        sample_row(out, rec, r, true);
      }
      out.put(labels.dphi);
      dphi_row(out, rec, 0, 1);
      if (rec.receivers() == 4) {
        out.put(labels.dphi2);
        dphi_row(out, rec, 2, 3);
      }
    }
  }
  out.finish();
  outcome.bytes = out.bytes();
  outcome.error = out.error();
  return outcome;
}

ReportOutcome write_report_ftr(FILE* stream, FILE* data, const std::string& name) {
  ReportText out(stream, kReportBuffer, pass.report_encoding);
  ReportOutcome outcome;
  report_begin(out, name);
  EchoRecord rec(pass.sct, pass.echowords);
  ProgressPacer progress;
  out.printf("\n\n Pulse    Frequency      TIK     Range\n");
  out.printf("  Set     (100s Hz)               Bin\n\n");
  std::fseek(data, findpct(data, 0), SEEK_SET);
  for (int k = 0;
       k < pass.npsets && outcome.end == ReportOutcome::End::Complete && out.error() == 0; ++k) {
    platform::check_stop();
    progress.show(k, ' ');
    const std::optional<snd::Pct> read = read_pct(data);
    if (!read) {
      outcome.end = ReportOutcome::End::FileEnds;
      outcome.pset = k;
      break;
    }
    const snd::Pct& pct = *read;
    for (int e = 0; e < pct.n_echoes; ++e) {
      platform::check_stop();
      if (!rec.read(data)) {
        outcome.end = ReportOutcome::End::FileEnds;
        outcome.pset = k;
        break;
      }
      // "%5i       %6li     %5li    %5i\n"
      out.integer(k, 5);
      out.put("       ");
      out.integer(pct.base_freq, 6);
      out.put("     ");
      out.integer(pct.tik, 5);
      out.put("    ");
      out.integer(rec.range_bin(), 5);
      out.put('\n');
    }
  }
  out.finish();
  outcome.bytes = out.bytes();
  outcome.error = out.error();
  return outcome;
}

std::optional<ReportMessage> report_full(FILE* data, const std::string& name) {
  const char* file = askreportfile();
  if (!file) return std::nullopt;
  return run_report(file, data, name, write_report_full);
}

std::optional<ReportMessage> report_ftr(FILE* data, const std::string& name) {
  const char* file = askreportfile();
  if (!file) return std::nullopt;
  return run_report(file, data, name, write_report_ftr);
}

void show_report_message(const ReportMessage& m) {
  snd::wselect(kWinBar);
  snd::wclear(kWinBar);
  const int16_t noted = gfx::gettextcolor();
  colour(m.colour);
  const int width = pass.titlebar.right - pass.titlebar.left - 1;
  snd::wprintf("%s", m.text.substr(0, static_cast<size_t>(std::max(width, 0))).c_str());
  colour(noted);
  snd::wselect(kWinPage);
}

std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace pv
