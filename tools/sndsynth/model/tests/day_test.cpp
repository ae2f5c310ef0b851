// Model soundings end to end: the echoes read back through the sounding library show the colour,
// arrival position and Doppler they were built with; a day is the same for the same seed; the
// truth's visibility rules on small hand-made cases; and the program's --day mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "day.h"
#include "echo_physics.h"
#include "ionogram.h"
#include "sounding.h"
#include "support/run.h"
#include "support/scratch.h"
#include "truth.h"
#include "virtual_height.h"

namespace {

using namespace sndmodel;

// Pulse sets of a file image by frequency (Hz), read as the viewer's loader reads them.
std::map<int32_t, snd::PulseSet> read_sets(const std::vector<uint8_t>& bytes, snd::Sct& sct) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
      fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  EXPECT_TRUE(snd::read_sct(f.get(), sct));
  std::map<int32_t, snd::PulseSet> out;
  snd::PulseSet ps;
  while (snd::read_pulse_set(f.get(), snd::words_per_echo(sct), ps) == snd::ReadStatus::Ok) {
    out[ps.pct.base_freq * 100] = ps;
  }
  return out;
}

SoundingPlan plan_at(sndsynth::SiteId site, double minute, Tier tier, bool o_positive = true) {
  const auto date = *CivilDate::parse("2024-03-21");
  const sndsynth::Site& s = sndsynth::site(site);
  SiteGeometry g{(s.lat_hemi == "S" ? -1 : 1) * (s.lat_deg + s.lat_min / 60.0),
                 (s.lon_hemi == "W" ? -1 : 1) * (s.lon_deg + s.lon_min / 60.0)};
  const DayModel model(date, g, tier, 7);
  SoundingPlan p;
  p.site = site;
  p.first_pulse = static_cast<int32_t>(date.days_since_epoch() * 86400 + minute * 60);
  p.seed = 11;
  p.conditions = model.at(minute);
  p.knobs = model.knobs();
  p.ordinary_positive = o_positive;
  return p;
}

struct ReadBackCase {
  sndsynth::SiteId site;
  double minute;
  bool o_positive;
};

TEST(ModelSounding, EchoesReadBackWithTheirColourPositionAndDoppler) {
  // Day and night at the general site, the other sign, and the BL array's baselines.
  for (const ReadBackCase c : {ReadBackCase{sndsynth::SiteId::General, 240, true},
                               ReadBackCase{sndsynth::SiteId::General, 1080, true},
                               ReadBackCase{sndsynth::SiteId::General, 240, false},
                               ReadBackCase{sndsynth::SiteId::BL, 720, true}}) {
    SCOPED_TRACE(testing::Message() << "site " << site_option_name(c.site) << " minute "
                                    << c.minute);
    const SoundingPlan plan = plan_at(c.site, c.minute, Tier::Clean, c.o_positive);
    const Synthesis syn = synthesise(plan);
    const auto bytes = snd::to_bytes(syn.file);
    snd::Sct sct;
    const auto sets = read_sets(bytes, sct);
    const snd::PhaseCodes codes = snd::phase_codes(sct);
    const uint16_t tx_rate = sct.scenarios[1].tx_rate;
    const double noise = plan.knobs.receiver_noise;
    int checked = 0;
    std::set<std::pair<int, int>> kinds;  // layer, mode
    for (const TraceEcho& e : syn.echoes) {
      if (!e.written) continue;
      const double f_hz = std::lround(syn.sweep_mhz[e.set] * 1e4) * 100.0;
      const auto it = sets.find(static_cast<int32_t>(f_hz));
      ASSERT_NE(it, sets.end());
      const int bin = static_cast<int>(std::lround(e.virtual_km / snd::kKmPerBin));
      bool found = false;
      for (size_t k = 0; k < it->second.echo_count() && !found; ++k) {
        const auto rec = it->second.echo(k);
        if (snd::range_bin(rec) != bin) continue;
        found = true;
        const auto q = snd::echo_quantities(codes, tx_rate, bin * snd::kKmPerBin, f_hz, rec);
        const bool ordinary = e.mode == Mode::Ordinary;
        EXPECT_EQ(q.colour, ordinary == c.o_positive ? 12 : 10);
        // Phase error of a difference of two noisy samples, and what it does to each quantity.
        const double dphi = 3.0 * 2.0 * noise / e.amplitude;
        const double km_per_rad = snd::kCPrime / (f_hz * std::fabs(q.east.baseline)) * e.virtual_km;
        EXPECT_NEAR(q.position.east_km, e.east_km, km_per_rad * dphi + 0.2);
        EXPECT_NEAR(q.position.north_km, e.north_km, km_per_rad * dphi + 0.2);
        const double mps_per_rad = tx_rate / (2.0 * f_hz) * snd::kCPrime;
        EXPECT_NEAR(q.doppler, e.velocity, mps_per_rad * 2.0 * dphi + 1.0);
        // Inside the sky: direction cosines well below 1.
        EXPECT_LT(std::hypot(q.position.east_km, q.position.north_km) / e.virtual_km, 0.6);
        kinds.insert({static_cast<int>(e.layer), static_cast<int>(e.mode)});
      }
      EXPECT_TRUE(found) << "set " << e.set << " bin " << bin;
      ++checked;
    }
    EXPECT_GT(checked, 300);
    // By day E, F1 and F2 in both waves; at night F2 alone.
    EXPECT_GE(kinds.size(), c.minute == 1080 ? 2u : 6u);
  }
}

