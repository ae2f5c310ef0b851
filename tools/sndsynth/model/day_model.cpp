// The day model (see day_model.h).
#include "day_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "rng.h"

namespace sndmodel {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// Dipole field at the equator, expressed as a gyrofrequency (31,000 nT).
constexpr double kEquatorialGyroMhz = 0.87;
// Latest a sun lower than this leaves E ionisation (cosine of the zenith angle).
constexpr double kEDaylight = 0.05;
constexpr double kF1Daylight = 0.3;

double wrap24(double h) {
  h = std::fmod(h, 24.0);
  return h < 0 ? h + 24.0 : h;
}

// Hours from `start` to `h` forward on the 24-hour clock.
double hours_after(double h, double start) {
  return wrap24(h - start);
}

}  // namespace

const char* tier_name(Tier t) {
  switch (t) {
    case Tier::Clean:
      return "clean";
    case Tier::Hard:
      return "hard";
    default:
      return "typical";
  }
}

std::optional<Tier> parse_tier(const std::string& name) {
  for (Tier t : {Tier::Clean, Tier::Typical, Tier::Hard}) {
    if (name == tier_name(t)) return t;
  }
  return std::nullopt;
}

Knobs knobs_for(Tier t) {
  Knobs k;
  switch (t) {
    case Tier::Clean:
      k.receiver_noise = 4;
      k.fading_db = 1.0;
      break;
    case Tier::Typical:
      k.receiver_noise = 18;
      k.fading_db = 3.0;
      k.dropout_rate = 0.02;
      k.sporadic_e_chance = 0.6;
      k.spread_f_chance = 0.5;
      k.spread_f_strength = 1.0;
      k.noise_echoes = 2.0;
      k.interference_bands = 2;
      k.missing_set_rate = 0.01;
      break;
    case Tier::Hard:
      k.receiver_noise = 35;
      k.fading_db = 5.0;
      k.dropout_rate = 0.06;
      k.sporadic_e_chance = 0.9;
      k.spread_f_chance = 0.9;
      k.spread_f_strength = 2.0;
      k.noise_echoes = 6.0;
      k.interference_bands = 4;
      k.missing_set_rate = 0.04;
      break;
  }
  return k;
}

std::optional<CivilDate> CivilDate::parse(const std::string& text) {
  CivilDate d;
  char tail = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3) {
    return std::nullopt;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.year < 1970 || d.year > 2037 || d.month < 1 || d.month > 12 || d.day < 1) {
    return std::nullopt;
  }
  if (d.day > kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0)) return std::nullopt;
  return d;
}

int64_t CivilDate::days_since_epoch() const {
  // Howard Hinnant's days_from_civil.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return int64_t{era} * 146097 + doe - 719468;
}

int CivilDate::day_of_year() const {
  return static_cast<int>(days_since_epoch() - CivilDate{year, 1, 1}.days_since_epoch()) + 1;
}

std::string CivilDate::text() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

DayModel::DayModel(const CivilDate& date, const SiteGeometry& site, Tier tier, uint64_t seed)
    : date_(date), site_(site), knobs_(knobs_for(tier)) {
  sndsynth::Rng rng(seed * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(date.days_since_epoch()) *
                                                         0xD1B54A32D192ED03ull ^
                    static_cast<uint64_t>(std::lround((site.lat_deg + 90) * 1000)));
  sunspots_ = rng.uniform(70.0, 130.0);
  day_factor_ = 1.0 + 0.06 * rng.normal();
  for (double& p : phases_) p = rng.uniform(0.0, 2.0 * kPi);
  es_day_ = rng.uniform() < knobs_.sporadic_e_chance;
  es_start_h_ = rng.uniform(12.0, 15.0);
  es_hours_ = rng.uniform(2.5, 5.0);
  es_peak_mhz_ = rng.uniform(4.0, 6.5);
  es_blanket_ratio_ = tier == Tier::Hard ? rng.uniform(0.75, 1.0) : rng.uniform(0.55, 0.9);
  es_height_km_ = rng.uniform(100.0, 115.0);
  spread_night_ = rng.uniform() < knobs_.spread_f_chance;
  spread_start_h_ = rng.uniform(20.5, 23.0);
  spread_hours_ = rng.uniform(4.0, 7.0);
}

double DayModel::local_hours(double minutes_utc) const {
  return wrap24(minutes_utc / 60.0 + site_.lon_deg / 15.0);
}

