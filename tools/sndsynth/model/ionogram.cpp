// The sounding synthesis (see ionogram.h).
#include "ionogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "echoes.h"
#include "rng.h"
#include "soundings.h"
#include "virtual_height.h"

namespace sndmodel {
namespace {

using sndsynth::EchoBuilder;
using sndsynth::EchoTarget;
using sndsynth::Rng;
using snd::kKmPerBin;

// D-region absorption: L(f) = L0 ((fmin + fL) / (f + fL))^2 dB, with L0 the dynamic range
// between the reference amplitude and the threshold, so a first-hop echo fades out at fmin.
constexpr double kAbsorptionGyroMhz = 0.6;
constexpr double kGroundReflection = 0.5;  // amplitude kept by each ground reflection
// Deviative absorption near a cusp: amplitude e-folds per this much group retardation.
constexpr double kDeviativeKm = 500.0;
constexpr double kExtraordinaryGain = 0.6;
constexpr std::array<double, 4> kLayerGain = {0.8, 0.9, 1.0, 0.9};  // E, F1, F2, Es
constexpr int kMaxHops = 3;
// The echo spreads over a few range bins around its peak.
constexpr std::array<double, 5> kPulseShape = {0.35, 0.75, 1.0, 0.7, 0.3};
// Fixed interference: centre and half width, MHz (broadcast bands).
constexpr std::array<std::array<double, 2>, 4> kInterference = {
    {{5.97, 0.05}, {7.31, 0.07}, {9.62, 0.06}, {3.95, 0.03}}};

struct Plan {
  uint16_t bin;
  std::array<double, 8> p;
  double amp;
  int echo;  // index into the trace-echo log, or -1 (noise, spread, off-peak bins)
};

int dropout_slot(TraceLayer layer, Mode mode, int hops) {
  return (static_cast<int>(layer) * 2 + (mode == Mode::Ordinary ? 0 : 1)) * kMaxHops + hops - 1;
}

int poisson(Rng& rng, double mean) {
  if (mean <= 0.0) return 0;
  const double limit = std::exp(-mean);
  int k = 0;
  for (double p = rng.uniform(); p > limit; p *= rng.uniform()) ++k;
  return k;
}

class SetMaker {
 public:
  SetMaker(const SoundingPlan& plan, const sndsynth::Site& site, uint16_t tx_rate,
           std::vector<TraceEcho>& log)
      : plan_(plan),
        cond_(plan.conditions),
        profile_(cond_.layers, cond_.field),
        heights_(profile_),
        builder_(site, tx_rate),
        rng_(plan.seed * 0x2545F4914F6CDD1Dull + 0x51ED27),
        log_(log) {}

  Rng& rng() { return rng_; }

  std::vector<Plan> echoes(int set, double f) {
    std::vector<Plan> out;
    const auto& es = cond_.es;
    for (Mode mode : {Mode::Ordinary, Mode::Extraordinary}) {
      const auto r = heights_.reflect(mode, f);
      if (!r) {
        frequency_spread(out, f, mode);
        continue;
      }
      double gain = 1.0;
      if (es && f < es->fb_mhz) continue;  // blanketed by the sporadic E below
      if (es && f < es->fo_mhz) gain = 0.5;
      const auto layer = static_cast<TraceLayer>(r->layer);
      const double deviative = std::exp(-(r->virtual_km - r->true_km) / kDeviativeKm);
      for (int hops = 1; hops <= kMaxHops; ++hops) {
        if (!trace_echo(out, set, f, layer, mode, hops, r->virtual_km, r->true_km,
                        gain * deviative)) {
          break;
        }
      }
      if (layer == TraceLayer::F2) range_spread(out, f, mode, r->virtual_km);
    }
    if (es) {
      const double fx = es->fo_mhz + 0.5 * profile_.gyro_mhz(es->h_km);
      for (Mode mode : {Mode::Ordinary, Mode::Extraordinary}) {
        const bool o = mode == Mode::Ordinary;
        if (f >= (o ? es->fo_mhz : fx)) continue;
        const double h = es->h_km + (o ? 0.0 : 1.5);
        for (int hops = 1; hops <= 2; ++hops) {
          if (!trace_echo(out, set, f, TraceLayer::Es, mode, hops, h, es->h_km, 1.0)) break;
        }
      }
    }
    noise(out, poisson(rng_, plan_.knobs.noise_echoes), 1.0, 2.5);
    return out;
  }

