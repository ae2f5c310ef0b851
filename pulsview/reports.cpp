// The two reports: the header with every echo of every pulse set (full), or the header with a
// frequency, tik and range-bin table (FTR), written to a text file or the printer.
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace pv {

namespace {

// The report stream: a file replaced by the report, or the printer's stream (left open).
class ReportStream {
 public:
  explicit ReportStream(const char* name) {
    if (dos::is_printer_name(name)) {
      f_ = dos::printer_stream();
      owned_ = false;
    } else {
      f_ = std::fopen(name, "w");
      owned_ = true;
    }
  }
  ~ReportStream() {
    if (!f_) return;
    if (owned_)
      std::fclose(f_);
    else
      std::fflush(f_);
  }
  ReportStream(const ReportStream&) = delete;
  ReportStream& operator=(const ReportStream&) = delete;
  FILE* get() const { return f_; }

 private:
  FILE* f_ = nullptr;
  bool owned_ = false;
};

snd::Pct read_pct(FILE* f, uint8_t (&raw)[kPctSize]) {
  // A short read keeps what the record held.
  const size_t got = std::fread(raw, 1, kPctSize, f);
  (void)got;
  return snd::decode_pct(std::span<const uint8_t, kPctSize>(raw, kPctSize));
}

void report_begin(FILE* out, const std::string& name) {
  std::fprintf(out, "                %s\n", name.c_str());
  report_header(out);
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

void report_scenario(FILE* out, int k) {
  const auto& sc = pass.sct.scenarios[k];
  std::fprintf(out, " Scenario %i\n\n", sc.number);
  if (sc.hptx_index == 0)
    std::fprintf(out, "   Indexes : HP Tx pulse None");
  else
    std::fprintf(out, "   Indexes : HP Tx pulse %04u ", sc.hptx_index);
  if (sc.cal_index == 0)
    std::fprintf(out, " Calibration pulse None  First ADC clock %04u\n", sc.first_adc_clock);
  else
    std::fprintf(out, " Calibration pulse %04u  First ADC clock %04u\n", sc.cal_index,
                 sc.first_adc_clock);
  std::fprintf(out, "     Rates :  CRAM clock %04u                Tx %04u           Sample %04u\n",
               sc.cram_clock, sc.tx_rate, sc.sample_rate);
  std::fprintf(out, "    Totals :     Tx Keys %04u    Number of ADCs %04u       ADC clocks %04u\n",
               sc.tx_keys, sc.n_adcs, sc.adc_clocks);
  std::fprintf(out, " Addresses :       Start %04u               End %04u\n", sc.start_addr,
               sc.end_addr);
  const unsigned bytes = static_cast<uint16_t>(sc.end_addr - sc.start_addr);
  std::fprintf(out, "    Length :       Bytes %04u             Pages %04u", bytes, bytes >> 8);
}

void report_tables(FILE* out) {
  const snd::Sct& s = pass.sct;
  if (s.freq_table[0] != 0) std::fprintf(out, " Frequency table :\n\n");
  for (int i = 0; i < 10 && s.freq_table[i] != 0; ++i) {
    std::fprintf(out, " %i : %-10sHz  ", i, snd::lcommas(s.freq_table[i]));
    if ((i + 1) % 4 == 0) std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n\n Number of receivers : %i\n\n", s.n_receivers);
  std::fprintf(out, " Multiplexing :\n\n  Pulse ");
  // The multiplexing table describes eight pulses of four receivers.
  const int pulses = std::min<int>(s.pulses_per_set, 8);
  for (int p = 1; p <= pulses; ++p) std::fprintf(out, "%6i", p);
  std::fprintf(out, "\n\n");
  const int receivers = std::min<int>(s.n_receivers, 4);
  for (int r = 0; r < receivers; ++r) {
    std::fprintf(out, "    Rx %i", r + 1);
    for (int p = 0; p < pulses; ++p) std::fprintf(out, "%6i", s.multiplexing[p][r]);
    std::fprintf(out, "\n");
  }
}

void report_header(FILE* out) {
  const snd::Sct& s = pass.sct;
  std::fprintf(out, "\n Created : %10s Size : %s bytes\n\n", calendar_text(pass.filetime).c_str(),
               snd::lcommas(pass.filesize));
  std::fprintf(out,
               " Mode : %5s Site Code : %5s Location : %s %u\xF8 %u' %u\"  %s %u\xF8 %u' %u\"   "
               "\n\n",
               s.mode.c_str(), s.site_code.c_str(), s.lat_hemi.c_str(), s.lat_deg, s.lat_min,
               s.lat_sec, s.lon_hemi.c_str(), s.lon_deg, s.lon_min, s.lon_sec);
  std::fprintf(out, " Description : %s \n\n", s.description.c_str());
  std::fprintf(out, " First Pulse : %6s  ", snd::timestr(s.first_pulse));
  std::fprintf(out, "Last Pulse : %6s  Duration : %li seconds\n\n", snd::timestr(s.last_pulse),
               static_cast<long>(duration(s)));
  std::fprintf(out, " Pulse sets with echoes : %6u Lost Echoes : %6u Lost Pulses : %6u\n\n",
               pass.npsets, s.lost_echoes, s.lost_pulses);
  std::fprintf(out, " Files :\n");
  std::fprintf(out, "    CRAM scenario      : %8s.crm  Rev %3i\n", s.cram_name.c_str(), s.cram_rev);
  std::fprintf(out, "    SKY program        : %8s.320  Rev %3i\n", s.sky_name.c_str(), s.sky_rev);
  std::fprintf(out, "    Sounding program   : %8s.exe  Rev %3i\n", s.program_name.c_str(),
               s.program_rev);
  std::fprintf(out, "    Schedule file      : %8s.sch  Rev %3i\n", s.schedule_name.c_str(),
               s.schedule_rev);
  std::fprintf(out, "    Configuration file : %8s.cfg  Rev %3i\n", s.config_name.c_str(),
               s.config_rev);
  if (is_gainratio_sounding(s)) {
    std::fprintf(out, "\nGains Ratio1 Result: %5f\n", pass.gainratio[0]);
    std::fprintf(out, "Gains Ratio2 Result: %5f\n", pass.gainratio[1]);
    if (s.scenarios[0].n_adcs == 8) {
      std::fprintf(out, "Gains Ratio3 Result: %5f\n", pass.gainratio[2]);
      std::fprintf(out, "Gains Ratio4 Result: %5f\n", pass.gainratio[3]);
    }
  }
  std::fprintf(out, "\n High Power Tx status : 0x%02X  High Volts : %3s Connected to : %10s \n\n",
               s.hptx_status, (s.hptx_status & 2) ? "ON" : "OFF",
               (s.hptx_status & 4) ? "Antenna" : "Dummy Load");
  std::fprintf(out, " Synthersizer status : 0x%02X   %s\n\n", s.synth_status,
               (s.synth_status & 2) ? "Remote" : "Local");
  std::fprintf(out, " Initial RF attenuation : %2u dB     Initial IF attenuation : %2u dB\n\n",
               s.rf_atten, s.if_atten);
  std::fprintf(out, " Detector bandwidth : %2i kHz\n\n", s.detector_bw);
  std::fprintf(out, " Calibration signal attenuation : %3i dB\n\n", s.cal_atten);
  std::fprintf(out, " Number of receivers installed : %i\n\n", s.n_receivers);
  std::fprintf(out, " Auto Gain Control (AGC) type : %i  High %2i%%   Low %2i%%\n\n", s.agc_type,
               s.agc_high, s.agc_low);
  std::fprintf(out, " Tx antenna switch frequency : %s Hz\n\n", snd::lcommas(s.tx_switch_freq));
  std::fprintf(out, " Tx drive attenuation    High Power : %3i dB\n", s.txdrive_high);
  std::fprintf(out, "                          Low Power : %3i dB\n", s.txdrive_low);
  std::fprintf(out, "\n\n SKY/TSG(CRAM) : \n\n");
  std::fprintf(out, " SKY command word 1 : 0x%04X  SKY command word 2 : 0x%04X\n", s.sky_cmd1,
               s.sky_cmd2);
  std::fprintf(out, " Threshold %1.1f  Maximum echoes per pulse %i  Coincidence %i\n",
               s.threshold * 0.1, s.max_echoes, s.coincidence);
  std::fprintf(out, " Maximum range %04i Km  Minimum range %04i Km\n\n", s.max_range, s.min_range);
  std::fprintf(out, " ADC Offsets :\n");
  // Only eight ADCs have an offset field.
  const int n = std::min<int>(s.scenarios[0].n_adcs, 8);
  for (int i = 1; i <= n; ++i) {
    std::fprintf(out, " %1i : ", i);
    std::fprintf(out, "%4i  ", s.adc_offsets[i - 1]);
    if (i % 4 == 0) std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n TSG Command word 1 : 0x%04X  TSG Command word 2 : 0x%04X\n", s.tsg_cmd1,
               s.tsg_cmd2);
  const int scenarios = snd::present_scenarios(s);
  for (int k = 0; k < scenarios; ++k) report_scenario(out, k);
  std::fprintf(out, "\n Pulses per set : %i         Idle tiks : %i\n\n", s.pulses_per_set,
               s.idle_tiks);
  std::fprintf(out, " Delta frequencies :");
  const int pulses = std::min<int>(s.pulses_per_set, 8);
  for (int i = 0; i < pulses; ++i)
    if (s.delta_freq[i] != 0)
      std::fprintf(out, "\n %i : %6s Hz ", i + 1, snd::lcommas(s.delta_freq[i]));
  std::fprintf(out, "\n\n Pulse Sets or Sets of Cycles per sounding : %i\n\n", s.sets_per_sounding);
  std::fprintf(out, " Start : %s Hz  ", snd::lcommas(s.start_freq));
  std::fprintf(out, "Finish : %s Hz\n\n", snd::lcommas(s.finish_freq));
  std::fprintf(out, " Sounding sweep type : %i      Ramp sweep type : %i\n\n", s.sweep_type,
               s.ramp_sweep_type);
  std::fprintf(out, " Sets per ramp : %i   Ramps per sounding : %i   Ramp length : %s Hz\n\n",
               s.sets_per_ramp, s.ramps_per_sounding, snd::lcommas(s.ramp_length));
  std::fprintf(out, " Cycles : %i\n\n", s.cycles);
  report_tables(out);
  std::fprintf(out, "\n\n Array orientation : %3.1f", s.array_orientation);
  std::fprintf(out, "\xF8        Common Analog delay : %u", s.analog_delay);
  std::fprintf(out, " \xE6S\n\n Ant  Rx  Mux        X      Y      Z     Orientation\n\n");
  for (int k = 0; k < 8 && s.antennas[k].mux != 0; ++k) {
    const auto& a = s.antennas[k];
    std::fprintf(out, "  %-4i%-4i %-6i %6.1f %6.1f %6.1f    %6.1f", k, a.rx, a.mux, a.x, a.y, a.z,
                 a.orientation);
    std::fprintf(out, "\xF8\n");
  }
}

void write_report_full(FILE* out, FILE* data, const std::string& name) {
  report_begin(out, name);
  const snd::Sct& s = pass.sct;
  EchoRecord rec(s, pass.echowords);
  std::fseek(data, findpct(data, 0), SEEK_SET);
  uint8_t raw[kPctSize] = {};
  for (int k = 0; k < pass.npsets; ++k) {
    platform::check_stop();
    progressline(k, ' ');
    const snd::Pct pct = read_pct(data, raw);
    std::fprintf(out, "\n\n Current Pulse Set is : %u\n", static_cast<unsigned>(k));
    std::fprintf(out, " PCT Length : %3u bytes   Index : %u      Tik : %s\n", pct.length, pct.index,
                 snd::lcommas(pct.tik));
    std::fprintf(out, " Maximum rms amplitude : %u   Attenuation RF : %3u dB  IF : %3u dB\n",
                 pct.max_rms, pct.rf_atten, pct.if_atten);
    std::fprintf(out, " Mean noise level : %u   Echoes :%u", pct.mean_noise, pct.n_echoes);
    std::fprintf(out, "\n\n%18s", "");
    for (int p = 0; p < s.pulses_per_set; ++p) {
      std::fprintf(out, "%10s", snd::lcommas(snd::pulse_freq_hz(s, pct, p)));
      std::fprintf(out, " Hz");
    }
    for (int m = pct.n_echoes; m >= 1; --m) {
      if (dos::kbhit() && dos::getch() == 27) return;
      if (m % 5 == 0) progressline(k, m % 10 == 0 ? ' ' : 'O');
      rec.read(data);
      std::fprintf(out, "\n%10s%6s", "Range Bin", "X0");
      for (int p = 0; p < rec.pulses(); ++p) std::fprintf(out, "%12i ", rec.x(p, 0));
      std::fprintf(out, "\n%6u%10s", rec.range_bin(), "Y0");
      for (int p = 0; p < rec.pulses(); ++p) std::fprintf(out, "%12i ", rec.y(p, 0));
      static const char* const kX[] = {"X0", "X1", "X2", "X3"};
      static const char* const kY[] = {"Y0", "Y1", "Y2", "Y3"};
      for (int r = 1; r < rec.receivers(); ++r) {
        std::fprintf(out, "\n%16s", kX[r]);
        for (int p = 0; p < rec.pulses(); ++p) std::fprintf(out, "%12i ", rec.x(p, r));
        std::fprintf(out, "\n%16s", kY[r]);
        for (int p = 0; p < rec.pulses(); ++p) std::fprintf(out, "%12i ", rec.y(p, r));
      }
      std::fprintf(out, "\n%16s", "\xED ");
      for (int p = 0; p < rec.pulses(); ++p)
        std::fprintf(out, "%12.2f\xF8",
                     phase_difference(rec.x(p, 0), rec.y(p, 0), rec.x(p, 1), rec.y(p, 1)));
      if (rec.receivers() == 4) {
        std::fprintf(out, "\n%16s", "\xED\xFD");
        for (int p = 0; p < rec.pulses(); ++p)
          std::fprintf(out, "%12.2f\xF8",
                       phase_difference(rec.x(p, 2), rec.y(p, 2), rec.x(p, 3), rec.y(p, 3)));
      }
    }
  }
}

void write_report_ftr(FILE* out, FILE* data, const std::string& name) {
  report_begin(out, name);
  EchoRecord rec(pass.sct, pass.echowords);
  std::fprintf(out, "\n\n Pulse    Frequency      TIK     Range\n");
  std::fprintf(out, "  Set     (100s Hz)               Bin\n\n");
  std::fseek(data, findpct(data, 0), SEEK_SET);
  uint8_t raw[kPctSize] = {};
  for (int k = 0; k < pass.npsets; ++k) {
    platform::check_stop();
    progressline(k, ' ');
    const snd::Pct pct = read_pct(data, raw);
    for (int e = 0; e < pct.n_echoes; ++e) {
      platform::check_stop();  // this report does not look at the keyboard
      rec.read(data);
      std::fprintf(out, "%5i       %6li     %5li    %5i\n", k, static_cast<long>(pct.base_freq),
                   static_cast<long>(pct.tik), rec.range_bin());
    }
  }
}

void report_full(FILE* data, const std::string& name) {
  const char* file = askreportfile();
  if (!file) return;
  ReportStream out(file);
  if (!out.get()) return;
  write_report_full(out.get(), data, name);
}

void report_ftr(FILE* data, const std::string& name) {
  const char* file = askreportfile();
  if (!file) return;
  ReportStream out(file);
  if (!out.get()) return;
  write_report_ftr(out.get(), data, name);
}

}  // namespace pv
