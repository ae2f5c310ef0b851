// Tests of the sample-data generator: well-formed files add up, damaged ones carry exactly their
// damage, the gains ratios and echo clusters come out as designed, and the program writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <set>

#include "catalog.h"
#include "echo_physics.h"
#include "echoes.h"
#include "sounding.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

using sndsynth::Damage;
using sndsynth::SampleFile;

const std::vector<SampleFile>& samples() {
  static const std::vector<SampleFile> s = sndsynth::build_samples();
  return s;
}

const SampleFile& by_damage(Damage d) {
  for (const auto& f : samples()) {
    if (f.damage == d) return f;
  }
  throw std::runtime_error("no such sample");
}

uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

snd::Sct sct_of(const std::vector<uint8_t>& b) {
  return snd::decode_sct(std::span<const uint8_t, snd::kSctSize>(b.data(), snd::kSctSize));
}

// The chain as written: the offsets of the records, walking the length words from 666 until a
// word of 0 or the end of the bytes.
struct Chain {
  std::vector<size_t> offsets;
  size_t end = 0;  // offset after the last record (may lie past the bytes)
};

Chain walk(const std::vector<uint8_t>& b) {
  Chain c;
  size_t at = snd::kSctSize;
  while (at + 2 <= b.size()) {
    const uint16_t len = u16_at(b, at);
    if (len == 0) break;
    c.offsets.push_back(at);
    at += len;
  }
  c.end = at;
  return c;
}

// A read-only FILE over the bytes, for the library's chain walks.
struct MemFile {
  explicit MemFile(const std::vector<uint8_t>& b)
      : f(fmemopen(const_cast<uint8_t*>(b.data()), b.size(), "rb"), &std::fclose) {}
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f;
};

// Every pulse set as the viewer's loader reads it, in chain order.
std::vector<snd::PulseSet> read_all(const std::vector<uint8_t>& b, const snd::Sct& sct) {
  MemFile m(b);
  std::vector<snd::PulseSet> out;
  std::fseek(m.f.get(), snd::kSctSize, SEEK_SET);
  const int32_t n = snd::count_chain(m.f.get(), snd::kSctSize);
  std::fseek(m.f.get(), snd::kSctSize, SEEK_SET);
  for (int32_t i = 0; i < n; ++i) {
    snd::PulseSet ps;
    if (snd::read_pulse_set(m.f.get(), snd::words_per_echo(sct), ps) != snd::ReadStatus::Ok) break;
    out.push_back(std::move(ps));
  }
  return out;
}

TEST(SampleFiles, WellFormedOnesAddUp) {
  int checked = 0;
  for (const auto& f : samples()) {
    if (f.damage != Damage::None) continue;
    SCOPED_TRACE(f.name);
    ++checked;
    const snd::Sct sct = sct_of(f.bytes);
    EXPECT_EQ(sct.length, 666);
    const Chain c = walk(f.bytes);
    EXPECT_EQ(c.end, f.bytes.size());
    EXPECT_EQ(sct.pct_count, c.offsets.size());
    EXPECT_GT(sct.first_pulse, 0);
    EXPECT_GT(sct.last_pulse, sct.first_pulse);
    const uint16_t w = snd::words_per_echo(sct);
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      const auto pct = snd::decode_pct(
          std::span<const uint8_t, snd::kPctSize>(f.bytes.data() + c.offsets[i], snd::kPctSize));
      ASSERT_EQ(pct.length, snd::kPctSize + 2u * w * pct.n_echoes);
      ASSERT_EQ(pct.index, i);
      ASSERT_GT(static_cast<int16_t>(pct.mean_noise), 0);
      ASSERT_LT(pct.length, 32768);
    }
    MemFile m(f.bytes);
    const auto checked_count =
        snd::count_chain_checked(m.f.get(), snd::kSctSize, static_cast<long>(f.bytes.size()));
    EXPECT_EQ(checked_count.problem, snd::ChainProblem::None);
    EXPECT_EQ(checked_count.count, sct.pct_count);
  }
  EXPECT_GE(checked, 10);
}

