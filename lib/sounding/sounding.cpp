// Little-endian decoding and encoding of the SCT and PCT records, and the derived sizes.
#include "sounding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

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

// A text field of the layout: the string and the bytes it takes.
template <class T>
struct TextField {
  T& value;
  std::size_t size;
};
template <class T>
TextField<T> text(T& value, std::size_t size) {
  return {value, size};
}

template <class T>
struct IsTextField : std::false_type {};
template <class T>
struct IsTextField<TextField<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Walks runs of fields laid end to end: a number takes its own size (2 or 4 bytes), a text its
// field's size, an array its elements one after another.
template <class Codec>
class Layout {
 public:
  explicit Layout(Codec& c) : c_(c) {}
  template <class... F>
  void run(std::size_t off, F&&... fields) {
    (put(off, fields), ...);
  }

 private:
  template <class T>
  void put(std::size_t& off, T& f) {
    using V = std::remove_const_t<T>;
    if constexpr (IsTextField<V>::value) {
      c_.text(off, f.size, f.value);
      off += f.size;
    } else if constexpr (IsArray<V>::value) {
      for (auto& element : f) put(off, element);
    } else {
      static_assert(sizeof(V) == 2 || sizeof(V) == 4);
      c_.field(off, f);
      off += sizeof(V);
    }
  }
  Codec& c_;
};

// The SCT layout, in the record's order: the decoder and the encoder both walk it (S is Sct or
// const Sct), so the two cannot disagree. Bytes 326-327 and 528-545 are reserved.
template <class S, class Codec>
void sct_fields(S& s, Codec& c) {
  Layout<Codec> l(c);
  l.run(0, s.length, text(s.mode, 3), text(s.site_code, 3), text(s.description, 81),
        text(s.cram_name, 9), text(s.sky_name, 9), text(s.program_name, 9),
        text(s.schedule_name, 9), text(s.config_name, 9), s.cram_rev, s.sky_rev, s.program_rev,
        s.schedule_rev, s.config_rev, s.first_pulse, s.last_pulse, s.lost_echoes, s.lost_pulses,
        s.hptx_status, s.synth_status);
  for (std::size_t k = 0; k < s.scenarios.size(); ++k) {
    auto& sc = s.scenarios[k];
    l.run(kScenarioBase + kScenarioSize * k, sc.number, sc.start_addr, sc.end_addr, sc.tx_rate,
          sc.cram_clock, sc.sample_rate, sc.n_adcs, sc.hptx_index, sc.first_adc_clock,
          sc.adc_clocks, sc.cal_index, sc.tx_keys);
  }
  l.run(256, s.tsg_cmd1, s.tsg_cmd2, s.adc_offsets, s.threshold, s.sky_cmd1, s.sky_cmd2,
        s.max_echoes, s.coincidence, s.min_range, s.max_range, s.agc_type, s.agc_high, s.agc_low,
        s.if_atten, s.rf_atten, s.detector_bw, s.cal_atten, s.txdrive_high, s.txdrive_low,
        s.n_receivers, s.pulses_per_set, s.idle_tiks, s.sets_per_sounding, s.sweep_type,
        s.ramps_per_sounding, s.ramp_sweep_type, s.sets_per_ramp, s.cycles);
  l.run(328, s.tx_switch_freq, s.ramp_length, s.start_freq, s.finish_freq, s.analog_delay,
        s.array_orientation);
  for (std::size_t k = 0; k < s.antennas.size(); ++k) {
    auto& an = s.antennas[k];
    l.run(kAntennaBase + kAntennaSize * k, an.rx, an.mux, an.x, an.y, an.z, an.orientation);
  }
  l.run(510, text(s.lat_hemi, 2), s.lat_deg, s.lat_min, s.lat_sec, text(s.lon_hemi, 2), s.lon_deg,
        s.lon_min, s.lon_sec, s.pct_count);
  l.run(546, s.freq_table, s.delta_freq, s.multiplexing);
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
