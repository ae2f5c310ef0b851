// Sounding file records (SCT, PCT, echo records), their little-endian decoding and encoding, the
// derived sizes, the pulse-set chain walks of the three readers over a FILE* and a sequential
// pulse-set read. Programs read soundings through snd::SoundingReader (sounding_reader.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace snd {

inline constexpr std::size_t kSctSize = 666;
inline constexpr std::size_t kPctSize = 22;
inline constexpr std::size_t kScenarioSize = 24;
inline constexpr std::size_t kAntennaSize = 20;
inline constexpr int kMaxScenarios = 4;
inline constexpr int kMaxAntennas = 8;
inline constexpr int kMaxFreqs = 10;
inline constexpr int kMaxPulses = 8;     // pulses described by delta_freq and multiplexing
inline constexpr int kMaxReceivers = 4;  // receivers described by multiplexing

// One TSG (CRAM) scenario record, 24 bytes at SCT offset 160 + 24k.
struct Scenario {
  int16_t number = 0;
  uint16_t start_addr = 0;
  uint16_t end_addr = 0;
  uint16_t tx_rate = 0;
  uint16_t cram_clock = 0;
  uint16_t sample_rate = 0;
  uint16_t n_adcs = 0;
  uint16_t hptx_index = 0;
  uint16_t first_adc_clock = 0;
  uint16_t adc_clocks = 0;
  uint16_t cal_index = 0;
  uint16_t tx_keys = 0;
};

// One antenna record, 20 bytes at SCT offset 350 + 20k.
struct Antenna {
  int16_t rx = 0;
  int16_t mux = 0;
  float x = 0;
  float y = 0;
  float z = 0;
  float orientation = 0;
};

// The sounding header at file offset 0. Text fields are cut at their NUL and at the field's end.
// `raw` keeps the 666 bytes exactly as read (reserved bytes included).
struct Sct {
  uint16_t length = 0;
  std::string mode;
  std::string site_code;
  std::string description;
  std::string cram_name;
  std::string sky_name;
  std::string program_name;
  std::string schedule_name;
  std::string config_name;
  int16_t cram_rev = 0;
  int16_t sky_rev = 0;
  int16_t program_rev = 0;
  int16_t schedule_rev = 0;
  int16_t config_rev = 0;
  int32_t first_pulse = 0;
  int32_t last_pulse = 0;
  uint16_t lost_echoes = 0;
  uint16_t lost_pulses = 0;
  uint16_t hptx_status = 0;
  uint16_t synth_status = 0;
  std::array<Scenario, 4> scenarios{};
  uint16_t tsg_cmd1 = 0;
  uint16_t tsg_cmd2 = 0;
  std::array<int16_t, 8> adc_offsets{};
  uint16_t threshold = 0;
  uint16_t sky_cmd1 = 0;
  uint16_t sky_cmd2 = 0;
  int16_t max_echoes = 0;
  int16_t coincidence = 0;
  int16_t min_range = 0;
  int16_t max_range = 0;
  int16_t agc_type = 0;
  int16_t agc_high = 0;
  int16_t agc_low = 0;
  uint16_t if_atten = 0;
  uint16_t rf_atten = 0;
  int16_t detector_bw = 0;
  int16_t cal_atten = 0;
  int16_t txdrive_high = 0;
  int16_t txdrive_low = 0;
  uint16_t n_receivers = 0;
  uint16_t pulses_per_set = 0;
  int16_t idle_tiks = 0;
  int16_t sets_per_sounding = 0;
  int16_t sweep_type = 0;
  int16_t ramps_per_sounding = 0;
  int16_t ramp_sweep_type = 0;
  int16_t sets_per_ramp = 0;
  int16_t cycles = 0;
  int32_t tx_switch_freq = 0;
  int32_t ramp_length = 0;
  int32_t start_freq = 0;
  int32_t finish_freq = 0;
  uint16_t analog_delay = 0;
  float array_orientation = 0;
  std::array<Antenna, 8> antennas{};
  std::string lat_hemi;
  uint16_t lat_deg = 0;
  uint16_t lat_min = 0;
  uint16_t lat_sec = 0;
  std::string lon_hemi;
  uint16_t lon_deg = 0;
  uint16_t lon_min = 0;
  uint16_t lon_sec = 0;
  uint16_t pct_count = 0;
  std::array<int32_t, 10> freq_table{};
  std::array<uint16_t, 8> delta_freq{};
  std::array<std::array<int16_t, 4>, 8> multiplexing{};  // [pulse][receiver]
  std::array<uint8_t, 666> raw{};
};

// The 22-byte header of a pulse-set record. `length` is the whole record's length in bytes.
struct Pct {
  uint16_t length = 0;
  uint16_t index = 0;
  int32_t base_freq = 0;  // units of 100 Hz
  int32_t tik = 0;
  uint16_t rf_atten = 0;
  uint16_t if_atten = 0;
  uint16_t max_rms = 0;
  uint16_t mean_noise = 0;
  uint16_t n_echoes = 0;
};