TEST(SampleFiles, BigSweepsHaveHundredsOfPulseSets) {
  for (const auto& f : samples()) {
    if (f.damage != Damage::None) continue;
    const snd::Sct sct = sct_of(f.bytes);
    if (sct.mode == "I" && sct.schedule_name.rfind("GAINRAT", 0) != 0) {
      EXPECT_GE(sct.pct_count, 200) << f.name;
    }
  }
}

TEST(SampleFiles, DamagedOnesHaveExactlyTheirDamage) {
  {
    const auto& f = by_damage(Damage::SctLength);
    EXPECT_EQ(u16_at(f.bytes, 0), 665);
    const Chain c = walk(f.bytes);
    EXPECT_EQ(c.end, f.bytes.size());
    EXPECT_EQ(sct_of(f.bytes).pct_count, c.offsets.size());
  }
  {
    const auto& f = by_damage(Damage::CountMismatch);
    const Chain c = walk(f.bytes);
    EXPECT_EQ(c.end, f.bytes.size());
    EXPECT_EQ(sct_of(f.bytes).pct_count, c.offsets.size() + sndsynth::kCountExcess);
  }
  {
    const auto& f = by_damage(Damage::RecordTooLong);
    const snd::Sct sct = sct_of(f.bytes);
    const Chain c = walk(f.bytes);
    EXPECT_EQ(c.end, f.bytes.size() + sndsynth::kRecordExcess);
    EXPECT_EQ(sct.pct_count, c.offsets.size());
    MemFile m(f.bytes);
    const auto r =
        snd::count_chain_checked(m.f.get(), snd::kSctSize, static_cast<long>(f.bytes.size()));
    EXPECT_EQ(r.problem, snd::ChainProblem::SizeError);
    EXPECT_EQ(r.excess, sndsynth::kRecordExcess);
    EXPECT_EQ(r.count, sct.pct_count - 1);
    // Only the length word is wrong: the record's echoes are all there.
    EXPECT_EQ(read_all(f.bytes, sct).size(), sct.pct_count);
  }
  {
    const auto& f = by_damage(Damage::ZeroThenJunk);
    const snd::Sct sct = sct_of(f.bytes);
    const Chain c = walk(f.bytes);
    EXPECT_EQ(sct.pct_count, c.offsets.size());
    EXPECT_EQ(u16_at(f.bytes, c.end), 0);
    EXPECT_EQ(f.bytes.size(), c.end + 2 + sndsynth::kJunkBytes);
    MemFile m(f.bytes);
    EXPECT_EQ(snd::count_chain(m.f.get(), snd::kSctSize), sct.pct_count);
  }
  {
    const auto& f = by_damage(Damage::CutInEchoes);
    const snd::Sct sct = sct_of(f.bytes);
    const Chain c = walk(f.bytes);
    EXPECT_EQ(sct.pct_count, c.offsets.size());
    EXPECT_GT(c.end, f.bytes.size());
    // The last PCT is whole; its echo block ends early, inside a record.
    const size_t last = c.offsets.back();
    EXPECT_GT(f.bytes.size(), last + snd::kPctSize);
    EXPECT_NE((f.bytes.size() - last - snd::kPctSize) % (2u * snd::words_per_echo(sct)), 0u);
    EXPECT_EQ(read_all(f.bytes, sct).size(), sct.pct_count - 1u);
  }
  {
    const auto& f = by_damage(Damage::SctOnly);
    EXPECT_EQ(f.bytes.size(), snd::kSctSize);
    EXPECT_EQ(sct_of(f.bytes).length, 666);
    MemFile m(f.bytes);
    EXPECT_EQ(snd::count_chain(m.f.get(), snd::kSctSize), 0);
  }
  {
    const auto& f = by_damage(Damage::NotSounding);
    EXPECT_LT(f.bytes.size(), snd::kSctSize);
    EXPECT_TRUE(f.name.ends_with(".TXT"));
  }
}

TEST(SampleFiles, NamesAreEightThreeInTimeOrder) {
  std::set<std::string> names;
  std::string last_name;
  int32_t last_time = 0;
  for (const auto& f : samples()) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(names.insert(f.name).second);
    const auto dot = f.name.find('.');
    ASSERT_NE(dot, std::string::npos);
    EXPECT_LE(dot, 8u);
    EXPECT_LE(f.name.size() - dot - 1, 3u);
    // The viewer skips these extensions; soundings, damaged or not, must not use them.
    const std::string ext = f.name.substr(dot + 1);
    const bool skipped = ext == "IRG" || ext == "PRG" || ext == "BPG" || ext == "ILG";
    EXPECT_EQ(skipped, f.damage == Damage::Product);
    if (f.bytes.size() < snd::kSctSize || f.damage == Damage::Product) continue;
    const int32_t t = sct_of(f.bytes).first_pulse;
    EXPECT_GT(f.name, last_name);
    EXPECT_GT(t, last_time);
    last_name = f.name;
    last_time = t;
  }
}

