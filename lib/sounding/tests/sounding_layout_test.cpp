// Record layouts: every field at its offset (encode a value, find its bytes there and nowhere
// else; decode them back), text cutting, and the derived sizes at their limits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sounding.h"
#include "sounding_fixture.h"

namespace snd {
namespace {

struct FieldCase {
  const char* name;
  std::size_t offset;
  std::vector<uint8_t> bytes;
  std::function<void(Sct&)> set;
};

// u16 0xA1B2, s16 -2 (0xFFFE), s32 0x11223344, f32 1.5f (0x3FC00000), texts "AB".
const std::vector<uint8_t> kU16{0xB2, 0xA1};
const std::vector<uint8_t> kS16{0xFE, 0xFF};
const std::vector<uint8_t> kS32{0x44, 0x33, 0x22, 0x11};
const std::vector<uint8_t> kF32{0x00, 0x00, 0xC0, 0x3F};
const std::vector<uint8_t> kText{'A', 'B'};
const std::vector<uint8_t> kLetter{'N'};

#define U16(f, off)                              \
  FieldCase {                                    \
#f, off, kU16, [](Sct & s) { s.f = 0xA1B2; } \
  }
#define S16(f, off)                          \
  FieldCase {                                \
#f, off, kS16, [](Sct & s) { s.f = -2; } \
  }
#define S32(f, off)                                  \
  FieldCase {                                        \
#f, off, kS32, [](Sct & s) { s.f = 0x11223344; } \
  }
#define F32(f, off)                            \
  FieldCase {                                  \
#f, off, kF32, [](Sct & s) { s.f = 1.5f; } \
  }
#define TXT(f, off)                             \
  FieldCase {                                   \
#f, off, kText, [](Sct & s) { s.f = "AB"; } \
  }
#define LETTER(f, off)                           \
  FieldCase {                                    \
#f, off, kLetter, [](Sct & s) { s.f = "N"; } \
  }

const std::vector<FieldCase>& sct_fields() {
  static const std::vector<FieldCase> cases = {
      U16(length, 0),
      TXT(mode, 2),
      TXT(site_code, 5),
      TXT(description, 8),
      TXT(cram_name, 89),
      TXT(sky_name, 98),
      TXT(program_name, 107),
      TXT(schedule_name, 116),
      TXT(config_name, 125),
      S16(cram_rev, 134),
      S16(sky_rev, 136),
      S16(program_rev, 138),
      S16(schedule_rev, 140),
      S16(config_rev, 142),
      S32(first_pulse, 144),
      S32(last_pulse, 148),
      U16(lost_echoes, 152),
      U16(lost_pulses, 154),
      U16(hptx_status, 156),
      U16(synth_status, 158),
      S16(scenarios[0].number, 160),
      U16(scenarios[1].start_addr, 186),
      U16(scenarios[1].end_addr, 188),
      U16(scenarios[1].tx_rate, 190),
      U16(scenarios[1].cram_clock, 192),
      U16(scenarios[1].sample_rate, 194),
      U16(scenarios[1].n_adcs, 196),
      U16(scenarios[1].hptx_index, 198),
      U16(scenarios[1].first_adc_clock, 200),
      U16(scenarios[1].adc_clocks, 202),
      U16(scenarios[1].cal_index, 204),
      U16(scenarios[1].tx_keys, 206),
      U16(scenarios[3].tx_keys, 254),
      U16(tsg_cmd1, 256),
      U16(tsg_cmd2, 258),
      S16(adc_offsets[0], 260),
      S16(adc_offsets[7], 274),
      U16(threshold, 276),
      U16(sky_cmd1, 278),
      U16(sky_cmd2, 280),
      S16(max_echoes, 282),
      S16(coincidence, 284),
      S16(min_range, 286),
      S16(max_range, 288),
      S16(agc_type, 290),
      S16(agc_high, 292),
      S16(agc_low, 294),
      U16(if_atten, 296),
      U16(rf_atten, 298),
      S16(detector_bw, 300),
      S16(cal_atten, 302),
      S16(txdrive_high, 304),
      S16(txdrive_low, 306),
      U16(n_receivers, 308),
      U16(pulses_per_set, 310),
      S16(idle_tiks, 312),
      S16(sets_per_sounding, 314),
      S16(sweep_type, 316),
      S16(ramps_per_sounding, 318),
      S16(ramp_sweep_type, 320),
      S16(sets_per_ramp, 322),
      S16(cycles, 324),
      S32(tx_switch_freq, 328),
      S32(ramp_length, 332),
      S32(start_freq, 336),
      S32(finish_freq, 340),
      U16(analog_delay, 344),
      F32(array_orientation, 346),
      S16(antennas[0].rx, 350),
      S16(antennas[2].rx, 390),
      S16(antennas[2].mux, 392),
      F32(antennas[2].x, 394),
      F32(antennas[2].y, 398),
      F32(antennas[2].z, 402),
      F32(antennas[2].orientation, 406),
      F32(antennas[7].orientation, 506),
      LETTER(lat_hemi, 510),
      U16(lat_deg, 512),
      U16(lat_min, 514),
      U16(lat_sec, 516),
      LETTER(lon_hemi, 518),
      U16(lon_deg, 520),
      U16(lon_min, 522),
      U16(lon_sec, 524),
      U16(pct_count, 526),
      S32(freq_table[0], 546),
      S32(freq_table[9], 582),
      U16(delta_freq[0], 586),
      U16(delta_freq[7], 600),
      S16(multiplexing[0][0], 602),
      S16(multiplexing[0][1], 604),
      S16(multiplexing[1][0], 610),
      S16(multiplexing[3][2], 630),
      S16(multiplexing[7][3], 664),
  };
  return cases;
}

// The offsets where two images differ, for readable failures.
std::vector<std::size_t> diff(const std::array<uint8_t, kSctSize>& a,
                              const std::array<uint8_t, kSctSize>& b) {
  std::vector<std::size_t> d;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) d.push_back(i);
  return d;
}

TEST(SoundingLayout, EveryFieldAtItsOffset) {
  for (const auto& c : sct_fields()) {
    SCOPED_TRACE(c.name);
    Sct s;
    c.set(s);
    auto out = encode_sct(s);
    std::array<uint8_t, kSctSize> expect{};
    std::copy(c.bytes.begin(), c.bytes.end(), expect.begin() + c.offset);
    EXPECT_EQ(diff(out, expect), std::vector<std::size_t>{});
    // Decoding the bytes gives the same record back (encode of decode is the identity here).
    EXPECT_EQ(diff(encode_sct(decode_sct(expect)), expect), std::vector<std::size_t>{});
  }
}

TEST(SoundingLayout, DecodesKnownValues) {
  std::array<uint8_t, kSctSize> b{};
  b[0] = 0x9A;  // 666
  b[1] = 0x02;
  b[196] = 4;     // scenario 1 n_adcs
  b[310] = 2;     // pulses_per_set
  b[260] = 0xFE;  // adc_offsets[0] = -2
  b[261] = 0xFF;
  b[602 + 8 * 3 + 2 * 1] = 5;  // multiplexing[3][1]
  Sct s = decode_sct(b);
  EXPECT_EQ(s.length, 666);
  EXPECT_EQ(s.scenarios[1].n_adcs, 4);
  EXPECT_EQ(s.pulses_per_set, 2);
  EXPECT_EQ(s.adc_offsets[0], -2);
  EXPECT_EQ(s.multiplexing[3][1], 5);
  EXPECT_EQ(s.raw, b);
}

TEST(SoundingLayout, TextCutAtNulAndFieldEnd) {
  std::array<uint8_t, kSctSize> b{};
  std::fill(b.begin() + 8, b.begin() + 89, uint8_t{'x'});  // description: 81 bytes, no NUL
  b[2] = 'I';
  b[3] = 'F';
  b[4] = 0;
  b[5] = 'Q';  // site_code follows mode's NUL
  b[116] = 'G';
  b[117] = 0;
  b[118] = 'Z';  // junk after the NUL
  Sct s = decode_sct(b);
  EXPECT_EQ(s.description, std::string(81, 'x'));
  EXPECT_EQ(s.mode, "IF");
  EXPECT_EQ(s.site_code, "Q");
  EXPECT_EQ(s.schedule_name, "G");
  EXPECT_EQ(s.lat_hemi, "");
  // Encoding keeps the NUL inside the field and never spills into the next one.
  s.mode = "IFXYZ";
  auto out = encode_sct(s);
  EXPECT_EQ(out[2], 'I');
  EXPECT_EQ(out[3], 'F');
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[5], 'Q');
  // Reserved bytes survive a round trip through raw.
  b[326] = 0x5A;
  b[530] = 0xA5;
  auto again = encode_sct(decode_sct(b));
  EXPECT_EQ(again[326], 0x5A);
  EXPECT_EQ(again[530], 0xA5);
}

