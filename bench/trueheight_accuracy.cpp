// The true-height inversion's accuracy on model days per tier: the model soundings scaled, their
// traces inverted with the site's field, and against the model's profile: hmF2 within 10 and
// 20 km, and the root-mean-square error of the true height at each scaled frequency of the F2
// and E O traces. Days the scaler was not tuned on unless others are given:
//   bench_trueheight_accuracy [--tiers T,..] [--dates D,..] [--seeds N,..] [--sites S,..] [--show N]
//                             [--detail] [--model-critical] [--tune] [--repeat N]
// --show N prints the Nth inverted profile of the first tier against its model, and the scaled
// traces (every fourth point, frequency:scaled/model virtual height); --detail each sounding whose
// hmF2 is more than 10 km off, with its --show index; --model-critical inverts with the model's
// critical frequencies in place of the scaled ones (how much the scaled ones cost).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "day.h"
#include "profile.h"
#include "scale_file.h"
#include "scaled_profile.h"
#include "virtual_height.h"

namespace {

namespace th = snd::trueheight;

std::vector<std::string> list(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string x; std::getline(in, x, ',');) out.push_back(x);
  return out;
}

// The model's true heights: the lowest height at which its profile reaches each plasma frequency,
// from the profile's running maximum every 0.01 km.
class ModelHeights {
 public:
  explicit ModelHeights(const sndmodel::Conditions& c) {
    const sndmodel::Profile profile(c.layers, c.field);
    double top = 0.0;
    for (double h = kFromKm; h <= kToKm; h += kStepKm) {
      top = std::max(top, std::sqrt(std::max(0.0, profile.fn2(h))));
      envelope_.push_back(top);
    }
  }
  std::optional<double> at(double f) const {
    const auto it = std::lower_bound(envelope_.begin(), envelope_.end(), f);
    if (it == envelope_.end() || it == envelope_.begin()) return std::nullopt;
    const std::size_t i = static_cast<std::size_t>(it - envelope_.begin());
    const double a = envelope_[i - 1], b = envelope_[i];
    const double t = b > a ? (f - a) / (b - a) : 1.0;
    return kFromKm + kStepKm * (static_cast<double>(i - 1) + t);
  }

 private:
  static constexpr double kFromKm = 60.0, kToKm = 800.0, kStepKm = 0.01;
  std::vector<double> envelope_;
};

struct LayerErrors {
  double sum2 = 0.0;
  int points = 0;
  int soundings = 0;
  int soundings_within = 0;  // per-sounding rms within 5 km
  void add_sounding(double s2, int n) {
    if (n == 0) return;
    sum2 += s2;
    points += n;
    ++soundings;
    soundings_within += std::sqrt(s2 / n) <= 5.0;
  }
  double rms() const { return points ? std::sqrt(sum2 / points) : NAN; }
};

struct Tally {
  int soundings = 0;
  int with_f2 = 0;        // the model's foF2 is shown and the scaler gave foF2
  int inverted = 0;       // ... and the profile has hmF2
  int hm_tight = 0, hm_loose = 0;
  std::vector<double> hm_errors;
  LayerErrors f2, e;
  double seconds = 0.0;
};

void compare_layer(const th::TrueHeightProfile& p, const snd::scaler::ScaleResult& r,
                   snd::scaler::Layer layer, const ModelHeights& truth, LayerErrors& out) {
  const snd::scaler::Trace* t = r.trace(layer, snd::scaler::Polarization::O);
  if (!t) return;
  double s2 = 0.0;
  int n = 0;
  for (const auto& pt : t->points) {
    const auto mine = th::true_height_at(p, pt.freq_mhz);
    const auto model = truth.at(pt.freq_mhz);
    if (!mine || !model) continue;
    s2 += (*mine - *model) * (*mine - *model);
    ++n;
  }
  out.add_sounding(s2, n);
}

// The scaled O and X traces beside the model's virtual heights at their frequencies (every
// fourth point): where they differ the trace, not the inversion, is wrong.
void show_traces(const snd::scaler::ScaleResult& r, const sndmodel::DaySounding& s) {
  const sndmodel::Profile profile(s.conditions.layers, s.conditions.field);
  const sndmodel::VirtualHeights vh(profile);
  for (const snd::scaler::Trace& t : r.traces) {
    const bool o = t.polarization == snd::scaler::Polarization::O;
    std::printf("  trace %s %s:", std::string(snd::scaler::layer_name(t.layer)).c_str(), o ? "O" : "X");
    for (std::size_t i = 0; i < t.points.size(); i += 4) {
      const auto& pt = t.points[i];
      const auto m = vh.reflect(o ? sndmodel::Mode::Ordinary : sndmodel::Mode::Extraordinary, pt.freq_mhz);
      std::printf(" %.2f:%.0f/%.0f", pt.freq_mhz, pt.range_km, m ? m->virtual_km : NAN);
    }
    std::printf("\n");
  }
}

