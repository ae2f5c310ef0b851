// The sun's zenith angle over the sounding's site: declination from the day of the year, hour
// angle from UT and longitude (the equation of time, at most 16 minutes, is left out).
#include <cmath>
#include <ctime>
#include <numbers>

#include "scaler_internal.h"

namespace snd::scaler {

double sun_zenith_cosine(const Sct& sct) {
  if (!(sct.lat_deg || sct.lat_min || sct.lon_deg || sct.lon_min)) return NAN;
  constexpr double kDeg = std::numbers::pi / 180.0;
  constexpr double kObliquityDeg = 23.44;
  const bool south = !sct.lat_hemi.empty() && (sct.lat_hemi[0] == 'S' || sct.lat_hemi[0] == 's');
  const bool west = !sct.lon_hemi.empty() && (sct.lon_hemi[0] == 'W' || sct.lon_hemi[0] == 'w');
  const double lat = (south ? -1 : 1) * (sct.lat_deg + sct.lat_min / 60.0 + sct.lat_sec / 3600.0);
  const double lon = (west ? -1 : 1) * (sct.lon_deg + sct.lon_min / 60.0 + sct.lon_sec / 3600.0);
  const std::time_t t = sct.first_pulse;
  std::tm tm{};
  gmtime_r(&t, &tm);
  const double hours = tm.tm_hour + tm.tm_min / 60.0 + tm.tm_sec / 3600.0;
  const double decl = -kObliquityDeg * std::cos(2.0 * std::numbers::pi / 365.0 * (tm.tm_yday + 10));
  const double hour_angle = (hours + lon / 15.0 - 12.0) * 15.0;
  return std::sin(lat * kDeg) * std::sin(decl * kDeg) +
         std::cos(lat * kDeg) * std::cos(decl * kDeg) * std::cos(hour_angle * kDeg);
}

}  // namespace snd::scaler
