// Hand-built ionograms for the scaler's tests (see ionogram_builder.h).
#include "ionogram_builder.h"

#include <algorithm>
#include <cmath>

#include "echo_physics.h"
#include "echoes.h"
#include "sites.h"

namespace scalertest {
namespace {

constexpr uint16_t kTxRate = 50;
constexpr double kNoise = 20.0;

}  // namespace

double parabolic_height(double f, double fc, double base, double semi) {
  const double x = f / fc;
  return base + 0.5 * semi * x * std::log((1 + x) / (1 - x));
}

double parabolic_excess(double f, double fc, double semi) {
  const double x = f / fc;
  return semi * (x * std::log((x + 1) / (x - 1)) - 2.0);
}

IonogramBuilder::IonogramBuilder(double start, double stop, double step, uint64_t seed)
    : rng_(seed) {
  for (int i = 0;; ++i) {
    const double f = start + i * step;
    if (f > stop + 1e-9) break;
    freqs_.push_back(std::round(f * 1e4) / 1e4);
  }
  sets_.resize(freqs_.size());
  const sndsynth::Site& s = sndsynth::site(sndsynth::SiteId::General);
  sct_.length = 666;
  sct_.mode = std::string(1, 'I');
  sct_.site_code = s.code;
  sct_.first_pulse = 1711000000;
  sct_.last_pulse = sct_.first_pulse + 60;
  sct_.scenarios[0] = {1, 0x0100, 0x0900, kTxRate, 20000, 6667, 4, 1, 2, 1024, 20, 4};
  sct_.scenarios[1] = {2, 0x0900, 0x1100, kTxRate, 20000, 6667, 4, 1, 2, 1024, 20, 4};
  sct_.pulses_per_set = 4;
  sct_.n_receivers = 2;
  sct_.min_range = 60;
  sct_.max_range = 900;
  sct_.start_freq = int32_t(std::lround(start * 1e6));
  sct_.finish_freq = int32_t(std::lround(stop * 1e6));
  sct_.antennas = s.antennas;
  sct_.multiplexing = s.multiplexing;
  sct_.lat_hemi = s.lat_hemi;
  sct_.lat_deg = s.lat_deg;
  sct_.lon_hemi = s.lon_hemi;
  sct_.lon_deg = s.lon_deg;
}

int IonogramBuilder::index_of(double f) const {
  for (std::size_t i = 0; i < freqs_.size(); ++i)
    if (std::fabs(freqs_[i] - f) < 1e-6) return int(i);
  return -1;
}

void IonogramBuilder::echo(double f, double range, int pol, double amp, double east, double north,
                           double velocity) {
  const int i = index_of(f);
  if (i < 0) return;
  const sndsynth::EchoBuilder builder(sndsynth::site(sndsynth::SiteId::General), kTxRate);
  sndsynth::EchoTarget t{range, f * 1e6, east, north, velocity, pol, NAN};
  const int centre = int(std::lround(range / snd::kKmPerBin));
  const auto p = builder.phases(uint16_t(centre), t, rng_);
  static constexpr double kShape[] = {0.35, 0.75, 1.0, 0.7, 0.3};
  for (int d = -2; d <= 2; ++d) {
    Planned pl{uint16_t(centre + d), std::vector<int16_t>(16)};
    sndsynth::EchoBuilder::write_samples(pl.samples, p, amp * kShape[d + 2], kNoise, rng_);
    sets_[i].push_back(std::move(pl));
  }
}

void IonogramBuilder::noise(double f, double range, double amp) {
  const int i = index_of(f);
  if (i < 0) return;
  Planned pl{uint16_t(std::lround(range / snd::kKmPerBin)), std::vector<int16_t>(16)};
  sndsynth::EchoBuilder::write_samples(pl.samples, sndsynth::EchoBuilder::noise_phases(rng_), amp,
                                       kNoise, rng_);
  sets_[i].push_back(std::move(pl));
}

void IonogramBuilder::layers(const Layers& l) {
  for (double f : freqs_) {
    if (f < l.fmin) continue;
    for (int pol : {1, -1}) {
      if (pol < 0 && l.half_gyro <= 0) continue;
      // The X trace: the O trace's shape at half the gyrofrequency higher.
      const double fo = pol > 0 ? f : f - l.half_gyro;
      if (fo <= 0) continue;
      const double amp = pol > 0 ? 2000 : 1100;
      if (l.foE > 0 && fo < l.foE * 0.999) {
        echo(f, parabolic_height(fo, l.foE, l.baseE, l.semiE), pol, amp, 4, 3, 5);
        continue;
      }
      if (fo < l.foF * 0.999 && (l.foE <= 0 || fo > l.foE * 1.001)) {
        const double h = parabolic_height(fo, l.foF, l.baseF, l.semiF) +
                         (l.foE > 0 ? parabolic_excess(fo, l.foE, l.semiE) : 0.0);
        if (h > 880) continue;
        echo(f, h, pol, amp, 12, -8, -20);
        if (l.hop2 && 2 * h < 880) echo(f, 2 * h, pol, amp * 0.3, 24, -16, -40);
      }
    }
  }
}

std::vector<uint8_t> IonogramBuilder::bytes() const {
  snd::SoundingFile file;
  file.sct = sct_;
  for (std::size_t i = 0; i < freqs_.size(); ++i) {
    std::vector<Planned> recs = sets_[i];
    std::stable_sort(recs.begin(), recs.end(),
                     [](const Planned& a, const Planned& b) { return a.bin < b.bin; });
    snd::PulseSetRecord r;
    r.pct.base_freq = int32_t(std::lround(freqs_[i] * 1e4));
    r.pct.tik = int32_t(4 + 6 * i);
    int last = -1;
    for (const Planned& p : recs) {
      if (p.bin == last) continue;
      last = p.bin;
      r.words.push_back(int16_t(p.bin));
      r.words.insert(r.words.end(), p.samples.begin(), p.samples.end());
    }
    file.sets.push_back(std::move(r));
  }
  snd::finalize(file);
  return snd::to_bytes(file);
}

}  // namespace scalertest