  // Interference across the whole range at a band's frequencies.
  bool interference(std::vector<Plan>& out, double f) {
    for (int b = 0; b < std::min<int>(plan_.knobs.interference_bands, kInterference.size());
         ++b) {
      if (std::fabs(f - kInterference[b][0]) <= kInterference[b][1]) {
        noise(out, 25 + rng_.below(26), 2.0, 6.0);
        return true;
      }
    }
    return false;
  }

 private:
  double amplitude(double f, TraceLayer layer, Mode mode, int hops) {
    double fa = f;
    if (mode == Mode::Extraordinary) fa -= 0.5 * cond_.field.gyro_ground_mhz;
    if (fa <= 0.05) return 0.0;
    const double dynamic_db = 20.0 * std::log10(kReferenceAmplitude / kDetectorThreshold);
    const double ratio = (cond_.fmin_mhz + kAbsorptionGyroMhz) / (fa + kAbsorptionGyroMhz);
    const double loss_db = hops * dynamic_db * ratio * ratio;
    double a = kReferenceAmplitude * std::pow(10.0, -loss_db / 20.0) *
               std::pow(kGroundReflection, hops - 1) / hops * kLayerGain[static_cast<int>(layer)];
    if (mode == Mode::Extraordinary) a *= kExtraordinaryGain;
    return a * std::pow(10.0, plan_.knobs.fading_db * rng_.normal() / 20.0);
  }

  bool dropped(TraceLayer layer, Mode mode, int hops) {
    int& left = dropouts_[dropout_slot(layer, mode, hops)];
    if (left > 0) {
      --left;
      return true;
    }
    if (plan_.knobs.dropout_rate > 0.0 && rng_.uniform() < plan_.knobs.dropout_rate) {
      left = rng_.below(4);
      return true;
    }
    return false;
  }

  const Drift& drift_of(TraceLayer layer) const {
    return layer == TraceLayer::Es ? cond_.es_drift : cond_.drift[static_cast<int>(layer)];
  }

  // Logs the echo of one hop and plans its records; false once the hop lies beyond the range.
  bool trace_echo(std::vector<Plan>& out, int set, double f, TraceLayer layer, Mode mode,
                  int hops, double first_km, double true_km, double gain) {
    const double range = hops * first_km;
    if (range >= kMaxRangeKm - 1.0) return false;
    const int index = static_cast<int>(log_.size());
    log_.push_back({set, layer, mode, hops, range, true_km, false});
    const double amp = std::min(30000.0, gain * amplitude(f, layer, mode, hops));
    if (dropped(layer, mode, hops) || amp < kDetectorThreshold) return true;
    const Drift& d = drift_of(layer);
    EchoTarget t;
    t.range_km = range;
    t.freq_hz = f * 1e6;
    t.east_km = range * std::clamp(hops * d.east, -0.5, 0.5);
    t.north_km = range * std::clamp(hops * d.north, -0.5, 0.5);
    t.velocity = hops * d.velocity + 1.5 * rng_.normal();
    t.polarisation = polarisation(mode);
    t.carrier = std::numeric_limits<double>::quiet_NaN();
    add_pulse(out, range, t, amp, index);
    return true;
  }

  int polarisation(Mode mode) const {
    const int o = plan_.ordinary_positive ? 1 : -1;
    return mode == Mode::Ordinary ? o : -o;
  }

  void add_pulse(std::vector<Plan>& out, double range, const EchoTarget& t, double amp,
                 int index) {
    const int centre = static_cast<int>(std::lround(range / kKmPerBin));
    const auto p = builder_.phases(static_cast<uint16_t>(centre), t, rng_);
    for (int d = -2; d <= 2; ++d) {
      const double a = amp * kPulseShape[d + 2];
      const int bin = centre + d;
      if (a >= kDetectorThreshold && bin > 0 && bin < 65536) {
        out.push_back({static_cast<uint16_t>(bin), p, a, d == 0 ? index : -1});
      }
    }
  }

