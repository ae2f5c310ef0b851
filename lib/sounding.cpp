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

// The SCT layout: every field with its offset, in the record's order. The decoder and the
// encoder both walk it (S is Sct or const Sct), so the two cannot disagree.
template <class S, class Codec>
void sct_fields(S& s, Codec& c) {
  c.field(0, s.length);
  c.text(2, 3, s.mode);
  c.text(5, 3, s.site_code);
  c.text(8, 81, s.description);
  c.text(89, 9, s.cram_name);
  c.text(98, 9, s.sky_name);
  c.text(107, 9, s.program_name);
  c.text(116, 9, s.schedule_name);
  c.text(125, 9, s.config_name);
  c.field(134, s.cram_rev);
  c.field(136, s.sky_rev);
  c.field(138, s.program_rev);
  c.field(140, s.schedule_rev);
  c.field(142, s.config_rev);
  c.field(144, s.first_pulse);
  c.field(148, s.last_pulse);
  c.field(152, s.lost_echoes);
  c.field(154, s.lost_pulses);
  c.field(156, s.hptx_status);
  c.field(158, s.synth_status);
  for (std::size_t k = 0; k < s.scenarios.size(); ++k) {
    auto& sc = s.scenarios[k];
    const std::size_t o = kScenarioBase + kScenarioSize * k;
    c.field(o + 0, sc.number);
    c.field(o + 2, sc.start_addr);
    c.field(o + 4, sc.end_addr);
    c.field(o + 6, sc.tx_rate);
    c.field(o + 8, sc.cram_clock);
    c.field(o + 10, sc.sample_rate);
    c.field(o + 12, sc.n_adcs);
    c.field(o + 14, sc.hptx_index);
    c.field(o + 16, sc.first_adc_clock);
    c.field(o + 18, sc.adc_clocks);
    c.field(o + 20, sc.cal_index);
    c.field(o + 22, sc.tx_keys);
  }
  c.field(256, s.tsg_cmd1);
  c.field(258, s.tsg_cmd2);
  for (std::size_t i = 0; i < s.adc_offsets.size(); ++i) c.field(260 + 2 * i, s.adc_offsets[i]);
  c.field(276, s.threshold);
  c.field(278, s.sky_cmd1);
  c.field(280, s.sky_cmd2);
  c.field(282, s.max_echoes);
  c.field(284, s.coincidence);
  c.field(286, s.min_range);
  c.field(288, s.max_range);
  c.field(290, s.agc_type);
  c.field(292, s.agc_high);
  c.field(294, s.agc_low);
  c.field(296, s.if_atten);
  c.field(298, s.rf_atten);
  c.field(300, s.detector_bw);
  c.field(302, s.cal_atten);
  c.field(304, s.txdrive_high);
  c.field(306, s.txdrive_low);
  c.field(308, s.n_receivers);
  c.field(310, s.pulses_per_set);
  c.field(312, s.idle_tiks);
  c.field(314, s.sets_per_sounding);
  c.field(316, s.sweep_type);
  c.field(318, s.ramps_per_sounding);
  c.field(320, s.ramp_sweep_type);
  c.field(322, s.sets_per_ramp);
  c.field(324, s.cycles);
  c.field(328, s.tx_switch_freq);
  c.field(332, s.ramp_length);
  c.field(336, s.start_freq);
  c.field(340, s.finish_freq);
  c.field(344, s.analog_delay);
  c.field(346, s.array_orientation);
  for (std::size_t k = 0; k < s.antennas.size(); ++k) {
    auto& an = s.antennas[k];
    const std::size_t o = kAntennaBase + kAntennaSize * k;
    c.field(o + 0, an.rx);
    c.field(o + 2, an.mux);
    c.field(o + 4, an.x);
    c.field(o + 8, an.y);
    c.field(o + 12, an.z);
    c.field(o + 16, an.orientation);
  }
  c.text(510, 2, s.lat_hemi);
  c.field(512, s.lat_deg);
  c.field(514, s.lat_min);
  c.field(516, s.lat_sec);
  c.text(518, 2, s.lon_hemi);
  c.field(520, s.lon_deg);
  c.field(522, s.lon_min);
  c.field(524, s.lon_sec);
  c.field(526, s.pct_count);
  for (std::size_t i = 0; i < s.freq_table.size(); ++i) c.field(546 + 4 * i, s.freq_table[i]);
  for (std::size_t i = 0; i < s.delta_freq.size(); ++i) c.field(586 + 2 * i, s.delta_freq[i]);
  for (std::size_t p = 0; p < s.multiplexing.size(); ++p)
    for (std::size_t rx = 0; rx < s.multiplexing[p].size(); ++rx)
      c.field(602 + 8 * p + 2 * rx, s.multiplexing[p][rx]);
}

// Reads each field of the walk from the record's bytes.
class FieldDecoder {
 public:
  explicit FieldDecoder(std::span<const uint8_t> b) : r_(b) {}
  void field(std::size_t off, uint16_t& v) const { v = r_.u16(off); }
  void field(std::size_t off, int16_t& v) const { v = r_.s16(off); }
  void field(std::size_t off, int32_t& v) const { v = r_.s32(off); }
  void field(std::size_t off, float& v) const { v = r_.f32(off); }
  void text(std::size_t off, std::size_t size, std::string& v) const { v = r_.text(off, size); }

 private:
  Reader r_;
};

// Writes each field of the walk into the record's bytes.
class FieldEncoder {
 public:
  explicit FieldEncoder(std::span<uint8_t> b) : w_(b) {}
  void field(std::size_t off, uint16_t v) { w_.u16(off, v); }
  void field(std::size_t off, int16_t v) { w_.s16(off, v); }
  void field(std::size_t off, int32_t v) { w_.s32(off, v); }
  void field(std::size_t off, float v) { w_.f32(off, v); }
  void text(std::size_t off, std::size_t size, const std::string& v) { w_.text(off, size, v); }

 private:
  Writer w_;
};

}  // namespace

Sct decode_sct(std::span<const uint8_t, kSctSize> bytes) {
  Sct s;
  std::copy(bytes.begin(), bytes.end(), s.raw.begin());
  FieldDecoder c(bytes);
  sct_fields(s, c);
  return s;
}

std::array<uint8_t, kSctSize> encode_sct(const Sct& s) {
  std::array<uint8_t, kSctSize> out = s.raw;
  FieldEncoder c(out);
  sct_fields(s, c);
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
