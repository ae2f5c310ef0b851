// The station's field model and the group index entry point that takes the gyrofrequency.
#include "appleton_hartree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace snd::trueheight {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

FieldModel::FieldModel(const Field& field)
    : gyro_ref_mhz_(std::max(0.0, field.gyro_mhz)),
      ref_radius_km_(kEarthRadiusKm + field.gyro_height_km) {
  const double dip = std::clamp(std::abs(field.dip_deg), 0.0, kMaxDipDeg) * kDegToRad;
  cos_theta_ = std::sin(dip);
  sin_theta_ = std::cos(dip);
}

double group_index(Wave wave, double f_mhz, double eps, double fh_mhz, const FieldModel& field) {
  if (!(eps > 0.0)) return std::numeric_limits<double>::infinity();
  if (!field.has_field() || fh_mhz <= 0.0) return 1.0 / std::sqrt(eps);
  return group_index_y(wave, eps, fh_mhz / f_mhz, field);
}

double reflection_plasma_frequency(Wave wave, double f_mhz, double fh_mhz) {
  if (wave == Wave::ordinary) return f_mhz;
  if (f_mhz <= fh_mhz) return 0.0;
  return std::sqrt(f_mhz * (f_mhz - fh_mhz));
}

}  // namespace snd::trueheight