// Decoding from and encoding to the little-endian file layout. decode_sct keeps the input bytes in
// `raw`; encode_sct starts from `raw` and writes every named field over it (text fields are
// NUL-padded and cut to one less than the field size).
Sct decode_sct(std::span<const uint8_t, kSctSize> bytes);
Pct decode_pct(std::span<const uint8_t, kPctSize> bytes);
std::array<uint8_t, kSctSize> encode_sct(const Sct& sct);
std::array<uint8_t, kPctSize> encode_pct(const Pct& pct);

// Words per echo record: W = pulses_per_set x n_adcs of scenario 1 + 1, in 16-bit unsigned
// arithmetic (so it can wrap, even to 0).
uint16_t words_per_echo(const Sct& sct);
// Receivers whose samples a reader shows: n_adcs of scenario 0 / 2.
int receivers_shown(const Sct& sct);
// Length of the leading run of present scenarios (start or end address not 0), at most 4.
int present_scenarios(const Sct& sct);
// Entries of the antenna table before the first mux of 0, at most 8.
int antenna_count(const Sct& sct);
// Entries of the frequency table before the first 0, at most 10.
int freq_count(const Sct& sct);
// Frequency of pulse p in Hz: base_freq x 100 + delta_freq[p], in 32-bit (wrapping) arithmetic.
// A pulse outside 0..7 has no delta.
int32_t pulse_freq_hz(const Sct& sct, const Pct& pct, int p);
// Scenario length in bytes: end_addr - start_addr in 16-bit unsigned arithmetic.
uint16_t scenario_length(const Scenario& s);

// Echo record helpers over one record of W words (range bin first, then the s16 samples).
inline uint16_t range_bin(std::span<const int16_t> echo) {
  return echo.empty() ? 0 : static_cast<uint16_t>(echo[0]);
}

// ---- Chain walks. All take a binary FILE*, terminate on any input and never read outside the
// file: a word that cannot be read (end of file, failed seek) reads as -1. They leave the file
// position wherever the walk ended.

// Signed count (the viewer's walk; the sounding reader walks the same way from offset 666): from
// start, read a length word, advance by it (signed), count it when > 0; stop after a word <= 0.
// `on_dot`, when given, is called with the count each time the count is a multiple of 100
// (0 included), where the viewer appends a progress dot.
int32_t count_chain(std::FILE* f, long start, const std::function<void(int count)>& on_dot = {});

enum class ChainProblem { None, SizeError, PositionError };

struct ChainCount {
  int32_t count = 0;
  ChainProblem problem = ChainProblem::None;
  long excess = 0;  // bytes the last record claims beyond the file (SizeError)
};

// pulsview's checked count: the signed count with the file-size test. remaining = file_size -
// start, less every word read; below 0 stops with SizeError (excess = -remaining); a position that
// cannot be set stops with PositionError. `on_record` is called with the count whenever it is a
// multiple of 100 (0 included), where pulsview writes its "."; callers may also test the count
// themselves.
ChainCount count_chain_checked(std::FILE* f, long start, long file_size,
                               const std::function<void(int count)>& on_record = {});

// pulsview's locate: k times read a word, stop at a negative one, advance by it. Returns the
// position reached (32-bit) and leaves the file there.
int32_t locate_pset(std::FILE* f, long start, int k);

// tracepen's count: the same signed walk as count_chain.
int32_t count_sets(std::FILE* f, long first);

// tracepen's locate: n times read the word unsigned; a word of 0 returns 0 ("not found"); advance
// by it. A word that cannot be read (the walk ran past the end of the file) also returns 0.
// Otherwise returns the position reached and leaves the file there.
int32_t find_set(std::FILE* f, int n, long first);

// ---- Sequential reading over a FILE* (the sounding reader does the same over its window or
// memory, without copying).

// One pulse set as read: its PCT and its n_echoes records of W words each, back to back.
struct PulseSet {
  Pct pct;
  uint16_t words_per_echo = 0;
  std::vector<int16_t> words;

  // Records of no words (W wrapped to 0 in 16 bits) hold no echo, whatever the PCT claims.
  std::size_t echo_count() const { return words_per_echo ? words.size() / words_per_echo : 0; }
  // Echo record e (W words). Empty when W is 0.
  std::span<const int16_t> echo(std::size_t e) const {
    return std::span<const int16_t>(words).subspan(e * words_per_echo, words_per_echo);
  }
};

enum class ReadStatus {
  Ok,         // PCT and all its echoes read
  NoPct,      // the PCT could not be read (end of file or read error)
  TooLarge,   // n_echoes x W x 2 exceeds the caller's limit; the echoes were not read
  EchoesCut,  // the echo data ended early; `words` holds the complete records read
};

// Reads the PCT at the present file position and then its echo records. max_echo_bytes, when not
// 0, is the largest echo block accepted (the viewer's is 65,535). Memory grows only with the data
// actually read, so a damaged n_echoes cannot demand a huge buffer.
ReadStatus read_pulse_set(std::FILE* f, uint16_t words_per_echo, PulseSet& out,
                          std::size_t max_echo_bytes = 0);

// Reads the SCT from offset 0. Returns false (and leaves `out` alone) when fewer than 666 bytes
// can be read. Leaves the file position after the 666 bytes.
bool read_sct(std::FILE* f, Sct& out);

}  // namespace snd