TEST(ModelDay, SameSeedSameBytesOtherSeedOtherBytes) {
  auto day = [](uint64_t seed) {
    DayOptions o;
    o.date = *CivilDate::parse("2024-06-02");
    o.cadence_min = 360;
    o.seed = seed;
    o.tier = Tier::Hard;
    std::vector<DaySounding> all;
    make_day(o, [&](DaySounding& d) { all.push_back(d); });
    return std::make_pair(all, truth_json(o, all));
  };
  const auto a = day(5), b = day(5), c = day(6);
  ASSERT_EQ(a.first.size(), 4u);
  for (size_t k = 0; k < a.first.size(); ++k) {
    EXPECT_EQ(a.first[k].name, b.first[k].name);
    EXPECT_EQ(a.first[k].bytes, b.first[k].bytes);
    EXPECT_NE(a.first[k].bytes, c.first[k].bytes);
  }
  EXPECT_EQ(a.second, b.second);
  EXPECT_EQ(a.first[1].name, "06020600.SND");
}

// ---- Visibility rules on hand-made logs over a night profile (F2 alone, foF2 5 MHz).

Conditions night() {
  Conditions c;
  Layer& f2 = c.layers[2];
  f2.present = true;
  f2.shape = LayerShape::Chapman;
  f2.fc_mhz = 5.0;
  f2.hm_km = 300.0;
  f2.ym_km = 90.0;
  c.field = {1.2, 60.0};
  c.fmin_mhz = 1.0;
  return c;
}

struct Log {
  Synthesis s;
  Log() {
    s.sweep_mhz = model_sweep_mhz();
    s.set_written.assign(s.sweep_mhz.size(), true);
  }
  // The first sweep frequency at or above f.
  double sweep_from(double f) const {
    for (double x : s.sweep_mhz) {
      if (x >= f) return x;
    }
    return 0;
  }
  // Echoes of a trace at every sweep frequency in [lo, hi], at virtual height h (km) at the
  // first of them, rising `rise` km per MHz.
  void trace(TraceLayer layer, Mode mode, double lo, double hi, double h, double rise = 0,
             bool written = true, int hops = 1) {
    for (size_t i = 0; i < s.sweep_mhz.size(); ++i) {
      const double f = s.sweep_mhz[i];
      if (f < lo || f > hi) continue;
      s.echoes.push_back({int(i), layer, mode, hops, hops * (h + rise * (f - sweep_from(lo))), h,
                          written, 1000, 0, 0, 0});
    }
  }
  std::optional<double> value(const char* name) const {
    const SoundingTruth t = make_truth(cond, s);
    return t.find(name)->value;
  }
  Conditions cond = night();
};

