// A day of model soundings at one site: one sounding per cadence step, named and stamped with its
// UT time (MMDDHHMM.SND), and the truth file that goes beside them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "day_model.h"
#include "ionogram.h"
#include "sites.h"
#include "truth.h"

namespace sndmodel {

struct DayOptions {
  CivilDate date;
  int cadence_min = 15;
  sndsynth::SiteId site = sndsynth::SiteId::General;
  uint64_t seed = 1;
  Tier tier = Tier::Typical;
  bool ordinary_positive = true;
};

// Site of a --site name (WK, BL, TR, TR2; either case).
std::optional<sndsynth::SiteId> parse_site(const std::string& name);
const char* site_option_name(sndsynth::SiteId id);

struct DaySounding {
  std::string name;
  int32_t time = 0;  // seconds since 1970, UT
  Conditions conditions;
  SoundingTruth truth;
  std::vector<uint8_t> bytes;  // the file
};

// Builds the day's soundings in time order and hands each to `each` (which may keep or drop the
// bytes).
void make_day(const DayOptions& options, const std::function<void(DaySounding&)>& each);

// truth.json of a day: the options and one entry per sounding (bytes not needed).
std::string truth_json(const DayOptions& options, const std::vector<DaySounding>& soundings);

}  // namespace sndmodel
