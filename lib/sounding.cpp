// Little-endian decoding and encoding of the SCT and PCT records, and the derived sizes.
#include "sounding.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace snd {
namespace {

// Field reader over a fixed byte range; every access is at an offset the layout fixes.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  uint16_t u16(std::size_t off) const {
    return static_cast<uint16_t>(b_[off] | (static_cast<unsigned>(b_[off + 1]) << 8));
  }
  int16_t s16(std::size_t off) const { return static_cast<int16_t>(u16(off)); }
  uint32_t u32(std::size_t off) const {
    return static_cast<uint32_t>(u16(off)) | (static_cast<uint32_t>(u16(off + 2)) << 16);
  }
  int32_t s32(std::size_t off) const { return static_cast<int32_t>(u32(off)); }
  float f32(std::size_t off) const { return std::bit_cast<float>(u32(off)); }
  std::string text(std::size_t off, std::size_t size) const {
    auto field = b_.subspan(off, size);
    auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return std::string(field.begin(), end);
  }

 private:
  std::span<const uint8_t> b_;
};

class Writer {
 public:
  explicit Writer(std::span<uint8_t> b) : b_(b) {}
  void u16(std::size_t off, uint16_t v) {
    b_[off] = static_cast<uint8_t>(v & 0xFF);
    b_[off + 1] = static_cast<uint8_t>(v >> 8);
  }
  void s16(std::size_t off, int16_t v) { u16(off, static_cast<uint16_t>(v)); }
  void u32(std::size_t off, uint32_t v) {
    u16(off, static_cast<uint16_t>(v & 0xFFFF));
    u16(off + 2, static_cast<uint16_t>(v >> 16));
  }
  void s32(std::size_t off, int32_t v) { u32(off, static_cast<uint32_t>(v)); }
  void f32(std::size_t off, float v) { u32(off, std::bit_cast<uint32_t>(v)); }
  // NUL-padded; at most size - 1 characters so the field always holds its NUL.
  void text(std::size_t off, std::size_t size, const std::string& s) {
    auto field = b_.subspan(off, size);
    std::fill(field.begin(), field.end(), uint8_t{0});
    std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(field.data(), s.data(), n);
  }

 private:
  std::span<uint8_t> b_;
};

// Field offsets of the SCT.
constexpr std::size_t kScenarioBase = 160;
constexpr std::size_t kAntennaBase = 350;

}  // namespace

