// The ionosphere over one day at a site: a smooth diurnal variation (E and F1 in daylight, foF2
// and hmF2 from a day/night model driven by the solar zenith angle), the day's weather (sporadic
// E on some afternoons, spread F on some nights, drifting tilts and velocities) and the realism
// knobs of a tier. Deterministic for a given date, site and seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "profile.h"

namespace sndmodel {

enum class Tier { Clean, Typical, Hard };
const char* tier_name(Tier t);
std::optional<Tier> parse_tier(const std::string& name);

// How much of the real world's untidiness a tier adds.
struct Knobs {
  double receiver_noise = 0;      // ADC counts (sigma of each sample)
  double fading_db = 0;           // sigma of the log-normal fading of each echo
  double dropout_rate = 0;        // chance per trace and frequency that a dropout starts
  double sporadic_e_chance = 0;   // chance that a day has sporadic E in the afternoon
  double spread_f_chance = 0;     // chance that a night has spread F
  double spread_f_strength = 0;   // scale of the range and frequency spread
  double noise_echoes = 0;        // mean noise echoes per pulse set
  int interference_bands = 0;     // fixed-frequency interference bands (0..4)
  double missing_set_rate = 0;    // chance that a pulse set is lost
};
Knobs knobs_for(Tier t);

struct CivilDate {
  int year = 0, month = 0, day = 0;
  // "YYYY-MM-DD"; none for anything else or an impossible date.
  static std::optional<CivilDate> parse(const std::string& text);
  // Days since 1970-01-01.
  int64_t days_since_epoch() const;
  int day_of_year() const;
  std::string text() const;
};

struct SiteGeometry {
  double lat_deg = 0;  // north positive
  double lon_deg = 0;  // east positive
};

struct SporadicE {
  double fo_mhz;  // top frequency of the ordinary trace
  double fb_mhz;  // blanketing frequency (layers above are not seen below it)
  double h_km;    // virtual height of the flat trace
};

struct SpreadF {
  double range_km;  // depth of the range spread behind the trace
  double freq_mhz;  // how far the diffuse echoes reach beyond foF2
};

// The arrival direction (direction cosines east and north) and line-of-sight velocity (m/s,
// positive away) of a region's echoes.
struct Drift {
  double east = 0, north = 0;
  double velocity = 0;
};

// Everything about one sounding's ionosphere.
struct Conditions {
  std::array<Layer, kLayerCount> layers;
  MagneticField field;
  double zenith_deg = 0;
  double fmin_mhz = 0;  // frequency at which absorption brings first-hop echoes to the threshold
  std::optional<SporadicE> es;
  std::optional<SpreadF> spread_f;
  std::array<Drift, kLayerCount> drift;  // per layer
  Drift es_drift;
};

class DayModel {
 public:
  DayModel(const CivilDate& date, const SiteGeometry& site, Tier tier, uint64_t seed);

  // The ionosphere at a UT time of the day, in minutes from midnight.
  Conditions at(double minutes_utc) const;
  const Knobs& knobs() const { return knobs_; }
  // Cosine of the solar zenith angle at a UT time.
  double cos_zenith(double minutes_utc) const;

 private:
  double local_hours(double minutes_utc) const;

  CivilDate date_;
  SiteGeometry site_;
  Knobs knobs_;
  double sunspots_;
  double day_factor_;
  std::array<double, 6> phases_;  // of the slow wanderings of foF2, hmF2, tilts and velocity
  bool es_day_;
  double es_start_h_, es_hours_, es_peak_mhz_, es_blanket_ratio_, es_height_km_;
  bool spread_night_;
  double spread_start_h_, spread_hours_;
};

}  // namespace sndmodel
