// Writes the test soundings in the file layout.
#include "fixture.h"

#include <utime.h>

#include <cstdio>
#include <stdexcept>

#include "sounding_file.h"

namespace pvtest {

Sounding::Sounding() {
  snd::Sct& s = sct;
  s.length = 666;
  s.mode = "I";
  s.site_code = "AB";
  s.description = "Test sounding";
  s.cram_name = "CRAM1";
  s.sky_name = "SKY2";
  s.program_name = "SOUND";
  s.schedule_name = "DAILY";
  s.config_name = "SITE";
  s.cram_rev = 1;
  s.sky_rev = 2;
  s.program_rev = 3;
  s.schedule_rev = 4;
  s.config_rev = 5;
  s.first_pulse = 946728000;
  s.last_pulse = 946728095;
  for (int k = 0; k < 2; ++k) {
    snd::Scenario& sc = s.scenarios[k];
    sc.number = static_cast<int16_t>(k + 1);
    sc.start_addr = 0x1000;
    sc.end_addr = 0x1A00;
    sc.n_adcs = 4;
    sc.tx_rate = 50;
    sc.cram_clock = 1000;
    sc.sample_rate = 100;
    sc.first_adc_clock = 12;
    sc.adc_clocks = 256;
    sc.tx_keys = 16;
  }
  s.threshold = 125;
  s.n_receivers = 2;
  s.pulses_per_set = 2;
  s.start_freq = 1000000;
  s.finish_freq = 20000000;
  s.lat_hemi = "S";
  s.lat_deg = 33;
  s.lat_min = 52;
  s.lat_sec = 7;
  s.lon_hemi = "E";
  s.lon_deg = 151;
  s.lon_min = 12;
  s.lon_sec = 30;
  s.antennas[0] = {0, 1, 10.0f, 0.0f, 0.0f, 90.0f};
  s.antennas[1] = {1, 2, 0.0f, 10.0f, 0.0f, 0.0f};
}

PulseSetData& Sounding::add_set(int32_t base_freq, int n_echoes) {
  PulseSetData ps;
  ps.pct.base_freq = base_freq;
  ps.pct.tik = 1000 + 10 * static_cast<int32_t>(sets.size());
  ps.pct.rf_atten = 10;
  ps.pct.if_atten = 20;
  ps.pct.max_rms = 300;
  ps.pct.mean_noise = 7;
  const int w = words();
  for (int e = 0; e < n_echoes; ++e) {
    std::vector<int16_t> rec(w, 0);
    rec[0] = static_cast<int16_t>(100 + e);
    for (int i = 1; i < w; ++i) rec[i] = static_cast<int16_t>((i % 2 ? 1 : -1) * (i + e));
    ps.echoes.push_back(rec);
  }
  sets.push_back(ps);
  return sets.back();
}

std::vector<uint8_t> Sounding::bytes(bool keep_links) const {
  std::vector<uint8_t> out;
  snd::append_sct(out, sct);
  const size_t w = words();
  for (size_t k = 0; k < sets.size(); ++k) {
    snd::Pct p = sets[k].pct;
    if (!keep_links) {
      p.n_echoes = static_cast<uint16_t>(sets[k].echoes.size());
      p.length = static_cast<uint16_t>(snd::kPctSize + p.n_echoes * 2 * w);
      p.index = static_cast<uint16_t>(k);
    }
    snd::append_pct(out, p);
    // Each record written with the reader's word count: cut, or padded with zeros.
    for (const auto& rec : sets[k].echoes)
      for (size_t i = 0; i < w; ++i) snd::append_word(out, i < rec.size() ? uint16_t(rec[i]) : 0);
  }
  return out;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  utimbuf t{kFileTime, kFileTime};
  ::utime(path.c_str(), &t);
}

void Sounding::write(const std::string& path, bool keep_links) const {
  write_bytes(path, bytes(keep_links));
}

}  // namespace pvtest