TEST(SampleFiles, GainsRatiosComeOutAsDesigned) {
  const SampleFile* g = nullptr;
  for (const auto& f : samples()) {
    if (f.gain_ratios) g = &f;
  }
  ASSERT_NE(g, nullptr);
  const snd::Sct sct = sct_of(g->bytes);
  EXPECT_EQ(sct.schedule_name.substr(0, 7), "GAINRAT");
  EXPECT_EQ(sct.scenarios[0].n_adcs, 8);
  const auto sets = read_all(g->bytes, sct);
  ASSERT_FALSE(sets.empty());
  const auto& first = sets[0];
  // The calibration scan: extremes of X and Y of receivers 0..3 over all records but the last,
  // starting from 0; ratio = X range / Y range in single precision. The last record repeats the
  // first, so including it changes nothing.
  for (size_t used : {first.echo_count() - 1, first.echo_count()}) {
    std::array<float, 8> hi{}, lo{};
    for (size_t e = 0; e < used; ++e) {
      const auto rec = first.echo(e);
      for (size_t k = 0; k < 8; ++k) {
        hi[k] = std::max<float>(hi[k], rec[k + 1]);
        lo[k] = std::min<float>(lo[k], rec[k + 1]);
      }
    }
    for (size_t r = 0; r < 4; ++r) {
      const float ratio = (hi[2 * r] - lo[2 * r]) / (hi[2 * r + 1] - lo[2 * r + 1]);
      EXPECT_FLOAT_EQ(ratio, static_cast<float>((*g->gain_ratios)[r])) << "ratio " << r + 1;
    }
  }
}

// Echo positions of a file gathered round the site's clusters (E, F1, F2 and second-hop F2).
struct ClusterStats {
  int n = 0;
  double east = 0, north = 0, doppler = 0;
};

TEST(SampleFiles, EchoesArriveInTheDesignedClusters) {
  int files = 0;
  for (const auto& f : samples()) {
    if (!f.site) continue;
    const snd::Sct sct = sct_of(f.bytes);
    if (sct.mode.size() > 1 || sct.mode == "P") continue;  // no map for these
    SCOPED_TRACE(f.name + " " + f.description);
    ++files;
    const sndsynth::Site& site = sndsynth::site(*f.site);
    std::vector<sndsynth::Cluster> clusters(site.layer_clusters.begin(), site.layer_clusters.end());
    const auto& f2 = site.layer_clusters[2];
    clusters.push_back({"2F", 2 * f2.east_km, 2 * f2.north_km, 2 * f2.velocity});
    const bool tr = site.code == "TR";
    // Echoes scatter round each centre by about 5 % of its distance from the site, plus receiver
    // noise.
    auto radius = [&](const sndsynth::Cluster& c) {
      return 3.5 * (0.05 * std::hypot(c.east_km, c.north_km) + 0.5) + (tr ? 1.0 : 3.0);
    };

    const snd::PhaseCodes codes = snd::phase_codes(sct);
    std::vector<ClusterStats> stats(clusters.size());
    int total = 0, placed = 0;
    for (const auto& ps : read_all(f.bytes, sct)) {
      const double fhz = ps.pct.base_freq * 100.0;
      if (fhz > 9e6) continue;  // above the highest trace only noise echoes come back
      for (size_t e = 0; e < ps.echo_count(); ++e) {
        const auto rec = ps.echo(e);
        // Strong echoes only: noise and interference echoes stay below this.
        if (std::hypot(rec[1], rec[2]) < 500) continue;
        const auto pos = snd::echo_position(codes, snd::range_bin(rec) * 0.15, fhz, rec);
        ++total;
        for (size_t c = 0; c < clusters.size(); ++c) {
          const double d =
              std::hypot(pos.east_km - clusters[c].east_km, pos.north_km - clusters[c].north_km);
          if (d > radius(clusters[c])) continue;
          ++placed;
          auto& s = stats[c];
          ++s.n;
          s.east += pos.east_km;
          s.north += pos.north_km;
          s.doppler += snd::echo_doppler(codes, sct.scenarios[1].tx_rate, fhz, rec);
          break;
        }
      }
    }
    EXPECT_GT(placed, total * 0.85) << placed << " of " << total;
    int populated = 0;
    for (size_t c = 0; c < clusters.size(); ++c) {
      const auto& s = stats[c];
      if (s.n < 30) continue;
      ++populated;
      SCOPED_TRACE(clusters[c].name);
      // Four standard errors of the mean of the scatter.
      const double spread = 0.05 * std::hypot(clusters[c].east_km, clusters[c].north_km) + 0.5;
      const double tol = 4.0 * spread / std::sqrt(s.n) + 0.5;
      EXPECT_NEAR(s.east / s.n, clusters[c].east_km, tol);
      EXPECT_NEAR(s.north / s.n, clusters[c].north_km, tol);
      if (sct.mode == "I") {
        EXPECT_NEAR(s.doppler / s.n, clusters[c].velocity, 8.0);
      }
    }
    EXPECT_GE(populated, 2);
  }
  EXPECT_GE(files, 6);
}