  // Diffuse echoes from irregularities: one bin each, scattered directions and velocities.
  void diffuse(std::vector<Plan>& out, double f, Mode mode, double range, double amp) {
    if (amp < kDetectorThreshold || range >= kMaxRangeKm) return;
    EchoTarget t;
    t.range_km = range;
    t.freq_hz = f * 1e6;
    t.east_km = range * rng_.uniform(-0.2, 0.2);
    t.north_km = range * rng_.uniform(-0.2, 0.2);
    t.velocity = cond_.drift[2].velocity + rng_.uniform(-40.0, 40.0);
    t.polarisation = polarisation(mode);
    t.carrier = std::numeric_limits<double>::quiet_NaN();
    const int bin = static_cast<int>(std::lround(range / kKmPerBin));
    out.push_back({static_cast<uint16_t>(bin), builder_.phases(static_cast<uint16_t>(bin), t, rng_),
                   std::min(30000.0, amp), -1});
  }

  void range_spread(std::vector<Plan>& out, double f, Mode mode, double first_km) {
    if (!cond_.spread_f) return;
    const int n = 3 + rng_.below(4 + static_cast<int>(3 * plan_.knobs.spread_f_strength));
    const double base = 0.45 * amplitude(f, TraceLayer::F2, mode, 1);
    for (int k = 0; k < n; ++k) {
      diffuse(out, f, mode, first_km + rng_.uniform(2.0, cond_.spread_f->range_km),
              base * rng_.uniform(0.3, 1.0));
    }
  }

  // Beyond the cusp of F2 the spread echoes go on for a while.
  void frequency_spread(std::vector<Plan>& out, double f, Mode mode) {
    if (!cond_.spread_f) return;
    const Layer& f2 = profile_.layer(LayerId::F2);
    const double fh = profile_.gyro_mhz(f2.hm_km);
    const double cusp = mode == Mode::Ordinary
                            ? f2.fc_mhz
                            : 0.5 * fh + std::sqrt(0.25 * fh * fh + f2.fc_mhz * f2.fc_mhz);
    const double beyond = f - cusp;
    if (beyond < 0.0 || beyond > cond_.spread_f->freq_mhz) return;
    const auto below = heights_.reflect(mode, cusp * 0.97);
    if (!below) return;
    const double fade = 1.0 - beyond / cond_.spread_f->freq_mhz;
    const int n = 1 + static_cast<int>(6 * fade);
    const double base = 0.35 * fade * amplitude(f, TraceLayer::F2, mode, 1);
    for (int k = 0; k < n; ++k) {
      diffuse(out, f, mode, below->virtual_km + rng_.uniform(0.0, cond_.spread_f->range_km),
              base * rng_.uniform(0.4, 1.0));
    }
  }

  void noise(std::vector<Plan>& out, int n, double lo, double hi) {
    const int from = static_cast<int>(60.0 / kKmPerBin), to = static_cast<int>(kMaxRangeKm / kKmPerBin);
    for (int k = 0; k < n; ++k) {
      out.push_back({static_cast<uint16_t>(from + rng_.below(to - from)),
                     EchoBuilder::noise_phases(rng_),
                     rng_.uniform(lo * kDetectorThreshold, hi * kDetectorThreshold), -1});
    }
  }

