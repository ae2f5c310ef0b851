// The magnetoionic medium for vertical sounding: the Earth's field at a station (gyrofrequency
// falling with height as a dipole's, fixed dip) and the Appleton-Hartree group refractive index
// of the ordinary and extraordinary waves without collisions.
#pragma once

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
  double gyrofrequency_at(double height_km) const;
  bool has_field() const { return gyro_ref_mhz_ > 0.0; }
  double cos_theta() const { return cos_theta_; }  // longitudinal share, sin(dip)
  double sin_theta() const { return sin_theta_; }  // transverse share, cos(dip)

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

// The plasma frequency at which a wave of frequency f reflects where the gyrofrequency is fh:
// f for the ordinary wave, sqrt(f (f - fh)) for the extraordinary one (0 when f <= fh).
double reflection_plasma_frequency(Wave wave, double f_mhz, double fh_mhz);

}  // namespace snd::trueheight