// The builder's samples give the intended polarisation sign, position and velocity at every kind
// of site, across frequencies and ranges.
TEST(EchoBuilder, SamplesGiveTheIntendedQuantities) {
  constexpr double kCPrime = 47713451.59;
  for (auto id : {sndsynth::SiteId::General, sndsynth::SiteId::BL, sndsynth::SiteId::TR1,
                  sndsynth::SiteId::TR2}) {
    const auto& site = sndsynth::site(id);
    SCOPED_TRACE(site.place);
    sndsynth::EchoBuilder b(site, 50);
    sndsynth::Rng rng(9);
    for (int k = 0; k < 200; ++k) {
      const sndsynth::Cluster& c = site.layer_clusters[k % 3];
      sndsynth::EchoTarget t{
          rng.uniform(150, 400), rng.uniform(2e6, 7e6), c.east_km, c.north_km, c.velocity,
          k % 2 ? 1 : -1,        std::nan("")};
      const uint16_t bin = static_cast<uint16_t>(t.range_km / 0.15);
      std::array<int16_t, 17> rec{};
      rec[0] = static_cast<int16_t>(bin);
      b.write_samples(std::span<int16_t>(rec).subspan(1), b.phases(bin, t, rng), 3000, 0, rng);
      const snd::PhaseCodes codes = snd::phase_codes([&] {
        snd::Sct s;
        s.site_code = site.code;
        s.multiplexing = site.multiplexing;
        return s;
      }());
      EXPECT_GT(snd::colour_phase(codes, rec) * t.polarisation, 0.0);
      const auto pos = snd::echo_position(codes, t.range_km, t.freq_hz, rec);
      EXPECT_NEAR(pos.east_km, c.east_km, 1.0);
      EXPECT_NEAR(pos.north_km, c.north_km, 1.0);
      const double v = -snd::k_phase(codes, rec) * (50 / (2 * t.freq_hz)) * kCPrime;
      EXPECT_NEAR(v, c.velocity, 25.0);
    }
  }
}

TEST(SndsynthProgram, WritesTheFilesAndListsThem) {
  const testsupport::ScratchDir dir("sndsynth");
  const std::string exe = testsupport::bin_path("sndsynth");
  const testsupport::RunResult r = testsupport::run_program(exe, {(dir / "new").string()});
  const std::string listing = r.out + r.err;
  EXPECT_EQ(r.status, 0) << listing;
  for (const auto& f : samples()) {
    EXPECT_NE(listing.find(f.name + " "), std::string::npos) << f.name;
    std::ifstream in(dir / "new" / f.name, std::ios::binary);
    const std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    EXPECT_EQ(got, f.bytes) << f.name;
  }
  EXPECT_EQ(testsupport::run_program(exe, {"--help"}).status, 0);
  const testsupport::RunResult no_args = testsupport::run_program(exe, {});
  EXPECT_GT(no_args.status, 0);
}

}  // namespace
