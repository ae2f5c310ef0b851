// The kinds of sounding of the sample data (see soundings.h).
#include "soundings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "echo_physics.h"
#include "echoes.h"
#include "ionosphere.h"
#include "rng.h"

namespace sndsynth {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint16_t kTxRate = 50;  // pulses per second
using snd::kKmPerBin;
constexpr double kNoise = 25.0;     // receiver noise, ADC counts
constexpr double kThreshold = 180;  // weakest echo the detector keeps

// One echo record before it is written: range bin, sample phases and amplitude.
struct EchoPlan {
  uint16_t bin;
  std::array<double, 8> p;
  double amp;
};

double hours_of(int32_t t) {
  return (t % 86400) / 3600.0;
}

}  // namespace

snd::Sct base_sct(const Site& s, const char* mode, const Setting& st, Rng& rng) {
  snd::Sct sct;
  sct.length = 666;
  sct.mode = mode;
  sct.site_code = s.code;
  sct.description = "Vertical incidence sounding, " + s.place;
  sct.cram_name = "VIS4P";
  sct.sky_name = "ECHODET";
  sct.program_name = "SOUNDER";
  sct.schedule_name = "IONO15";
  sct.config_name = s.code + "SITE";
  sct.cram_rev = 3;
  sct.sky_rev = 12;
  sct.program_rev = 7;
  sct.schedule_rev = 2;
  sct.config_rev = 5;
  sct.first_pulse = st.first_pulse;
  sct.last_pulse = st.first_pulse;
  sct.lost_echoes = static_cast<uint16_t>(rng.below(20));
  sct.lost_pulses = static_cast<uint16_t>(rng.below(4));
  sct.hptx_status = 6;   // high volts on, connected to the antenna
  sct.synth_status = 2;  // remote control
  sct.scenarios[0] = {1, 0x0100, 0x0900, kTxRate, 20000, 6667, 4, 1, 2, 1024, 20, 4};
  sct.scenarios[1] = {2, 0x0900, 0x1100, kTxRate, 20000, 6667, 4, 1, 2, 1024, 20, 4};
  sct.tsg_cmd1 = 0x0A01;
  sct.tsg_cmd2 = 0x0003;
  sct.adc_offsets = {-12, 7, -3, 9, 0, 0, 0, 0};
  sct.threshold = 65;
  sct.sky_cmd1 = 0x8001;
  sct.sky_cmd2 = 0x0040;
  sct.max_echoes = 64;
  sct.coincidence = 2;
  sct.min_range = 60;
  sct.max_range = 900;
  sct.agc_type = 1;
  sct.agc_high = 80;
  sct.agc_low = 20;
  sct.if_atten = 10;
  sct.rf_atten = 0;
  sct.detector_bw = 30;
  sct.cal_atten = 40;
  sct.txdrive_high = 6;
  sct.txdrive_low = 20;
  sct.n_receivers = 2;
  sct.pulses_per_set = 4;
  sct.idle_tiks = 2;
  sct.ramps_per_sounding = 1;
  sct.cycles = 1;
  sct.tx_switch_freq = 8000000;
  sct.analog_delay = 120;
  sct.array_orientation = s.array_orientation;
  sct.antennas = s.antennas;
  sct.lat_hemi = s.lat_hemi;
  sct.lat_deg = s.lat_deg;
  sct.lat_min = s.lat_min;
  sct.lat_sec = s.lat_sec;
  sct.lon_hemi = s.lon_hemi;
  sct.lon_deg = s.lon_deg;
  sct.lon_min = s.lon_min;
  sct.lon_sec = s.lon_sec;
  sct.multiplexing = s.multiplexing;
  return sct;
}

void set_duration(snd::Sct& sct, int slots) {
  const int tiks = slots * (sct.pulses_per_set + std::max<int>(sct.idle_tiks, 0));
  sct.last_pulse = sct.first_pulse + tiks / std::max<int>(sct.scenarios[1].tx_rate, 1) + 1;
}

int32_t sweep_freq(Sweep sweep, int32_t start, int32_t finish, int i, int n) {
  const double x = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
  const double f = sweep == Sweep::Log ? start * std::pow(static_cast<double>(finish) / start, x)
                                       : start + (static_cast<double>(finish) - start) * x;
  return static_cast<int32_t>(std::lround(f / 100.0)) * 100;
}