void show(const th::TrueHeightProfile& p, const sndmodel::DaySounding& s) {
  const ModelHeights truth(s.conditions);
  std::printf("%s: %d O traces inverted; hmF2 %.1f km (model %.1f), ymF2 %.1f km (model %.1f)\n",
              s.name.c_str(), static_cast<int>(p.peaks.size()), p.hmF2.value_or(NAN),
              s.conditions.layers[2].hm_km, p.ymF2.value_or(NAN), s.conditions.layers[2].ym_km);
  for (const auto& L : s.conditions.layers)
    if (L.present)
      std::printf("  model layer: %s fc %.3f MHz hm %.1f km ym %.1f km\n",
                  L.shape == sndmodel::LayerShape::Chapman ? "Chapman" : "parabolic", L.fc_mhz,
                  L.hm_km, L.ym_km);
  std::printf("%10s %12s %12s %8s  %s\n", "fN MHz", "height km", "model km", "diff", "source");
  for (const th::ProfilePoint& pt : p.points) {
    if (pt.source == th::PointSource::start_model && pt.plasma_mhz == 0.0) continue;
    const auto model = truth.at(pt.plasma_mhz);
    std::printf("%10.3f %12.1f %12s %8s  %s\n", pt.plasma_mhz, pt.height_km,
                model ? std::to_string(*model).substr(0, 6).c_str() : "-",
                model && pt.source != th::PointSource::topside_model && pt.source != th::PointSource::valley_model
                    ? std::to_string(pt.height_km - *model).substr(0, 5).c_str()
                    : "",
                th::point_source_name(pt.source));
  }
  for (const std::string& n : p.assumptions.notes) std::printf("  %s\n", n.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<sndmodel::Tier> tiers = {sndmodel::Tier::Clean, sndmodel::Tier::Typical,
                                       sndmodel::Tier::Hard};
  std::vector<std::string> dates = {"2024-06-21", "2024-12-05"};
  std::vector<uint64_t> seeds = {11, 12};
  std::vector<sndsynth::SiteId> sites = {sndsynth::SiteId::General, sndsynth::SiteId::BL};
  int show_index = -1;
  bool detail = false;
  bool model_critical = false;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--tiers") {
      tiers.clear();
      for (const auto& s : list(next())) {
        const auto t = sndmodel::parse_tier(s);
        if (!t) {
          std::fprintf(stderr, "bench_trueheight_accuracy: unknown tier '%s'\n", s.c_str());
          return 2;
        }
        tiers.push_back(*t);
      }
    } else if (a == "--tune") {
      dates = {"2024-03-21", "2024-09-10"};
      seeds = {1, 2};
      sites = {sndsynth::SiteId::General};
    } else if (a == "--repeat") {
      repeat = std::max(1, std::atoi(next().c_str()));
    } else if (a == "--dates") {
      dates = list(next());
    } else if (a == "--seeds") {
      seeds.clear();
      for (const auto& s : list(next())) seeds.push_back(std::strtoull(s.c_str(), nullptr, 10));
    } else if (a == "--sites") {
      sites.clear();
      for (const auto& s : list(next())) {
        const auto id = sndmodel::parse_site(s);
        if (!id) {
          std::fprintf(stderr, "bench_trueheight_accuracy: unknown site '%s' (WK, BL, TR, TR2)\n",
                       s.c_str());
          return 2;
        }
        sites.push_back(*id);
      }
    } else if (a == "--model-critical") {
      model_critical = true;
    } else if (a == "--detail") {
      detail = true;
    } else if (a == "--show") {
      show_index = std::atoi(next().c_str());
    } else {
      std::fprintf(stderr,
                   "usage: bench_trueheight_accuracy [--tiers T,..] [--dates D,..] [--seeds N,..] "
                   "[--sites S,..] [--show N] [--detail] [--model-critical] [--tune] [--repeat N]\n");
      return 2;
    }
  }
  std::printf("%-8s %6s %6s %6s %8s %8s %8s %9s %9s %9s %9s %8s\n", "tier", "snd", "foF2",
              "hmF2", "<=10km", "<=20km", "median", "F2 rms", "F2 <=5km", "E rms", "E <=5km",
              "ms/snd");
  int shown = 0;
  for (sndmodel::Tier tier : tiers) {
    Tally t;
    for (const std::string& date : dates)
      for (uint64_t seed : seeds)
        for (sndsynth::SiteId site : sites) {
          sndmodel::DayOptions o;
          o.date = *sndmodel::CivilDate::parse(date);
          o.seed = seed;
          o.tier = tier;
          o.site = site;
          sndmodel::make_day(o, [&](sndmodel::DaySounding& s) {
            ++t.soundings;
            auto scaled = snd::scaler::scale_bytes(s.bytes);
            if (model_critical) {
              // The model's critical frequencies instead of the scaled ones, where scaled.
              using snd::scaler::Characteristic;
              const Characteristic cs[] = {Characteristic::foE, Characteristic::foF1, Characteristic::foF2};
              for (int k = 0; k < 3; ++k)
                if (scaled.result[cs[k]].has() && s.conditions.layers[k].present)
                  scaled.result[cs[k]].value = s.conditions.layers[k].fc_mhz;
            }
            const auto* fo = s.truth.find("foF2");
            if (!fo || !fo->value || !scaled.result[snd::scaler::Characteristic::foF2].has()) return;
            ++t.with_f2;
            const th::Field field{s.conditions.field.gyro_ground_mhz, 0.0,
                                  s.conditions.field.dip_deg};
            const auto t0 = std::chrono::steady_clock::now();
            th::TrueHeightProfile p = th::profile_of(scaled.result, field);
            for (int k = 1; k < repeat; ++k) p = th::profile_of(scaled.result, field);
            t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeat;
            const int index = tier == tiers.front() ? shown++ : -1;
            if (show_index >= 0 && index == show_index) {
              show(p, s);
              show_traces(scaled.result, s);
            }
            if (!p.hmF2) return;
            ++t.inverted;
            const double err = std::abs(*p.hmF2 - s.conditions.layers[2].hm_km);
            t.hm_errors.push_back(err);
            t.hm_tight += err <= 10.0;
            t.hm_loose += err <= 20.0;
            if (detail && err > 10.0) {
              const auto& L = s.conditions.layers;
              using snd::scaler::Characteristic;
              const auto scaled_fc = [&](Characteristic c) {
                return scaled.result[c].has() ? scaled.result[c].value : NAN;
              };
              std::printf("  #%d %s %s: hmF2 %.1f model %.1f; foF2 %.2f (%.2f) ym %.1f (%.1f %s); "
                          "foE %.2f (%s%.2f) foF1 %.2f (%s%.2f); %s\n",
                          index, sndmodel::tier_name(tier), s.name.c_str(), *p.hmF2, L[2].hm_km,
                          scaled.result[snd::scaler::Characteristic::foF2].value, L[2].fc_mhz,
                          p.ymF2.value_or(NAN), L[2].ym_km,
                          L[2].shape == sndmodel::LayerShape::Chapman ? "Chapman" : "parabolic",
                          scaled_fc(Characteristic::foE), L[0].present ? "" : "-", L[0].fc_mhz,
                          scaled_fc(Characteristic::foF1), L[1].present ? "" : "-", L[1].fc_mhz,
                          p.assumptions.notes.empty() ? "" : p.assumptions.notes[0].c_str());
            }
            const ModelHeights truth(s.conditions);
            compare_layer(p, scaled.result, snd::scaler::Layer::F2, truth, t.f2);
            compare_layer(p, scaled.result, snd::scaler::Layer::E, truth, t.e);
          });
        }
    std::sort(t.hm_errors.begin(), t.hm_errors.end());
    const auto pct = [](int a, int b) { return b ? 100.0 * a / b : NAN; };
    std::printf("%-8s %6d %6d %6d %7.1f%% %7.1f%% %8.2f %9.2f %8.1f%% %9.2f %8.1f%% %8.3f\n",
                sndmodel::tier_name(tier), t.soundings, t.with_f2, t.inverted,
                pct(t.hm_tight, t.with_f2), pct(t.hm_loose, t.with_f2),
                t.hm_errors.empty() ? NAN : t.hm_errors[t.hm_errors.size() / 2], t.f2.rms(),
                pct(t.f2.soundings_within, t.f2.soundings), t.e.rms(),
                pct(t.e.soundings_within, t.e.soundings), t.with_f2 ? 1e3 * t.seconds / t.with_f2 : 0.0);
  }
  std::printf("(snd: soundings; foF2: the model's foF2 shown and scaled; hmF2: profiles with hmF2;\n"
              " <=10km, <=20km: hmF2 errors, %% of foF2; median hmF2 error km; F2/E rms: true-height\n"
              " error over every scaled O trace frequency, km; <=5km: %% of soundings whose rms is)\n");
  return 0;
}