  const SoundingPlan& plan_;
  const Conditions& cond_;
  Profile profile_;
  VirtualHeights heights_;
  EchoBuilder builder_;
  Rng rng_;
  std::vector<TraceEcho>& log_;
  std::array<int, 4 * 2 * kMaxHops> dropouts_{};
};

}  // namespace

const char* trace_layer_name(TraceLayer t) {
  switch (t) {
    case TraceLayer::E:
      return "E";
    case TraceLayer::F1:
      return "F1";
    case TraceLayer::F2:
      return "F2";
    default:
      return "Es";
  }
}

std::vector<double> model_sweep_mhz() {
  std::vector<double> out;
  for (int i = 0; i < kSweepSets; ++i) {
    out.push_back(sndsynth::sweep_freq(sndsynth::Sweep::Log, kSweepStartHz, kSweepFinishHz, i,
                                       kSweepSets) /
                  1e6);
  }
  return out;
}

double sweep_step_mhz(const std::vector<double>& sweep, double f) {
  if (sweep.size() < 2) return 0.0;
  const auto it = std::upper_bound(sweep.begin(), sweep.end(), f);
  size_t i = static_cast<size_t>(it - sweep.begin());
  i = std::clamp<size_t>(i, 1, sweep.size() - 1);
  return sweep[i] - sweep[i - 1];
}

Synthesis synthesise(const SoundingPlan& plan) {
  const sndsynth::Site& site = sndsynth::site(plan.site);
  Synthesis out;
  Rng header_rng(plan.seed);
  snd::Sct& sct = out.file.sct;
  sct = sndsynth::base_sct(site, "I", {plan.site, plan.first_pulse, plan.seed}, header_rng);
  sct.description += ", model ionosphere";
  sct.sweep_type = static_cast<int16_t>(sndsynth::Sweep::Log);
  sct.start_freq = kSweepStartHz;
  sct.finish_freq = kSweepFinishHz;
  sct.ramp_length = kSweepFinishHz - kSweepStartHz;
  sct.sets_per_sounding = kSweepSets;
  sct.sets_per_ramp = kSweepSets;
  sct.max_range = kMaxRangeKm;
  sct.max_echoes = kMaxEchoesPerSet;

  out.sweep_mhz = model_sweep_mhz();
  SetMaker maker(plan, site, sct.scenarios[1].tx_rate, out.echoes);
  Rng& rng = maker.rng();
  for (int i = 0; i < kSweepSets; ++i) {
    const double f = out.sweep_mhz[i];
    const int32_t f_hz = static_cast<int32_t>(std::lround(f * 1e6));
    const size_t logged = out.echoes.size();
    std::vector<Plan> plans = maker.echoes(i, f);
    const bool interfered = maker.interference(plans, f);
    const bool lost = plan.knobs.missing_set_rate > 0.0 && rng.uniform() < plan.knobs.missing_set_rate;
    out.set_written.push_back(!lost);
    if (lost) continue;
    // The detector keeps the strongest echo of each range bin and the strongest records.
    std::stable_sort(plans.begin(), plans.end(),
                     [](const Plan& a, const Plan& b) { return a.amp > b.amp; });
    std::vector<Plan> kept;
    std::vector<bool> bin_taken(65536, false);
    for (const Plan& p : plans) {
      if (bin_taken[p.bin]) continue;
      bin_taken[p.bin] = true;
      kept.push_back(p);
      if (static_cast<int>(kept.size()) == kMaxEchoesPerSet) break;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Plan& a, const Plan& b) { return a.bin < b.bin; });
    snd::PulseSetRecord r;
    r.pct.base_freq = f_hz / 100;
    r.pct.tik = 4 + i * sct.pulses_per_set;
    r.pct.rf_atten = f_hz < 3000000 ? 10 : 0;
    double peak = 0;
    for (const Plan& p : kept) {
      r.words.push_back(static_cast<int16_t>(p.bin));
      const size_t at = r.words.size();
      r.words.resize(at + 16);
      EchoBuilder::write_samples(std::span<int16_t>(r.words).subspan(at), p.p, p.amp,
                                 plan.knobs.receiver_noise, rng);
      peak = std::max(peak, p.amp);
      if (p.echo >= 0 && static_cast<size_t>(p.echo) >= logged) out.echoes[p.echo].written = true;
    }
    r.pct.if_atten = peak > 2000 ? 20 : 10;
    r.pct.max_rms = static_cast<uint16_t>(std::lround(peak * std::numbers::sqrt2 / 2));
    r.pct.mean_noise = static_cast<uint16_t>(
        std::lround(1.5 * plan.knobs.receiver_noise + 30.0 * std::min(1.0, 2.0 / f)) +
        (interfered ? 250 : 0) + rng.below(10));
    out.file.sets.push_back(std::move(r));
  }
  sndsynth::set_duration(sct, kSweepSets);
  snd::finalize(out.file);
  return out;
}

}  // namespace sndmodel