TEST(Truth, CriticalFrequencyNeedsEchoesRightUpToTheCusp) {
  Log up_to;  // trace to within a step of foF2
  up_to.trace(TraceLayer::F2, Mode::Ordinary, 1.5, 4.99, 250, 20);
  EXPECT_DOUBLE_EQ(*up_to.value("foF2"), 5.0);

  Log short_of;  // ends 0.3 MHz low: more than 3 steps and 2%
  short_of.trace(TraceLayer::F2, Mode::Ordinary, 1.5, 4.7, 250, 20);
  EXPECT_FALSE(short_of.value("foF2").has_value());
  EXPECT_FALSE(short_of.value("MUF3000F2").has_value());  // no foF2, no M factor

  Log sparse;  // only two echoes in the last 10% below the cusp
  sparse.trace(TraceLayer::F2, Mode::Ordinary, 1.5, 4.4, 250, 20);
  sparse.trace(TraceLayer::F2, Mode::Ordinary, 4.93, 4.99, 400);
  EXPECT_FALSE(sparse.value("foF2").has_value());

  Log unwritten;  // the echoes near the cusp were planned but not written (dropped, capped)
  unwritten.trace(TraceLayer::F2, Mode::Ordinary, 1.5, 4.6, 250, 20);
  unwritten.trace(TraceLayer::F2, Mode::Ordinary, 4.61, 4.99, 350, 0, false);
  EXPECT_FALSE(unwritten.value("foF2").has_value());

  Log no_x;  // O alone: fxF2 null
  no_x.trace(TraceLayer::F2, Mode::Ordinary, 1.5, 4.99, 250, 20);
  EXPECT_FALSE(no_x.value("fxF2").has_value());
  EXPECT_FALSE(no_x.value("foE").has_value());
  EXPECT_FALSE(no_x.value("foEs").has_value());
}

TEST(Truth, HeightsFromTheLowestWrittenFirstHopOrdinaryEcho) {
  Log l;
  l.trace(TraceLayer::F2, Mode::Ordinary, 2.0, 4.99, 260, 20);
  l.trace(TraceLayer::F2, Mode::Ordinary, 1.2, 1.9, 240, 0, false);  // lower, never written
  l.trace(TraceLayer::F2, Mode::Extraordinary, 1.7, 3.0, 230);      // X lower still
  l.trace(TraceLayer::F2, Mode::Ordinary, 1.2, 1.9, 120, 0, true, 2);  // a hop-2 "lower" echo
  EXPECT_DOUBLE_EQ(*l.value("hpF"), 260.0);
  EXPECT_DOUBLE_EQ(*l.value("hpF2"), 260.0);
  EXPECT_FALSE(l.value("hpE").has_value());
  // fmin: the lowest written first-hop trace echo with another close above it (the X trace's).
  EXPECT_DOUBLE_EQ(*l.value("fmin"), l.sweep_from(1.7));

  Log lone;  // an isolated echo far below the trace is not fmin
  lone.trace(TraceLayer::F2, Mode::Ordinary, 1.2, 1.2, 250);
  lone.trace(TraceLayer::F2, Mode::Ordinary, 2.0, 4.99, 260, 20);
  EXPECT_DOUBLE_EQ(*lone.value("fmin"), lone.sweep_from(2.0));
}