double DayModel::cos_zenith(double minutes_utc) const {
  const double doy = date_.day_of_year() + minutes_utc / 1440.0;
  const double decl = -23.44 * kDeg * std::cos(2.0 * kPi * (doy + 10.0) / 365.0);
  const double hour_angle = (local_hours(minutes_utc) - 12.0) * 15.0 * kDeg;
  const double lat = site_.lat_deg * kDeg;
  return std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(hour_angle);
}

Conditions DayModel::at(double minutes) const {
  Conditions c;
  const double cz = cos_zenith(minutes);
  const double lag = cos_zenith(minutes - 60.0);  // F2 follows the sun about an hour late
  const double day = std::max(lag, 0.0);
  const double hours = minutes / 60.0;
  auto wander = [&](int k, double period_h) {
    return std::sin(2.0 * kPi * hours / period_h + phases_[k]);
  };
  c.zenith_deg = std::acos(std::clamp(cz, -1.0, 1.0)) / kDeg;

  const double lat = site_.lat_deg * kDeg;
  c.field.gyro_ground_mhz =
      std::min(1.6, kEquatorialGyroMhz * std::sqrt(1.0 + 3.0 * std::sin(lat) * std::sin(lat)));
  c.field.dip_deg = std::atan(2.0 * std::tan(std::fabs(lat))) / kDeg;

  Layer& e = c.layers[static_cast<int>(LayerId::E)];
  if (cz > kEDaylight) {
    e.present = true;
    e.shape = LayerShape::Chapman;
    e.fc_mhz = 0.9 * std::pow((180.0 + 1.44 * sunspots_) * cz, 0.25);
    e.hm_km = 110.0 + 6.0 * (1.0 - cz);
    e.ym_km = 20.0;
  }
  Layer& f1 = c.layers[static_cast<int>(LayerId::F1)];
  if (cz > kF1Daylight) {
    f1.present = true;
    f1.shape = LayerShape::Parabolic;
    f1.fc_mhz = (4.25 + 0.015 * sunspots_) * std::pow(cz, 0.2);
    f1.hm_km = 185.0;
    f1.ym_km = 50.0;
  }
  Layer& f2 = c.layers[static_cast<int>(LayerId::F2)];
  f2.present = true;
  f2.shape = LayerShape::Chapman;
  const double fday = (6.5 + 0.03 * sunspots_) * day_factor_;
  const double fnight = 3.2 + 0.012 * sunspots_;
  f2.fc_mhz = (fnight * (1.0 + 0.1 * std::min(lag, 0.0)) +
               (fday - fnight) * std::pow(day, 0.7)) *
              (1.0 + 0.025 * wander(0, 3.3) + 0.015 * wander(1, 1.7));
  f2.hm_km = 330.0 - 50.0 * day + 8.0 * wander(2, 4.1);
  f2.ym_km = 85.0 + 25.0 * std::max(cz, 0.0);

  c.fmin_mhz = cz > 0.0 ? 1.0 + 1.4 * std::pow(cz, 0.75) : 0.9;

  // Tilts of a few degrees that turn slowly, and small vertical drifts.
  c.drift[0] = {0.02 * wander(3, 5.0), 0.015 * wander(4, 6.5), 4.0 * wander(5, 2.5)};
  c.drift[1] = {0.03 * wander(4, 4.0), -0.02 * wander(3, 5.5), 10.0 * wander(0, 3.0)};
  c.drift[2] = {0.045 * wander(3, 4.5), 0.035 * wander(5, 3.5),
                (day > 0.0 ? 12.0 : -18.0) + 10.0 * wander(1, 2.2)};
  c.es_drift = {-0.025, 0.02 * wander(2, 1.5), 2.0 * wander(4, 1.1)};

  const double local = local_hours(minutes);
  if (es_day_) {
    const double into = local - es_start_h_;
    if (into > 0.0 && into < es_hours_) {
      const double fo = 1.5 + (es_peak_mhz_ - 1.5) * std::sqrt(std::sin(kPi * into / es_hours_));
      c.es = SporadicE{fo, std::max(1.0, es_blanket_ratio_ * fo),
                       es_height_km_ + 3.0 * wander(2, 1.3)};
    }
  }
  if (spread_night_) {
    const double into = hours_after(local, spread_start_h_);
    if (into < spread_hours_) {
      const double s = knobs_.spread_f_strength * std::sin(kPi * into / spread_hours_);
      c.spread_f = SpreadF{15.0 + 40.0 * s, 0.15 + 0.25 * s};
    }
  }
  return c;
}

}  // namespace sndmodel