namespace {

// Makes the echoes of pulse sets at one site for the ionosphere of the sounding's time.
class PulseSetMaker {
 public:
  PulseSetMaker(const Site& s, const Setting& st, const snd::Sct& sct)
      : site_(s),
        builder_(s, sct.scenarios[1].tx_rate),
        rng_(st.seed * 7919 + 17),
        ion_(ionosphere_at(hours_of(st.first_pulse))),
        min_range_(sct.min_range),
        max_range_(sct.max_range) {}

  Rng& rng() { return rng_; }

  // Echo plans of the traces at freq_hz. range_to_bin gives the bin of a virtual range, or -1
  // when this pulse set does not see that range. extra_velocity is added to every cluster's.
  template <class RangeToBin>
  std::vector<EchoPlan> traces(double freq_hz, RangeToBin range_to_bin, double extra_velocity,
                               double carrier) {
    std::vector<EchoPlan> out;
    const double absorb = absorption_factor(freq_hz);
    for (const Trace& tr : traces_at(ion_, freq_hz, max_range_)) {
      const int centre = range_to_bin(tr.range_km);
      if (centre < 0) continue;
      const Cluster& c = site_.layer_clusters[tr.layer];
      const double spread = 0.05 * std::hypot(c.east_km, c.north_km) + 0.5;
      EchoTarget t;
      t.range_km = tr.range_km;
      t.freq_hz = freq_hz;
      t.east_km = tr.hops * c.east_km + spread * rng_.normal();
      t.north_km = tr.hops * c.north_km + spread * rng_.normal();
      t.velocity = tr.hops * c.velocity + extra_velocity + 3.0 * rng_.normal();
      t.polarisation = tr.extraordinary ? -1 : 1;
      t.carrier = carrier;
      const double layer_gain = tr.layer == kLayerE ? 0.8 : tr.layer == kLayerF1 ? 0.9 : 1.0;
      double amp = 2300.0 * absorb * layer_gain * rng_.uniform(0.85, 1.15);
      if (tr.extraordinary) amp *= 0.55;
      if (tr.hops == 2) amp *= 0.35;
      if (amp < kThreshold) continue;
      const auto p = builder_.phases(static_cast<uint16_t>(centre), t, rng_);
      // The echo spreads over a few range bins around its centre.
      static constexpr double kShape[] = {0.35, 0.75, 1.0, 0.7, 0.3};
      for (int d = -2; d <= 2; ++d) {
        const double a = amp * kShape[d + 2];
        const int bin = centre + d;
        if (a >= kThreshold && bin > 0 && bin < 65536) {
          out.push_back({static_cast<uint16_t>(bin), p, a});
        }
      }
    }
    return out;
  }

  // A few echoes of noise or interference at random ranges beyond `from_bin`.
  void add_noise(std::vector<EchoPlan>& out, int from_bin, int to_bin) {
    const int n = 1 + rng_.below(3);
    for (int k = 0; k < n && to_bin > from_bin; ++k) {
      const int bin = from_bin + rng_.below(to_bin - from_bin);
      out.push_back({static_cast<uint16_t>(bin), EchoBuilder::noise_phases(rng_),
                     rng_.uniform(kThreshold, 2.2 * kThreshold)});
    }
  }

  int bin_of(double km) const { return static_cast<int>(std::lround(km / kKmPerBin)); }
  int min_bin() const { return bin_of(min_range_); }
  int max_bin() const { return bin_of(max_range_); }

  // The pulse-set record: echoes sorted by range, one per bin, at most max_echoes.
  PulseSetRecord record(int32_t freq_hz, int32_t tik, std::vector<EchoPlan> plans, int max_echoes) {
    std::stable_sort(plans.begin(), plans.end(),
                     [](const EchoPlan& a, const EchoPlan& b) { return a.bin < b.bin; });
    PulseSetRecord r;
    r.pct.base_freq = freq_hz / 100;
    r.pct.tik = tik;
    r.pct.rf_atten = freq_hz < 3000000 ? 10 : 0;
    double peak = 0;
    int last_bin = -1;
    int n = 0;
    for (const EchoPlan& e : plans) {
      if (e.bin == last_bin || n >= max_echoes) continue;
      last_bin = e.bin;
      ++n;
      r.words.push_back(static_cast<int16_t>(e.bin));
      const size_t at = r.words.size();
      r.words.resize(at + 16);
      EchoBuilder::write_samples(std::span<int16_t>(r.words).subspan(at), e.p, e.amp, kNoise, rng_);
      peak = std::max(peak, e.amp);
    }
    r.pct.if_atten = peak > 2000 ? 20 : 10;
    r.pct.max_rms = static_cast<uint16_t>(std::lround(peak * std::numbers::sqrt2 / 2));
    r.pct.mean_noise = static_cast<uint16_t>(40 + std::lround(30.0 * std::min(1.0, 2e6 / freq_hz)) +
                                             rng_.below(10));
    return r;
  }