TEST(Truth, SporadicEAndItsBlanketing) {
  Log l;
  l.cond.es = SporadicE{4.0, 3.0, 105.0};
  l.trace(TraceLayer::Es, Mode::Ordinary, 1.5, 3.99, 105);
  l.trace(TraceLayer::F2, Mode::Ordinary, 3.01, 4.99, 280, 20);  // returns right above fbEs
  EXPECT_DOUBLE_EQ(*l.value("foEs"), 4.0);
  EXPECT_DOUBLE_EQ(*l.value("fbEs"), 3.0);
  EXPECT_DOUBLE_EQ(*l.value("hpEs"), 105.0);

  Log late = l;  // the upper trace comes back only 0.5 MHz above fbEs: not shown
  late.s.echoes.clear();
  late.trace(TraceLayer::Es, Mode::Ordinary, 1.5, 3.99, 105);
  late.trace(TraceLayer::F2, Mode::Ordinary, 3.5, 4.99, 280, 20);
  EXPECT_FALSE(late.value("fbEs").has_value());
  EXPECT_DOUBLE_EQ(*late.value("foEs"), 4.0);
}

TEST(Truth, TangencyMufAgainstADirectSearch) {
  const Conditions c = night();
  const Profile p(c.layers, c.field);
  const auto curved = transmission_muf(p, 3000.0, true);
  const auto flat = transmission_muf(p, 3000.0, false);
  ASSERT_TRUE(curved && flat);
  // Over a flat earth the secant is larger; the tangency lies below foF2.
  EXPECT_GT(flat->muf_mhz, curved->muf_mhz);
  EXPECT_LT(curved->f_mhz, 5.0);
  // No frequency of a fine scan of the O trace beats the tangency.
  const VirtualHeights vh(p, 1e-4);
  for (double f = 2.0; f < 4.999; f += 0.01) {
    const auto r = vh.reflect(Mode::Ordinary, f);
    ASSERT_TRUE(r.has_value());
    const double x = 1500.0 / r->virtual_km;
    EXPECT_LE(f * std::sqrt(1 + x * x), flat->muf_mhz * (1 + 1e-9));
  }
}

// ---- Where the F1 trace ends: a day profile (E, F1 5 MHz at 185 km) under F2 layers that leave
// the F1 peak clear, overtake it just below its peak, or well down its underside.

struct F1Case {
  const char* what;
  double f2_fc_mhz, f2_hm_km;
  bool hidden;  // the F2 reaches the F1 peak's density below it
  bool cusp;    // the F1 O trace still ends in a cusp
};