TEST(SoundingLayout, PctFields) {
  Pct p;
  p.length = 76;
  p.index = 0x0102;
  p.base_freq = -3;
  p.tik = 0x11223344;
  p.rf_atten = 5;
  p.if_atten = 6;
  p.max_rms = 0xFFFF;
  p.mean_noise = 8;
  p.n_echoes = 3;
  auto b = encode_pct(p);
  const std::array<uint8_t, kPctSize> expect{76,   0,    2,    1,    0xFD, 0xFF, 0xFF, 0xFF,
                                             0x44, 0x33, 0x22, 0x11, 5,    0,    6,    0,
                                             0xFF, 0xFF, 8,    0,    3,    0};
  EXPECT_EQ(b, expect);
  Pct d = decode_pct(b);
  EXPECT_EQ(d.base_freq, -3);
  EXPECT_EQ(d.tik, 0x11223344);
  EXPECT_EQ(d.max_rms, 0xFFFF);
  EXPECT_EQ(encode_pct(d), expect);
}

TEST(SoundingDerived, WordsPerEchoWrapsIn16Bits) {
  struct Case {
    uint16_t pulses, adcs, w;
  };
  for (auto c : {Case{2, 4, 9}, Case{0, 8, 1}, Case{8, 8, 65}, Case{255, 257, 0}, Case{256, 256, 1},
                 Case{65535, 2, 65535}, Case{65535, 65535, 2}}) {
    Sct s;
    s.pulses_per_set = c.pulses;
    s.scenarios[1].n_adcs = c.adcs;
    s.scenarios[0].n_adcs = 99;  // scenario 0 must not take part
    EXPECT_EQ(words_per_echo(s), c.w) << c.pulses << "x" << c.adcs;
  }
}

