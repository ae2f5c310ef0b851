// The scaler's accuracy on model soundings against their truth: per characteristic the share of
// shown values scaled, within the tight and loose margins (0.2 and 0.5 MHz, 10 and 20 km, 0.05
// and 0.1 for M(3000)F2), the median error and the values given where the truth has none.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "day.h"
#include "scaler.h"

namespace scaleraccuracy {

struct Row {
  int shown = 0;               // truth has a value
  int scaled = 0;              // ... and the scaler gave one
  int tight = 0;               // within the tight margin
  int loose = 0;               // within the loose margin
  int hidden = 0;              // truth has none
  int false_given = 0;         // ... but the scaler gave one
  std::vector<double> errors;  // absolute errors of the scaled shown values

  double median() const;
};

struct Table {
  int soundings = 0;
  double seconds = 0;  // scaling time only
  std::array<Row, snd::scaler::kCharacteristicCount> rows;
  void add(const snd::scaler::ScaleResult& result, const sndmodel::SoundingTruth& truth);
  std::string text() const;
};

// Margins of a characteristic (MHz, km or M factor).
double tight_margin(snd::scaler::Characteristic c);
double loose_margin(snd::scaler::Characteristic c);

// Scales every sounding of the days (each date, seed and tier given) and tabulates per tier.
struct Plan {
  std::vector<std::string> dates;
  std::vector<uint64_t> seeds;
  std::vector<sndmodel::Tier> tiers;
  std::vector<sndsynth::SiteId> sites = {sndsynth::SiteId::General};
  int cadence_min = 15;
  std::string detail;  // a characteristic's column name: print each wrong or false value
};
std::vector<Table> measure(const Plan& plan, const snd::scaler::Settings& settings = {});

}  // namespace scaleraccuracy
