// The magnetoionic medium for vertical sounding: the Earth's field at a station (gyrofrequency
// falling with height as a dipole's, fixed dip) and the Appleton-Hartree group refractive index
// of the ordinary and extraordinary waves without collisions.
#pragma once

#include <cmath>
#include <limits>

namespace snd::trueheight {

enum class Wave { ordinary, extraordinary };

// The station's field: the electron gyrofrequency at a reference height and the dip angle.
struct Field {
  double gyro_mhz = 0.0;          // 0: no field (both waves travel as the ordinary one without it)
  double gyro_height_km = 0.0;    // height at which gyro_mhz holds (0: the ground)
  double dip_deg = 60.0;          // magnetic dip (inclination), 0 horizontal, 90 vertical
};

inline constexpr double kEarthRadiusKm = 6371.2;
// Above this dip the ordinary wave's reflection is no longer at fN = f for all frequencies.
inline constexpr double kMaxDipDeg = 89.0;

// The field evaluated once: gyrofrequency by height and the angle of the vertical wave to it.
class FieldModel {
 public:
  explicit FieldModel(const Field& field);
  double gyrofrequency_at(double height_km) const {
    const double ratio = ref_radius_km_ / (kEarthRadiusKm + height_km);
    return gyro_ref_mhz_ * ratio * ratio * ratio;
  }
  bool has_field() const { return gyro_ref_mhz_ > 0.0; }
  double cos_theta() const { return cos_theta_; }  // longitudinal share, sin(dip)
  double sin_theta() const { return sin_theta_; }  // transverse share, cos(dip)
  double cos2_theta() const { return cos_theta_ * cos_theta_; }
  double half_sin2_theta() const { return 0.5 * sin_theta_ * sin_theta_; }

 private:
  double gyro_ref_mhz_;
  double ref_radius_km_;
  double cos_theta_;
  double sin_theta_;
};

// Group refractive index n' = d(n f)/df at wave frequency f (MHz) where 1 - X = eps
// (X = fN^2/f^2) and the gyrofrequency is fh. eps is passed rather than fN so that the index
// near reflection keeps its precision. Returns +infinity at or beyond the wave's reflection.
double group_index(Wave wave, double f_mhz, double eps, double fh_mhz, const FieldModel& field);

// The same with Y = fh/f given (y > 0): the form the path integrals evaluate at every node.
// Each quantity q is carried with D q = f dq/df (D eps = 2X, D Y^2 = -2 Y^2), so that
// n' = n + f dn/df is exact, not a difference.
inline double group_index_y(Wave wave, double eps, double y, const FieldModel& field) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (!(eps > 0.0)) return kInf;
  const double x = 1.0 - eps;
  const double y2 = y * y;
  const double a = field.half_sin2_theta() * y2;  // YT^2 / 2
  const double yl2 = field.cos2_theta() * y2;     // YL^2
  const double s = std::sqrt(a * a + yl2 * eps * eps);
  const double ds = (-2.0 * a * a - yl2 * eps * eps + 2.0 * yl2 * eps * x) / s;
  double n2, dn2;
  if (wave == Wave::ordinary) {
    // n^2 = 1 - X / (1 + YL^2 eps / (S + a)) = eps (S + a + YL^2) / (S + a + YL^2 eps): every term
    // positive, so nothing cancels as eps goes to 0.
    const double num = eps * (s + a + yl2), den = s + a + yl2 * eps;
    const double dnum = 2.0 * x * (s + a + yl2) + eps * (ds - 2.0 * a - 2.0 * yl2);
    const double dden = ds - 2.0 * a + 2.0 * yl2 * (x - eps);
    const double inv_den = 1.0 / den;
    n2 = num * inv_den;
    dn2 = (dnum - n2 * dden) * inv_den;
  } else {
    // n^2 = 1 - X eps / (eps - a - S) = (eps^2 - a - S) / (eps - a - S).
    const double den = eps - a - s;
    if (!(den > 0.0)) return kInf;  // at or beyond the upper-hybrid resonance: never reached
    const double num = eps * eps - a - s;
    const double dnum = 4.0 * eps * x + 2.0 * a - ds, dden = 2.0 * x + 2.0 * a - ds;
    n2 = num / den;
    dn2 = (dnum - n2 * dden) / den;
  }
  if (!(n2 > 0.0)) return kInf;
  // n + D n = n + D n^2 / (2 n) = (n^2 + D n^2 / 2) / n.
  return (n2 + 0.5 * dn2) / std::sqrt(n2);
}

// The plasma frequency at which a wave of frequency f reflects where the gyrofrequency is fh:
// f for the ordinary wave, sqrt(f (f - fh)) for the extraordinary one (0 when f <= fh).
double reflection_plasma_frequency(Wave wave, double f_mhz, double fh_mhz);

}  // namespace snd::trueheight