TEST(SoundingDerived, TableEnds) {
  Sct s;
  EXPECT_EQ(present_scenarios(s), 0);
  EXPECT_EQ(antenna_count(s), 0);
  EXPECT_EQ(freq_count(s), 0);
  for (auto& sc : s.scenarios) sc.end_addr = 1;
  for (auto& a : s.antennas) a.mux = 3;
  for (auto& f : s.freq_table) f = 2000000;
  EXPECT_EQ(present_scenarios(s), 4);  // no terminator: stop after the table
  EXPECT_EQ(antenna_count(s), 8);
  EXPECT_EQ(freq_count(s), 10);
  s.scenarios[1] = Scenario{};  // a gap ends the run even when later records are present
  s.scenarios[2].start_addr = 5;
  s.antennas[3].mux = 0;
  s.freq_table[6] = 0;
  EXPECT_EQ(present_scenarios(s), 1);
  EXPECT_EQ(antenna_count(s), 3);
  EXPECT_EQ(freq_count(s), 6);
  s.scenarios[0].end_addr = 0;
  s.scenarios[0].start_addr = 7;  // start alone makes a record present
  EXPECT_EQ(present_scenarios(s), 1);
}

TEST(SoundingDerived, ReceiversFrequencyAndScenarioLength) {
  Sct s;
  s.scenarios[0].n_adcs = 8;
  s.scenarios[1].n_adcs = 4;
  EXPECT_EQ(receivers_shown(s), 4);
  s.scenarios[0].n_adcs = 3;
  EXPECT_EQ(receivers_shown(s), 1);

  s.delta_freq[1] = 500;
  s.delta_freq[7] = 7;
  Pct p;
  p.base_freq = 50000;  // 5 MHz
  EXPECT_EQ(pulse_freq_hz(s, p, 0), 5000000);
  EXPECT_EQ(pulse_freq_hz(s, p, 1), 5000500);
  EXPECT_EQ(pulse_freq_hz(s, p, 7), 5000007);
  EXPECT_EQ(pulse_freq_hz(s, p, 8), 5000000);  // beyond the delta table
  EXPECT_EQ(pulse_freq_hz(s, p, -1), 5000000);
  p.base_freq = 30000000;  // 3 GHz: wraps in 32 bits rather than overflowing
  EXPECT_EQ(pulse_freq_hz(s, p, 0), static_cast<int32_t>(3000000000u));

  Scenario sc;
  sc.start_addr = 0x100;
  sc.end_addr = 0x400;
  EXPECT_EQ(scenario_length(sc), 0x300);
  EXPECT_EQ(scenario_length(sc) >> 8, 3);
  sc.end_addr = 0x50;
  EXPECT_EQ(scenario_length(sc), 0xFF50);
}

TEST(SoundingRead, NineWordRecordsOf76BytePulseSet) {
  using namespace test;
  Sct sct = make_sct(2, 4);
  ASSERT_EQ(words_per_echo(sct), 9);
  Image img(sct);
  img.pulse_set(3);
  ASSERT_EQ(img.bytes().size(), kSctSize + 76);
  std::vector<uint8_t> keep;
  File f = open_image(img.bytes(), false, keep);
  Sct got;
  ASSERT_TRUE(read_sct(f.get(), got));
  EXPECT_EQ(got.length, 666);
  PulseSet ps;
  ASSERT_EQ(read_pulse_set(f.get(), words_per_echo(got), ps), ReadStatus::Ok);
  EXPECT_EQ(ps.pct.length, 76);
  EXPECT_EQ(ps.pct.n_echoes, 3);
  EXPECT_EQ(ps.echo_count(), 3u);
  EXPECT_EQ(ps.words.size(), 27u);
  EXPECT_EQ(ps.echo(1).size(), 9u);
  EXPECT_EQ(range_bin(ps.echo(1)), 101);
  EXPECT_EQ(ps.echo(2)[8], 28);
  EXPECT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::NoPct);
}

}  // namespace
}  // namespace snd
