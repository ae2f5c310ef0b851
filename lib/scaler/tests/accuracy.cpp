// Accuracy tables of the scaler on model soundings (see accuracy.h).
#include "accuracy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "scale_file.h"

namespace scaleraccuracy {

using snd::scaler::Characteristic;

namespace {

bool is_height(Characteristic c) {
  return c == Characteristic::hpE || c == Characteristic::hpEs || c == Characteristic::hpF ||
         c == Characteristic::hpF2;
}

}  // namespace

double tight_margin(Characteristic c) {
  if (c == Characteristic::M3000F2) return 0.05;
  return is_height(c) ? 10.0 : 0.2;
}

double loose_margin(Characteristic c) {
  if (c == Characteristic::M3000F2) return 0.1;
  return is_height(c) ? 20.0 : 0.5;
}

double Row::median() const {
  if (errors.empty()) return NAN;
  std::vector<double> e = errors;
  std::nth_element(e.begin(), e.begin() + e.size() / 2, e.end());
  return e[e.size() / 2];
}

void Table::add(const snd::scaler::ScaleResult& result, const sndmodel::SoundingTruth& truth) {
  ++soundings;
  for (const auto& ci : snd::scaler::characteristics()) {
    Row& row = rows[static_cast<std::size_t>(ci.id)];
    const sndmodel::Characteristic* t = truth.find(ci.column);
    const bool shown = t && t->value.has_value();
    const auto& v = result[ci.id];
    if (shown) {
      ++row.shown;
      if (v.has()) {
        ++row.scaled;
        const double err = std::fabs(v.value - *t->value);
        row.errors.push_back(err);
        row.tight += err <= tight_margin(ci.id);
        row.loose += err <= loose_margin(ci.id);
      }
    } else {
      ++row.hidden;
      row.false_given += v.has();
    }
  }
}

std::string Table::text() const {
  std::string out;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-10s %6s %7s %8s %8s %9s %6s %6s %8s %8s\n", "value", "shown",
                "scaled", "tight", "loose", "median", "none", "given", "of none", "of all");
  out += buf;
  for (const auto& ci : snd::scaler::characteristics()) {
    const Row& r = rows[static_cast<std::size_t>(ci.id)];
    auto pct = [](int a, int b) { return b > 0 ? 100.0 * a / b : NAN; };
    std::snprintf(buf, sizeof buf,
                  "%-10s %6d %6.1f%% %7.1f%% %7.1f%% %9.3f %6d %6d %7.1f%% %7.2f%%\n", ci.column,
                  r.shown, pct(r.scaled, r.shown), pct(r.tight, r.shown), pct(r.loose, r.shown),
                  r.median(), r.hidden, r.false_given, pct(r.false_given, r.hidden),
                  pct(r.false_given, soundings));
    out += buf;
  }
  std::snprintf(
      buf, sizeof buf,
      "(%d soundings; tight/loose: within 0.2/0.5 MHz, 10/20 km, 0.05/0.1 for M; "
      "%% of shown values; given: values where the truth has none, %% of those and of all "
      "soundings; median error of the scaled shown values; %.3f ms a sounding)\n",
      soundings, soundings ? 1e3 * seconds / soundings : 0.0);
  out += buf;
  return out;
}

std::vector<Table> measure(const Plan& plan, const snd::scaler::Settings& settings) {
  std::vector<Table> tables(plan.tiers.size());
  for (std::size_t ti = 0; ti < plan.tiers.size(); ++ti)
    for (const std::string& date : plan.dates)
      for (uint64_t seed : plan.seeds)
        for (sndsynth::SiteId site : plan.sites) {
          sndmodel::DayOptions o;
          o.date = *sndmodel::CivilDate::parse(date);
          o.seed = seed;
          o.tier = plan.tiers[ti];
          o.site = site;
          o.cadence_min = plan.cadence_min;
          sndmodel::make_day(o, [&](sndmodel::DaySounding& s) {
            const auto t0 = std::chrono::steady_clock::now();
            const auto out = snd::scaler::scale_bytes(s.bytes, settings);
            tables[ti].seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            tables[ti].add(out.result, s.truth);
            if (!plan.detail.empty()) {
              for (const auto& ci : snd::scaler::characteristics()) {
                if (plan.detail != ci.column) continue;
                const auto* t = s.truth.find(ci.column);
                const auto& v = out.result[ci.id];
                const bool shown = t && t->value;
                const bool bad =
                    shown ? !v.has() || std::fabs(v.value - *t->value) > tight_margin(ci.id)
                          : v.has();
                if (bad)
                  std::printf("%s %s seed %llu %s: truth %s scaled %s (%s) model %.3f\n",
                              sndmodel::tier_name(o.tier), date.c_str(), (unsigned long long)seed,
                              s.name.c_str(), shown ? std::to_string(*t->value).c_str() : "none",
                              v.has() ? std::to_string(v.value).c_str() : "none", v.reason.c_str(),
                              t ? t->model : 0.0);
              }
            }
          });
        }
  return tables;
}

}  // namespace scaleraccuracy