TEST(Truth, F1CriticalFrequencyIsWhereItsTraceEndsInACusp) {
  for (const F1Case c : {F1Case{"peak clear", 7.0, 270.0, false, true},
                         F1Case{"overtaken just below the peak", 8.0, 250.0, true, true},
                         F1Case{"overtaken far down: a ledge", 10.0, 250.0, true, false}}) {
    SCOPED_TRACE(c.what);
    SoundingPlan plan = plan_at(sndsynth::SiteId::General, 720, Tier::Clean);
    Conditions& cond = plan.conditions;
    cond.es.reset();
    cond.spread_f.reset();
    cond.layers[0] = {true, LayerShape::Chapman, 3.5, 112.0, 20.0};
    cond.layers[1] = {true, LayerShape::Parabolic, 5.0, 185.0, 50.0};
    cond.layers[2] = {true, LayerShape::Chapman, c.f2_fc_mhz, c.f2_hm_km, 100.0};
    const Profile profile(cond.layers, cond.field);
    ASSERT_EQ(profile.peak_shows(LayerId::F1), !c.hidden);
    // Where the F2 overtakes the F1 (by bisection): the top of the F1 trace.
    double lo = 140.0, hi = 185.0;
    for (int k = 0; k < 60; ++k) {
      const double m = 0.5 * (lo + hi);
      (cond.layers[2].fn2(m) >= cond.layers[1].fn2(m) ? hi : lo) = m;
    }
    const double top = c.hidden ? std::sqrt(cond.layers[1].fn2(lo)) : 5.0;

    const Synthesis syn = synthesise(plan);
    const SoundingTruth truth = make_truth(cond, syn);
    // The written F1 O echoes reach the top of the trace in every case.
    double highest = 0;
    for (const TraceEcho& e : syn.echoes) {
      if (e.written && e.hops == 1 && e.layer == TraceLayer::F1 && e.mode == Mode::Ordinary) {
        highest = std::max(highest, syn.sweep_mhz[e.set]);
      }
    }
    EXPECT_LT(highest, top);
    EXPECT_LE(top - highest, 3 * sweep_step_mhz(syn.sweep_mhz, top));

    const Characteristic* fof1 = truth.find("foF1");
    EXPECT_DOUBLE_EQ(fof1->model, 5.0);
    EXPECT_EQ(truth.cusp[1], c.cusp);
    if (c.cusp) {
      ASSERT_TRUE(fof1->value.has_value());
      EXPECT_NEAR(*fof1->value, top, 1e-3);
      if (c.hidden) {
        EXPECT_LT(*fof1->value, 4.95);  // the crossing, not the F1 peak
      }
    } else {
      EXPECT_FALSE(fof1->value.has_value());
    }
    EXPECT_DOUBLE_EQ(*truth.find("foE")->value, 3.5);
    EXPECT_TRUE(truth.cusp[0]);

    // truth.json's F1 "cusp" flag says the same.
    DaySounding d;
    d.name = "03211200.SND";
    d.conditions = cond;
    d.truth = truth;
    DayOptions o;
    o.date = *CivilDate::parse("2024-03-21");
    const std::string json = truth_json(o, {d});
    const auto f1 = json.find("\"F1\":{");
    ASSERT_NE(f1, std::string::npos);
    const std::string flag = c.cusp ? "\"cusp\":true}" : "\"cusp\":false}";
    EXPECT_EQ(json.find(flag, f1), json.find('}', f1) - flag.size() + 1);
  }
}

// ---- The program.

TEST(SndsynthDay, WritesTheDayAndItsTruthThatSnddumpReadsCleanly) {
  testsupport::ScratchDir dir("sndsynth_day");
  const auto r = testsupport::run_program(
      testsupport::bin_path("sndsynth"),
      {"--day", "2024-03-21", "--cadence", "180", "--tier", "hard", "--site", "tr", dir.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names.front(), "03210000.SND");
  EXPECT_EQ(names[7], "03212100.SND");
  EXPECT_EQ(names.back(), "truth.json");
  for (size_t k = 0; k + 1 < names.size(); ++k) {
    const auto d = testsupport::run_program(testsupport::bin_path("snddump"),
                                            {(dir.path() / names[k]).string()});
    EXPECT_EQ(d.status, 0);
    EXPECT_NE(d.out.find("Problems\n  none found"), std::string::npos) << names[k];
    EXPECT_EQ(d.err, "");
  }
  const std::string truth = testsupport::read_file(dir.path() / "truth.json");
  EXPECT_NE(truth.find("\"site\":\"TR\""), std::string::npos);
  EXPECT_NE(truth.find("\"file\":\"03210300.SND\""), std::string::npos);
}

TEST(SndsynthDay, BadArgumentsAreRefused) {
  testsupport::ScratchDir dir("sndsynth_day_bad");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--day", "2024-02-30", dir.path().string()},
        {"--day", "2024-03-21", "--tier", "medium", dir.path().string()},
        {"--day", "2024-03-21", "--cadence", "0", dir.path().string()},
        {"--day", "2024-03-21", "--site", "XX", dir.path().string()},
        {"--day", "2024-03-21", "--seed", "-3", dir.path().string()},
        {"--day", "2024-03-21"},
        {"--day", "2024-03-21", dir.path().string(), "extra"}}) {
    const auto r = testsupport::run_program(testsupport::bin_path("sndsynth"), args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
