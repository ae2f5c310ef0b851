// The scaler's driver: echo groups from each pulse set's records, then classification, trace
// following, layer analysis and drift when the sounding is complete.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "echo_physics.h"
#include "scaler_internal.h"

namespace snd::scaler {
namespace {

// Adjacent records of one sign at most this many bins apart belong to one echo group.
constexpr int kGroupGapBins = 3;
// Records at or above this share of the group's peak amplitude set its range.
constexpr double kCentroidShare = 0.5;
// Sounding frequencies closer than this are one step of the sweep (MHz).
constexpr double kSameFrequencyMhz = 0.0005;

constexpr CharacteristicInfo kInfo[kCharacteristicCount] = {
    {Characteristic::foF2, "00", "foF2", "MHz", "foF2", 3},
    {Characteristic::fxF2, "01", "fxF2", "MHz", "fxF2", 3},
    {Characteristic::M3000F2, "03", "M(3000)F2", "", "M3000F2", 3},
    {Characteristic::hpF2, "04", "h'F2", "km", "hpF2", 1},
    {Characteristic::MUF3000F2, "07", "MUF(3000)F2", "MHz", "MUF3000F2", 3},
    {Characteristic::foF1, "10", "foF1", "MHz", "foF1", 3},
    {Characteristic::hpF, "16", "h'F", "km", "hpF", 1},
    {Characteristic::foE, "20", "foE", "MHz", "foE", 3},
    {Characteristic::hpE, "24", "h'E", "km", "hpE", 1},
    {Characteristic::foEs, "30", "foEs", "MHz", "foEs", 3},
    {Characteristic::fbEs, "32", "fbEs", "MHz", "fbEs", 3},
    {Characteristic::hpEs, "34", "h'Es", "km", "hpEs", 1},
    {Characteristic::fmin, "42", "fmin", "MHz", "fmin", 3},
};

Stepping stepping_of(const std::vector<double>& steps, const Sct& sct) {
  Stepping s;
  s.frequencies = int(steps.size());
  if (steps.empty()) return s;
  s.start_mhz = steps.front();
  s.stop_mhz = steps.back();
  s.logarithmic = sct.sweep_type == 1 || sct.sweep_type == 3;
  if (steps.size() < 2) return s;
  std::vector<double> d;
  for (std::size_t i = 1; i < steps.size(); ++i)
    d.push_back(s.logarithmic ? steps[i] / steps[i - 1] - 1.0 : steps[i] - steps[i - 1]);
  std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
  s.step = d[d.size() / 2];
  return s;
}

}  // namespace

std::string_view layer_name(Layer layer) {
  switch (layer) {
    case Layer::E:
      return "E";
    case Layer::Es:
      return "Es";
    case Layer::F1:
      return "F1";
    case Layer::F2:
      return "F2";
  }
  return "?";
}

std::string_view polarization_name(Polarization p) {
  return p == Polarization::O ? "O" : "X";
}

std::span<const CharacteristicInfo> characteristics() {
  return kInfo;
}

const CharacteristicInfo& info(Characteristic c) {
  return kInfo[static_cast<std::size_t>(c)];
}

bool scalable_mode(std::string_view mode) {
  if (mode.empty()) return false;
  const char c = mode[0];
  return c == 'I' || c == 'i' || c == 'B' || c == 'b';
}

const Trace* ScaleResult::trace(Layer layer, Polarization p) const {
  for (const Trace& t : traces)
    if (t.layer == layer && t.polarization == p) return &t;
  return nullptr;
}

Scaler::Scaler(Settings settings) : settings_(settings) {}

void Scaler::begin(const Sct& sct) {
  sct_ = sct;
  echoes_.clear();
  freqs_mhz_.clear();
  peaks_.clear();
  peak_words_.clear();
  constexpr std::size_t kTypicalGroups = 4096, kTypicalSets = 512, kTypicalWords = 17;
  echoes_.reserve(kTypicalGroups);
  peaks_.reserve(kTypicalGroups);
  peak_words_.reserve(kTypicalGroups * kTypicalWords);
  freqs_mhz_.reserve(kTypicalSets);
}

void Scaler::add_pulse_set(const Pct& pct, std::span<const int16_t> records, uint16_t w) {
  const double freq_hz = double(pct.base_freq) * 100.0;
  if (!(freq_hz > 0) || w == 0) return;
  const double freq_mhz = freq_hz / 1e6;
  freqs_mhz_.push_back(freq_mhz);
  const std::size_t n = records.size() / w;
  if (n == 0) return;
  const PhaseCodes codes = phase_codes(sct_);

  // Records by range bin (the sounder writes them so; a damaged file may not).
  using Rec = RecordSummary;
  std::vector<Rec>& recs = records_;
  recs.clear();
  bool sorted = true;
  for (std::size_t e = 0; e < n; ++e) {
    const auto rec = records.subspan(e * w, w);
    // The ionogram colour gives the colour phase's sign (10 negative, 12 positive).
    const int colour = echo_colour(codes, rec);
    const int sign = colour == 12 ? 1 : colour == 10 ? -1 : 0;
    recs.push_back({range_bin(rec), sign, snd::echo_rms_amplitude(rec), e});
    if (e > 0 && recs[e].bin < recs[e - 1].bin) sorted = false;
  }
  if (!sorted)
    std::stable_sort(recs.begin(), recs.end(),
                     [](const Rec& a, const Rec& b) { return a.bin < b.bin; });

  std::size_t i = 0;
  while (i < recs.size()) {
    std::size_t j = i + 1;
    while (j < recs.size() && recs[j].sign == recs[i].sign &&
           int(recs[j].bin) - int(recs[j - 1].bin) <= kGroupGapBins)
      ++j;
    std::size_t peak = i;
    for (std::size_t k = i; k < j; ++k)
      if (recs[k].amp > recs[peak].amp) peak = k;
    double wsum = 0, bsum = 0;
    for (std::size_t k = i; k < j; ++k) {
      if (recs[k].amp < kCentroidShare * recs[peak].amp) continue;
      wsum += recs[k].amp;
      bsum += recs[k].amp * recs[k].bin;
    }
    Echo g;
    g.freq_mhz = freq_mhz;
    g.range_km = (wsum > 0 ? bsum / wsum : recs[peak].bin) * kKmPerBin;
    g.amplitude = recs[peak].amp;
    g.sign = recs[i].sign;
    g.bins = int(j - i);
    const auto rec = records.subspan(recs[peak].index * w, w);
    const Position at = echo_position(codes, recs[peak].bin * kKmPerBin, freq_hz, rec);
    g.east_km = at.east_km;
    g.north_km = at.north_km;
    echoes_.push_back(g);
    peaks_.push_back({peak_words_.size(), w, freq_hz});
    peak_words_.insert(peak_words_.end(), rec.begin(), rec.end());
    i = j;
  }
}

ScaleResult Scaler::finish() {
  ScaleResult result;
  // The sweep's frequencies, rising, and each echo's step among them.
  std::vector<double> steps = freqs_mhz_;
  std::sort(steps.begin(), steps.end());
  std::vector<double> unique;
  for (double f : steps)
    if (unique.empty() || f - unique.back() > kSameFrequencyMhz) unique.push_back(f);
  // (A pulse set's echoes come one after another: their frequency's step is found once.)
  double last_freq = NAN;
  int last_step = 0;
  for (Echo& e : echoes_) {
    if (e.freq_mhz != last_freq) {
      auto it = std::lower_bound(unique.begin(), unique.end(), e.freq_mhz - kSameFrequencyMhz);
      last_step = int(it - unique.begin());
      last_freq = e.freq_mhz;
    }
    e.step = last_step;
  }
  result.stepping = stepping_of(unique, sct_);
  result.flags.echoes = int(echoes_.size());
  result.gyro_mhz = settings_.gyro_mhz;

  classify(echoes_, int(unique.size()), settings_, result.flags);
  polarize(echoes_, settings_, result.flags);
  // Doppler velocities of the echoes kept (the traces' and the drift's).
  {
    const PhaseCodes codes = phase_codes(sct_);
    const uint16_t tx_rate = sct_.scenarios[1].tx_rate;
    const std::span<const int16_t> words(peak_words_);
    for (std::size_t i = 0; i < echoes_.size(); ++i) {
      if (echoes_[i].cls != EchoClass::Valid) continue;
      const PeakRecord& p = peaks_[i];
      echoes_[i].doppler_mps =
          echo_doppler(codes, tx_rate, p.freq_hz, words.subspan(p.at, p.words));
    }
  }
  const std::vector<Followed> traces = follow_traces(echoes_, int(unique.size()));
  // Below this cosine of the solar zenith angle (about 84 degrees) no F1 layer forms.
  constexpr double kF1SunCosine = 0.1;
  const double sun = sun_zenith_cosine(sct_);
  result.sun_zenith_cos = sun;
  analyse_layers(echoes_, traces, unique, settings_, std::isnan(sun) || sun >= kF1SunCosine,
                 result);
  result.drift = fit_drift(echoes_);
  return result;
}

}  // namespace snd::scaler