Sct decode_sct(std::span<const uint8_t, kSctSize> bytes) {
  Reader r(bytes);
  Sct s;
  std::copy(bytes.begin(), bytes.end(), s.raw.begin());
  s.length = r.u16(0);
  s.mode = r.text(2, 3);
  s.site_code = r.text(5, 3);
  s.description = r.text(8, 81);
  s.cram_name = r.text(89, 9);
  s.sky_name = r.text(98, 9);
  s.program_name = r.text(107, 9);
  s.schedule_name = r.text(116, 9);
  s.config_name = r.text(125, 9);
  s.cram_rev = r.s16(134);
  s.sky_rev = r.s16(136);
  s.program_rev = r.s16(138);
  s.schedule_rev = r.s16(140);
  s.config_rev = r.s16(142);
  s.first_pulse = r.s32(144);
  s.last_pulse = r.s32(148);
  s.lost_echoes = r.u16(152);
  s.lost_pulses = r.u16(154);
  s.hptx_status = r.u16(156);
  s.synth_status = r.u16(158);
  for (std::size_t k = 0; k < s.scenarios.size(); ++k) {
    Reader c(bytes.subspan(kScenarioBase + kScenarioSize * k, kScenarioSize));
    Scenario& sc = s.scenarios[k];
    sc.number = c.s16(0);
    sc.start_addr = c.u16(2);
    sc.end_addr = c.u16(4);
    sc.tx_rate = c.u16(6);
    sc.cram_clock = c.u16(8);
    sc.sample_rate = c.u16(10);
    sc.n_adcs = c.u16(12);
    sc.hptx_index = c.u16(14);
    sc.first_adc_clock = c.u16(16);
    sc.adc_clocks = c.u16(18);
    sc.cal_index = c.u16(20);
    sc.tx_keys = c.u16(22);
  }
  s.tsg_cmd1 = r.u16(256);
  s.tsg_cmd2 = r.u16(258);
  for (std::size_t i = 0; i < s.adc_offsets.size(); ++i) s.adc_offsets[i] = r.s16(260 + 2 * i);
  s.threshold = r.u16(276);
  s.sky_cmd1 = r.u16(278);
  s.sky_cmd2 = r.u16(280);
  s.max_echoes = r.s16(282);
  s.coincidence = r.s16(284);
  s.min_range = r.s16(286);
  s.max_range = r.s16(288);
  s.agc_type = r.s16(290);
  s.agc_high = r.s16(292);
  s.agc_low = r.s16(294);
  s.if_atten = r.u16(296);
  s.rf_atten = r.u16(298);
  s.detector_bw = r.s16(300);
  s.cal_atten = r.s16(302);
  s.txdrive_high = r.s16(304);
  s.txdrive_low = r.s16(306);
  s.n_receivers = r.u16(308);
  s.pulses_per_set = r.u16(310);
  s.idle_tiks = r.s16(312);
  s.sets_per_sounding = r.s16(314);
  s.sweep_type = r.s16(316);
  s.ramps_per_sounding = r.s16(318);
  s.ramp_sweep_type = r.s16(320);
  s.sets_per_ramp = r.s16(322);
  s.cycles = r.s16(324);
  s.tx_switch_freq = r.s32(328);
  s.ramp_length = r.s32(332);
  s.start_freq = r.s32(336);
  s.finish_freq = r.s32(340);
  s.analog_delay = r.u16(344);
  s.array_orientation = r.f32(346);
  for (std::size_t k = 0; k < s.antennas.size(); ++k) {
    Reader a(bytes.subspan(kAntennaBase + kAntennaSize * k, kAntennaSize));
    Antenna& an = s.antennas[k];
    an.rx = a.s16(0);
    an.mux = a.s16(2);
    an.x = a.f32(4);
    an.y = a.f32(8);
    an.z = a.f32(12);
    an.orientation = a.f32(16);
  }
  s.lat_hemi = r.text(510, 2);
  s.lat_deg = r.u16(512);
  s.lat_min = r.u16(514);
  s.lat_sec = r.u16(516);
  s.lon_hemi = r.text(518, 2);
  s.lon_deg = r.u16(520);
  s.lon_min = r.u16(522);
  s.lon_sec = r.u16(524);
  s.pct_count = r.u16(526);
  for (std::size_t i = 0; i < s.freq_table.size(); ++i) s.freq_table[i] = r.s32(546 + 4 * i);
  for (std::size_t i = 0; i < s.delta_freq.size(); ++i) s.delta_freq[i] = r.u16(586 + 2 * i);
  for (std::size_t p = 0; p < s.multiplexing.size(); ++p)
    for (std::size_t rx = 0; rx < s.multiplexing[p].size(); ++rx)
      s.multiplexing[p][rx] = r.s16(602 + 8 * p + 2 * rx);
  return s;
}

