// The scaler's accuracy table per tier on model days it was not tuned on (other dates, seeds
// and sites than the tuning days), or on the days given:
//   bench_scaler_accuracy [--tune] [--dates D,D..] [--seeds N,N..] [--sites WK,BL..]
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "accuracy.h"

namespace {

std::vector<std::string> list(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string x; std::getline(in, x, ',');) out.push_back(x);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  scaleraccuracy::Plan plan;
  plan.tiers = {sndmodel::Tier::Clean, sndmodel::Tier::Typical, sndmodel::Tier::Hard};
  // Days never used for tuning: other dates, seeds and sites.
  plan.dates = {"2024-06-21", "2024-12-05"};
  plan.seeds = {11, 12};
  plan.sites = {sndsynth::SiteId::General, sndsynth::SiteId::BL};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--tune") {
      // The tuning days.
      plan.dates = {"2024-03-21", "2024-09-10"};
      plan.seeds = {1, 2};
      plan.sites = {sndsynth::SiteId::General};
    } else if (a == "--detail") {
      plan.detail = next();
    } else if (a == "--tiers") {
      plan.tiers.clear();
      for (const auto& s : list(next()))
        if (auto t = sndmodel::parse_tier(s)) plan.tiers.push_back(*t);
    } else if (a == "--dates") {
      plan.dates = list(next());
    } else if (a == "--seeds") {
      plan.seeds.clear();
      for (const auto& s : list(next()))
        plan.seeds.push_back(std::strtoull(s.c_str(), nullptr, 10));
    } else if (a == "--sites") {
      plan.sites.clear();
      for (const auto& s : list(next()))
        if (auto id = sndmodel::parse_site(s)) plan.sites.push_back(*id);
    } else {
      std::fprintf(
          stderr,
          "usage: bench_scaler_accuracy [--tune] [--dates D,..] [--seeds N,..] [--sites S,..]\n");
      return 2;
    }
  }
  const auto tables = scaleraccuracy::measure(plan);
  for (std::size_t t = 0; t < tables.size(); ++t)
    std::printf("== tier %s\n%s\n", sndmodel::tier_name(plan.tiers[t]), tables[t].text().c_str());
  return 0;
}