  // Every trace at its range, within the sounding's maximum range.
  std::vector<EchoPlan> traces_in_range(double freq_hz, double extra_velocity, double carrier) {
    return traces(
        freq_hz,
        [&](double km) {
          const int b = bin_of(km);
          return b <= max_bin() ? b : -1;
        },
        extra_velocity, carrier);
  }

  // One pulse set of a frequency sweep: every trace and a little noise.
  PulseSetRecord sweep_set(int32_t freq_hz, int32_t tik) {
    auto plans = traces_in_range(freq_hz, 0.0, std::numeric_limits<double>::quiet_NaN());
    add_noise(plans, min_bin(), max_bin());
    return record(freq_hz, tik, std::move(plans), 64);
  }

 private:
  const Site& site_;
  EchoBuilder builder_;
  Rng rng_;
  Ionosphere ion_;
  double min_range_, max_range_;
};

}  // namespace

Sounding ionogram(const Setting& st, Sweep sweep, int32_t start_hz, int32_t finish_hz, int sets) {
  const Site& s = site(st.site);
  Rng rng(st.seed);
  Sounding out;
  out.sct = base_sct(s, "I", st, rng);
  out.sct.sweep_type = static_cast<int16_t>(sweep);
  out.sct.start_freq = start_hz;
  out.sct.finish_freq = finish_hz;
  out.sct.ramp_length = finish_hz - start_hz;
  out.sct.sets_per_sounding = static_cast<int16_t>(sets);
  out.sct.sets_per_ramp = static_cast<int16_t>(sets);
  out.sct.description += sweep == Sweep::Log ? ", log sweep" : ", linear sweep";
  PulseSetMaker maker(s, st, out.sct);
  for (int i = 0; i < sets; ++i) {
    const int32_t tik = 4 + i * out.sct.pulses_per_set;
    out.sets.push_back(maker.sweep_set(sweep_freq(sweep, start_hz, finish_hz, i, sets), tik));
  }
  set_duration(out.sct, sets);
  finalize(out);
  return out;
}

Sounding ramps(const Setting& st, int32_t start_hz, int32_t finish_hz, int32_t ramp_hz, int ramps,
               int sets_per_ramp) {
  const Site& s = site(st.site);
  Rng rng(st.seed);
  Sounding out;
  out.sct = base_sct(s, "B", st, rng);
  out.sct.description += ", ramps";
  out.sct.cram_name = "RAMP4P";
  out.sct.schedule_name = "RAMPS";
  out.sct.sweep_type = 0;
  out.sct.start_freq = start_hz;
  out.sct.finish_freq = finish_hz;
  out.sct.ramp_length = ramp_hz;
  out.sct.ramps_per_sounding = static_cast<int16_t>(ramps);
  out.sct.ramp_sweep_type = 0;
  out.sct.sets_per_ramp = static_cast<int16_t>(sets_per_ramp);
  out.sct.sets_per_sounding = static_cast<int16_t>(ramps * sets_per_ramp);
  PulseSetMaker maker(s, st, out.sct);
  int i = 0;
  for (int k = 0; k < ramps; ++k) {
    const int32_t ramp_start =
        ramps > 1
            ? start_hz + static_cast<int32_t>((int64_t{finish_hz} - start_hz) * k / (ramps - 1))
            : start_hz;
    for (int j = 0; j < sets_per_ramp; ++j, ++i) {
      const int32_t f =
          sweep_freq(Sweep::Linear, ramp_start, ramp_start + ramp_hz, j, sets_per_ramp);
      out.sets.push_back(maker.sweep_set(f, 4 + i * out.sct.pulses_per_set));
    }
  }
  set_duration(out.sct, i);
  finalize(out);
  return out;
}

