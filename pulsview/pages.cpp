// The page loop, its key bar and the five header pages: each page writes its template of labels
// in green, then the values in white at fixed positions over the template's blanks.
#include <algorithm>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/keys.h"
#include "pulsview.h"

namespace pv {

namespace {

void (*const kPages[5])() = {page_general, page_txrx, page_skytsg, page_pulses, page_receivers};

void begin_page() {
  snd::wclear(kWinPage);
  colour(kGreen);
}

// Pulses described by the header's delta-frequency and multiplexing tables.
int described_pulses() {
  return std::min<int>(pass.sct.pulses_per_set, 8);
}

}  // namespace

int header_page_rows(const snd::Sct& s) {
  // The row each page's text ends on (a template's last new line moves to a row of its own).
  const int general = !is_gainratio_sounding(s) ? 18 : s.scenarios[0].n_adcs == 8 ? 22 : 20;
  constexpr int txrx = 19;
  const int scenarios = snd::present_scenarios(s);
  const int skytsg = std::max(13, 12 + 8 * scenarios);
  int table = 0;
  while (table < 10 && s.freq_table[table] != 0) ++table;
  const int pulses = table == 0 ? 20 : 22 + table / 4;
  const int receivers = 14 + std::clamp<int>(s.n_receivers, 0, 4) + snd::antenna_count(s);
  return std::max({general, txrx, skytsg, pulses, receivers});
}

void keybar() {
  snd::wselect(kWinBar);
  snd::wprintf("\n <ESC> Exit  <F1> Pulses <F2> Print (Full) <F3> Print (FTR) <Any> next screen");
  colour(kWhite);
  at(1, 3, "ESC");
  at(1, 15, "F1");
  at(1, 27, "F2");
  at(1, 45, "F3");
  at(1, 62, "Any");
  snd::wselect(kWinPage);
}

void pageloop() {
  int page = 0;
  kPages[page]();
  gfx::settextcursor(gfx::kCursorHidden);
  keybar();
  for (;;) {
    const int c = dos::getch();
    if (c == 27) return;
    std::optional<ReportMessage> report;
    if (c != 0) {
      page = page == 4 ? 0 : page + 1;
    } else {
      switch (dos::getch()) {
        case platform::scan::kF1:
          choosepset(pass.datafile.get());
          break;
        case platform::scan::kF1 + 1:
          report = report_full(pass.datafile.get(), pass.filename);
          break;
        case platform::scan::kF1 + 2:
          report = report_ftr(pass.datafile.get(), pass.filename);
          break;
        default:
          break;
      }
    }
    if (report) {
      // The report's line stays in the title bar until the next key; the page is as it was.
      show_report_message(*report);
      continue;
    }
    keybar();
    kPages[page]();
  }
}

void page_general() {
  const snd::Sct& s = pass.sct;
  begin_page();
  snd::wprintf(
      "\n Created :                           Size : %s bytes\n\n Mode :       Site Code :        "
      "Location :\n\n Description :\n\n First Pulse :             Last Pulse :           Duration "
      ": %li seconds\n\n Pulses sets with echoes :       Lost Echoes :      Lost Pulses :\n\n "
      "Files :\n CRAM scenario      :         .crm  Rev\n SKY program        :         .320  "
      "Rev\n Sounding program   :         .exe  Rev\n Schedule file      :         .sch  Rev\n "
      "Configuration file :         .cfg  Rev\n",
      snd::lcommas(pass.filesize), static_cast<long>(duration(s)));
  const bool gains = is_gainratio_sounding(s);
  const bool eight = s.scenarios[0].n_adcs == 8;
  if (gains) {
    at(19, 2, "Gains Ratio1 Result:");
    at(20, 2, "Gains Ratio2 Result:");
    if (eight) {
      at(21, 2, "Gains Ratio3 Result:");
      at(22, 2, "Gains Ratio4 Result:");
    }
  }
  colour(kWhite);
  at(2, 12, "%s", calendar_text(pass.filetime).c_str());
  at(2, 45, "%s", snd::lcommas(pass.filesize));
  at(4, 9, "%s", s.mode.c_str());
  at(4, 27, "%s", s.site_code.c_str());
  at(4, 45, "%s %u\xF8 %u' %u\"  %s %u\xF8 %u' %u\"", s.lat_hemi.c_str(), s.lat_deg, s.lat_min,
     s.lat_sec, s.lon_hemi.c_str(), s.lon_deg, s.lon_min, s.lon_sec);
  at(6, 16, "%s", s.description.c_str());
  at(8, 16, "%s", snd::timestr(s.first_pulse));
  at(8, 41, "%s", snd::timestr(s.last_pulse));
  at(8, 62, "%li", static_cast<long>(duration(s)));
  at(10, 28, "%u", pass.npsets);
  at(10, 48, "%u", s.lost_echoes);
  at(10, 67, "%u", s.lost_pulses);
  const std::string names[5] = {s.cram_name, s.sky_name, s.program_name, s.schedule_name,
                                s.config_name};
  const int revs[5] = {s.cram_rev, s.sky_rev, s.program_rev, s.schedule_rev, s.config_rev};
  for (int i = 0; i < 5; ++i) {
    at(static_cast<int16_t>(13 + i), 23, "%8s", names[i].c_str());
    at(static_cast<int16_t>(13 + i), 41, "%3i", revs[i]);
  }
  if (gains) {
    at(19, 23, "%5f", pass.gainratio[0]);
    at(20, 23, "%5f", pass.gainratio[1]);
    if (eight) {
      at(21, 23, "%5f", pass.gainratio[2]);
      at(22, 23, "%5f", pass.gainratio[3]);
    }
  }
}

void page_txrx() {
  const snd::Sct& s = pass.sct;
  begin_page();
  snd::wprintf(
      "\n High Power Tx status :        High Volts :      Connected to : \n\n Synthersizer status  "
      ":\n\n Initial RF attenuation :    dB     Initial IF attenuation :    dB\n\n Detector "
      "bandwidth :    kHz\n\n Calibration signal attenuation :     dB\n\n Number of receivers "
      "installed :\n\n Auto Gain Control (AGC) type :       High    %%   Low    %%\n\n Tx antenna "
      "switch frequency : %s Hz\n\n Tx drive attenuation    High Power :     dB\n               "
      "           Low Power :     dB",
      snd::lcommas(s.tx_switch_freq));
  colour(kWhite);
  at(2, 25, "0x%02X", s.hptx_status);
  at(2, 45, "%s", (s.hptx_status & 2) ? "ON" : "OFF");
  at(2, 65, "%s", (s.hptx_status & 4) ? "Antenna" : "Dummy Load");
  at(4, 25, "0x%02X    %s", s.synth_status, (s.synth_status & 2) ? "Remote" : "Local");
  at(6, 27, "%2u", s.rf_atten);
  at(6, 62, "%2u", s.if_atten);
  at(8, 23, "%2i", s.detector_bw);
  at(10, 35, "%3i", s.cal_atten);
  at(12, 34, "%i", s.n_receivers);
  at(14, 33, "%i", s.agc_type);
  at(14, 44, "%2i", s.agc_high);
  at(14, 55, "%2i", s.agc_low);
  at(16, 32, "%s", snd::lcommas(s.tx_switch_freq));
  at(18, 39, "%3i", s.txdrive_high);
  at(19, 39, "%3i", s.txdrive_low);
}

void page_skytsg() {
  const snd::Sct& s = pass.sct;
  begin_page();
  snd::wprintf(
      "\n SKY/TSG(CRAM) : \n\n SKY command word 1 :        SKY command word 2 :\n Threshold      "
      "Maximum echoes per pulse     Coincidence\n Maximum range     Km  Minimum range     Km\n\n "
      "ADC Offsets :\n\n\n\n TSG Command word 1 :        TSG Command word 2 :\n");
  gfx::settextposition(9, 1);
  // Only eight ADCs have an offset field.
  const int n = std::min<int>(s.scenarios[0].n_adcs, 8);
  for (int i = 0; i < n; ++i) {
    colour(kGreen);
    snd::wprintf(" %1i : ", i + 1);
    colour(kWhite);
    snd::wprintf("%4i  ", s.adc_offsets[i]);
    if ((i + 1) % 4 == 0) snd::wprintf("\n");
  }
  colour(kWhite);
  at(4, 23, "0x%04X", s.sky_cmd1);
  at(4, 52, "0x%04X", s.sky_cmd2);
  at(5, 12, "%1.1f", s.threshold * 0.1);
  at(5, 42, "%i", s.max_echoes);
  at(5, 58, "%i", s.coincidence);
  at(6, 16, "%03i", s.max_range);
  at(6, 38, "%03i", s.min_range);
  at(12, 23, "0x%04X", s.tsg_cmd1);
  at(12, 52, "0x%04X", s.tsg_cmd2);

  const int scenarios = snd::present_scenarios(s);
  for (int k = 0; k < scenarios; ++k) {
    const auto& sc = s.scenarios[k];
    const int16_t r = static_cast<int16_t>(14 + 8 * k);
    colour(kGreen);
    gfx::settextposition(r, 1);
    snd::wprintf(" Scenario\n\n");
    snd::wprintf("   Indexes : HP Tx pulse      Calibration pulse       First ADC clock\n");
    snd::wprintf("     Rates :  CRAM clock                     Tx                Sample\n");
    snd::wprintf("    Totals :     Tx Keys         Number of ADCs            ADC clocks\n");
    snd::wprintf(" Addresses :       Start                    End\n");
    snd::wprintf("    Length :       Bytes                  Pages");
    colour(kWhite);
    const unsigned bytes = static_cast<uint16_t>(sc.end_addr - sc.start_addr);
    at(r, 11, "%i", sc.number);
    if (sc.hptx_index == 0)
      at(r + 2, 26, "None");
    else
      at(r + 2, 26, "%04u", sc.hptx_index);
    if (sc.cal_index == 0)
      at(r + 2, 49, "None");
    else
      at(r + 2, 49, "%04u", sc.cal_index);
    at(r + 2, 71, "%04u", sc.first_adc_clock);
    at(r + 3, 26, "%04u", sc.cram_clock);
    at(r + 3, 49, "%04u", sc.tx_rate);
    at(r + 3, 71, "%04u", sc.sample_rate);
    at(r + 4, 26, "%04u", sc.tx_keys);
    at(r + 4, 49, "%04u", sc.n_adcs);
    at(r + 4, 71, "%04u", sc.adc_clocks);
    at(r + 5, 26, "%04u", sc.start_addr);
    at(r + 5, 49, "%04u", sc.end_addr);
    at(r + 6, 26, "%04u", bytes);
    at(r + 6, 49, "%04u", bytes >> 8);
  }
}

void page_pulses() {
  const snd::Sct& s = pass.sct;
  begin_page();
  snd::wprintf("\n Pulses per set :            Idle tiks :\n\n Delta frequencies :\n\n");
  const int pulses = described_pulses();
  for (int i = 0; i < pulses; ++i)
    if (s.delta_freq[i] != 0) snd::wprintf(" %i : %6s Hz ", i + 1, snd::lcommas(s.delta_freq[i]));
  snd::wprintf("\n\n Pulse Sets or Sets of Cycles per sounding :\n\n Start  : %s Hz\n\n",
               snd::lcommas(s.start_freq));
  snd::wprintf(" Finish : %s Hz\n\n", snd::lcommas(s.finish_freq));
  snd::wprintf(
      " Sounding sweep type :         Ramp sweep type :\n\n Sets per ramp :      Ramps per "
      "sounding :      Ramp length : %s Hz\n\n Cycles :\n\n",
      snd::lcommas(s.ramp_length));
  if (s.freq_table[0] != 0) {
    snd::wprintf(" Frequency table :\n\n");
    for (int i = 0; i < 10 && s.freq_table[i] != 0; ++i) {
      snd::wprintf(" %i : %-10sHz  ", i, snd::lcommas(s.freq_table[i]));
      if ((i + 1) % 4 == 0) snd::wprintf("\n");
    }
  }
  colour(kWhite);
  at(2, 19, "%i", s.pulses_per_set);
  at(2, 42, "%i", s.idle_tiks);
  for (int i = 0, j = 0; i < pulses; ++i)
    if (s.delta_freq[i] != 0)
      at(6, static_cast<int16_t>(6 + 15 * j++), "%6s", snd::lcommas(s.delta_freq[i]));
  at(8, 46, "%i", s.sets_per_sounding);
  at(10, 11, "%s", snd::lcommas(s.start_freq));
  at(12, 11, "%s", snd::lcommas(s.finish_freq));
  at(14, 24, "%i", s.sweep_type);
  at(14, 50, "%i", s.ramp_sweep_type);
  at(16, 18, "%i", s.sets_per_ramp);
  at(16, 44, "%i", s.ramps_per_sounding);
  at(16, 63, "%s", snd::lcommas(s.ramp_length));
  at(18, 11, "%i", s.cycles);
  for (int k = 0; k < 10 && s.freq_table[k] != 0; ++k)
    at(static_cast<int16_t>(22 + k / 4), static_cast<int16_t>(6 + 19 * (k % 4)), "%-10s",
       snd::lcommas(s.freq_table[k]));
}

void page_receivers() {
  const snd::Sct& s = pass.sct;
  begin_page();
  snd::wprintf("\n Number of receivers : ");
  colour(kWhite);
  snd::wprintf("%i\n\n", s.n_receivers);
  colour(kGreen);
  snd::wprintf(" Multiplexing :\n\n  Pulse ");
  const int pulses = described_pulses();
  for (int p = 1; p <= pulses; ++p) snd::wprintf("%6i", p);
  snd::wprintf("\n\n");
  // The multiplexing table describes four receivers.
  const int receivers = std::min<int>(s.n_receivers, 4);
  for (int r = 0; r < receivers; ++r) {
    colour(kGreen);
    snd::wprintf("    Rx %i", r + 1);
    colour(kWhite);
    for (int p = 0; p < pulses; ++p) snd::wprintf("%6i", s.multiplexing[p][r]);
    snd::wprintf("\n");
  }
  colour(kGreen);
  snd::wprintf("\n\n Array orientation : ");
  colour(kWhite);
  snd::wprintf("%3.1f", s.array_orientation);
  colour(kGreen);
  snd::wprintf("\xF8        Common Analog delay : ");
  colour(kWhite);
  snd::wprintf("%u", s.analog_delay);
  colour(kGreen);
  snd::wprintf(" \xE6S\n\n Ant  Rx  Mux        X      Y      Z     Orientation\n\n");
  for (int k = 0; k < 8 && s.antennas[k].mux != 0; ++k) {
    const auto& a = s.antennas[k];
    colour(kWhite);
    snd::wprintf("  %-4i%-4i %-6i %6.1f %6.1f %6.1f    %6.1f", k, a.rx, a.mux, a.x, a.y, a.z,
                 a.orientation);
    colour(kGreen);
    snd::wprintf("\xF8\n");
  }
  colour(kWhite);
}

}  // namespace pv