std::array<uint8_t, kSctSize> encode_sct(const Sct& s) {
  std::array<uint8_t, kSctSize> out = s.raw;
  Writer w(out);
  w.u16(0, s.length);
  w.text(2, 3, s.mode);
  w.text(5, 3, s.site_code);
  w.text(8, 81, s.description);
  w.text(89, 9, s.cram_name);
  w.text(98, 9, s.sky_name);
  w.text(107, 9, s.program_name);
  w.text(116, 9, s.schedule_name);
  w.text(125, 9, s.config_name);
  w.s16(134, s.cram_rev);
  w.s16(136, s.sky_rev);
  w.s16(138, s.program_rev);
  w.s16(140, s.schedule_rev);
  w.s16(142, s.config_rev);
  w.s32(144, s.first_pulse);
  w.s32(148, s.last_pulse);
  w.u16(152, s.lost_echoes);
  w.u16(154, s.lost_pulses);
  w.u16(156, s.hptx_status);
  w.u16(158, s.synth_status);
  for (std::size_t k = 0; k < s.scenarios.size(); ++k) {
    Writer c(std::span<uint8_t>(out).subspan(kScenarioBase + kScenarioSize * k, kScenarioSize));
    const Scenario& sc = s.scenarios[k];
    c.s16(0, sc.number);
    c.u16(2, sc.start_addr);
    c.u16(4, sc.end_addr);
    c.u16(6, sc.tx_rate);
    c.u16(8, sc.cram_clock);
    c.u16(10, sc.sample_rate);
    c.u16(12, sc.n_adcs);
    c.u16(14, sc.hptx_index);
    c.u16(16, sc.first_adc_clock);
    c.u16(18, sc.adc_clocks);
    c.u16(20, sc.cal_index);
    c.u16(22, sc.tx_keys);
  }
  w.u16(256, s.tsg_cmd1);
  w.u16(258, s.tsg_cmd2);
  for (std::size_t i = 0; i < s.adc_offsets.size(); ++i) w.s16(260 + 2 * i, s.adc_offsets[i]);
  w.u16(276, s.threshold);
  w.u16(278, s.sky_cmd1);
  w.u16(280, s.sky_cmd2);
  w.s16(282, s.max_echoes);
  w.s16(284, s.coincidence);
  w.s16(286, s.min_range);
  w.s16(288, s.max_range);
  w.s16(290, s.agc_type);
  w.s16(292, s.agc_high);
  w.s16(294, s.agc_low);
  w.u16(296, s.if_atten);
  w.u16(298, s.rf_atten);
  w.s16(300, s.detector_bw);
  w.s16(302, s.cal_atten);
  w.s16(304, s.txdrive_high);
  w.s16(306, s.txdrive_low);
  w.u16(308, s.n_receivers);
  w.u16(310, s.pulses_per_set);
  w.s16(312, s.idle_tiks);
  w.s16(314, s.sets_per_sounding);
  w.s16(316, s.sweep_type);
  w.s16(318, s.ramps_per_sounding);
  w.s16(320, s.ramp_sweep_type);
  w.s16(322, s.sets_per_ramp);
  w.s16(324, s.cycles);
  w.s32(328, s.tx_switch_freq);
  w.s32(332, s.ramp_length);
  w.s32(336, s.start_freq);
  w.s32(340, s.finish_freq);
  w.u16(344, s.analog_delay);
  w.f32(346, s.array_orientation);
  for (std::size_t k = 0; k < s.antennas.size(); ++k) {
    Writer a(std::span<uint8_t>(out).subspan(kAntennaBase + kAntennaSize * k, kAntennaSize));
    const Antenna& an = s.antennas[k];
    a.s16(0, an.rx);
    a.s16(2, an.mux);
    a.f32(4, an.x);
    a.f32(8, an.y);
    a.f32(12, an.z);
    a.f32(16, an.orientation);
  }
  w.text(510, 2, s.lat_hemi);
  w.u16(512, s.lat_deg);
  w.u16(514, s.lat_min);
  w.u16(516, s.lat_sec);
  w.text(518, 2, s.lon_hemi);
  w.u16(520, s.lon_deg);
  w.u16(522, s.lon_min);
  w.u16(524, s.lon_sec);
  w.u16(526, s.pct_count);
  for (std::size_t i = 0; i < s.freq_table.size(); ++i) w.s32(546 + 4 * i, s.freq_table[i]);
  for (std::size_t i = 0; i < s.delta_freq.size(); ++i) w.u16(586 + 2 * i, s.delta_freq[i]);
  for (std::size_t p = 0; p < s.multiplexing.size(); ++p)
    for (std::size_t rx = 0; rx < s.multiplexing[p].size(); ++rx)
      w.s16(602 + 8 * p + 2 * rx, s.multiplexing[p][rx]);
  return out;
}

Pct decode_pct(std::span<const uint8_t, kPctSize> bytes) {
  Reader r(bytes);
  Pct p;
  p.length = r.u16(0);
  p.index = r.u16(2);
  p.base_freq = r.s32(4);
  p.tik = r.s32(8);
  p.rf_atten = r.u16(12);
  p.if_atten = r.u16(14);
  p.max_rms = r.u16(16);
  p.mean_noise = r.u16(18);
  p.n_echoes = r.u16(20);
  return p;
}

std::array<uint8_t, kPctSize> encode_pct(const Pct& p) {
  std::array<uint8_t, kPctSize> out{};
  Writer w(out);
  w.u16(0, p.length);
  w.u16(2, p.index);
  w.s32(4, p.base_freq);
  w.s32(8, p.tik);
  w.u16(12, p.rf_atten);
  w.u16(14, p.if_atten);
  w.u16(16, p.max_rms);
  w.u16(18, p.mean_noise);
  w.u16(20, p.n_echoes);
  return out;
}

uint16_t words_per_echo(const Sct& sct) {
  return static_cast<uint16_t>(unsigned{sct.pulses_per_set} * sct.scenarios[1].n_adcs + 1u);
}

int receivers_shown(const Sct& sct) {
  return sct.scenarios[0].n_adcs / 2;
}

int present_scenarios(const Sct& sct) {
  int n = 0;
  while (n < kMaxScenarios && (sct.scenarios[n].start_addr != 0 || sct.scenarios[n].end_addr != 0))
    ++n;
  return n;
}

int antenna_count(const Sct& sct) {
  int n = 0;
  while (n < kMaxAntennas && sct.antennas[n].mux != 0) ++n;
  return n;
}

int freq_count(const Sct& sct) {
  int n = 0;
  while (n < kMaxFreqs && sct.freq_table[n] != 0) ++n;
  return n;
}

int32_t pulse_freq_hz(const Sct& sct, const Pct& pct, int p) {
  uint32_t f = static_cast<uint32_t>(pct.base_freq) * 100u;
  if (p >= 0 && p < kMaxPulses) f += sct.delta_freq[p];
  return static_cast<int32_t>(f);
}

uint16_t scenario_length(const Scenario& s) {
  return static_cast<uint16_t>(s.end_addr - s.start_addr);
}

}  // namespace snd