Sounding stepped_range(const Setting& st, int32_t start_hz, int32_t finish_hz, int freqs) {
  const Site& s = site(st.site);
  Rng rng(st.seed);
  Sounding out;
  out.sct = base_sct(s, "IF", st, rng);
  out.sct.description += ", stepped range";
  out.sct.schedule_name = "STEPRNG";
  out.sct.sweep_type = 1;
  out.sct.start_freq = start_hz;
  out.sct.finish_freq = finish_hz;
  out.sct.ramp_length = finish_hz - start_hz;
  // Four range steps of 3000000 / cram_clock = 150 km, each gate 150 km deep at 0.3 km per bin.
  constexpr int kSteps = 4;
  constexpr double kStepKm = 150.0;
  constexpr double kKmPerStepBin = 0.3;
  out.sct.tsg_cmd1 = 0;
  out.sct.tsg_cmd2 = kSteps - 1;
  out.sct.min_range = 0;
  out.sct.max_range = static_cast<int16_t>(kStepKm);
  out.sct.sets_per_sounding = static_cast<int16_t>(freqs * kSteps);
  out.sct.sets_per_ramp = out.sct.sets_per_sounding;
  out.sct.max_range = static_cast<int16_t>(kStepKm);
  // The traces are placed over the whole stepped span.
  snd::Sct span = out.sct;
  span.max_range = static_cast<int16_t>(kSteps * kStepKm);
  PulseSetMaker maker(s, st, span);
  int i = 0;
  for (int k = 0; k < freqs; ++k) {
    const int32_t f = sweep_freq(Sweep::Log, start_hz, finish_hz, k, freqs);
    for (int step = 0; step < kSteps; ++step, ++i) {
      auto plans = maker.traces(
          f,
          [&](double km) {
            if (km < step * kStepKm || km >= (step + 1) * kStepKm) return -1;
            return static_cast<int>(std::lround((km - step * kStepKm) / kKmPerStepBin));
          },
          0.0, std::numeric_limits<double>::quiet_NaN());
      maker.add_noise(plans, 20, static_cast<int>(kStepKm / kKmPerStepBin));
      // The range step is the low half of the tik word.
      const int32_t tik = static_cast<int32_t>((static_cast<uint32_t>(i) << 16) | step);
      out.sets.push_back(maker.record(f, tik, std::move(plans), 64));
    }
  }
  set_duration(out.sct, i);
  finalize(out);
  return out;
}

// A sounding that cycles through four fixed frequencies of its frequency table.
void set_fixed_frequencies(snd::Sct& sct, const char* what, const char* schedule,
                           const std::array<int32_t, 4>& freqs, int sets) {
  sct.description += what;
  sct.cram_name = "FIX4P";
  sct.schedule_name = schedule;
  sct.freq_table = {freqs[0], freqs[1], freqs[2], freqs[3], 0, 0, 0, 0, 0, 0};
  sct.start_freq = freqs.front();
  sct.finish_freq = freqs.back();
  sct.sweep_type = 0;
  sct.cycles = static_cast<int16_t>(sets / 4);
}

Sounding p_mode(const Setting& st, int sets) {
  const Site& s = site(st.site);
  Rng rng(st.seed);
  Sounding out;
  out.sct = base_sct(s, "P", st, rng);
  set_fixed_frequencies(out.sct, ", fixed frequencies", "PFIXED",
                        {2200000, 3400000, 4800000, 6000000}, sets);
  out.sct.sets_per_sounding = static_cast<int16_t>(sets);
  PulseSetMaker maker(s, st, out.sct);
  for (int i = 0; i < sets; ++i) {
    const int k = i % 4;
    const int32_t f = out.sct.freq_table[k];
    // The phase of the echoes turns slowly from one cycle to the next.
    const double carrier = snd::wrap_phase(0.9 * k + 0.07 * (i / 4));
    auto plans = maker.traces_in_range(f, 0.0, carrier);
    maker.add_noise(plans, maker.min_bin(), maker.max_bin());
    out.sets.push_back(maker.record(f, 4 + i * out.sct.pulses_per_set, std::move(plans), 64));
  }
  set_duration(out.sct, sets);
  finalize(out);
  return out;
}

Sounding k_mode(const Setting& st, int sets) {
  const Site& s = site(st.site);
  Rng rng(st.seed);
  Sounding out;
  out.sct = base_sct(s, "K", st, rng);
  set_fixed_frequencies(out.sct, ", Doppler", "KDOPP", {2800000, 3900000, 5100000, 6200000}, sets);
  PulseSetMaker maker(s, st, out.sct);
  constexpr int kGapAt = 150, kGapLength = 3;
  int slot = 0;
  for (int i = 0; i < sets; ++slot) {
    if (slot >= kGapAt && slot < kGapAt + kGapLength) continue;  // pulse sets lost
    const int k = slot % 4;
    const int32_t f = out.sct.freq_table[k];
    // Velocities drift over the sounding, so the K phase wanders.
    const double drift = 150.0 * std::sin(2.0 * kPi * slot / 200.0);
    auto plans = maker.traces_in_range(f, drift, std::numeric_limits<double>::quiet_NaN());
    // Noise only behind the first trace echo, which is the one the K display follows.
    int first = maker.max_bin();
    for (const auto& e : plans) first = std::min<int>(first, e.bin);
    maker.add_noise(plans, first + 1, maker.max_bin());
    out.sets.push_back(maker.record(f, 4 + slot * out.sct.pulses_per_set, std::move(plans), 64));
    ++i;
  }
  out.sct.sets_per_sounding = static_cast<int16_t>(slot);
  set_duration(out.sct, slot);
  finalize(out);
  return out;
}

Sounding gains_ratio(const Setting& st, const std::array<double, 4>& ratios) {
  const Site& s = site(st.site);
  Rng rng(st.seed);
  Sounding out;
  out.sct = base_sct(s, "I", st, rng);
  out.sct.description = "Receiver gains ratio calibration, " + s.place;
  out.sct.cram_name = "CAL8ADC";
  out.sct.schedule_name = "GAINRAT1";
  out.sct.sky_name = "CALDET";
  out.sct.n_receivers = 4;
  out.sct.pulses_per_set = 1;
  for (int k = 0; k < 2; ++k) out.sct.scenarios[k].n_adcs = 8;
  out.sct.adc_offsets = {-12, 7, -3, 9, 4, -6, 2, -1};
  out.sct.multiplexing = {};
  out.sct.multiplexing[0] = {1, 1, 1, 1};
  out.sct.min_range = 0;
  out.sct.max_range = 100;
  out.sct.sweep_type = 0;
  out.sct.start_freq = 2000000;
  out.sct.finish_freq = 10000000;
  out.sct.ramp_length = 8000000;
  constexpr int kSets = 9;
  out.sct.sets_per_sounding = kSets;
  out.sct.sets_per_ramp = kSets;
  std::array<int, 4> x_amp{};
  for (int r = 0; r < 4; ++r) x_amp[r] = static_cast<int>(std::lround(ratios[r] * kCalAmplitude));
  for (int i = 0; i < kSets; ++i) {
    PulseSetRecord set;
    const int32_t f = 2000000 + i * 1000000;
    set.pct.base_freq = f / 100;
    set.pct.tik = 1 + i;
    set.pct.if_atten = 20;
    set.pct.rf_atten = 0;
    set.pct.max_rms = static_cast<uint16_t>(kCalAmplitude * 0.7071);
    set.pct.mean_noise = static_cast<uint16_t>(30 + rng.below(8));
    // The calibration signal turns once over the records; the first pulse set is noise-free so
    // the ratios come out exactly.
    const double noise = i == 0 ? 0.0 : 6.0;
    for (int e = 0; e < kCalRecords; ++e) {
      const double th = 2.0 * kPi * e / (kCalRecords - 1);
      set.words.push_back(static_cast<int16_t>(100 + e));
      for (int r = 0; r < 4; ++r) {
        set.words.push_back(
            static_cast<int16_t>(std::lround(x_amp[r] * std::cos(th) + noise * rng.normal())));
        set.words.push_back(
            static_cast<int16_t>(std::lround(kCalAmplitude * std::sin(th) + noise * rng.normal())));
      }
    }
    out.sets.push_back(std::move(set));
  }
  set_duration(out.sct, kSets);
  finalize(out);
  return out;
}

}  // namespace sndsynth
