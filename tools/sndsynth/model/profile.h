// The model ionosphere at one moment: electron density (as plasma frequency squared) over height
// as the largest of an E, an optional F1 and an F2 layer, and the geomagnetic field (gyrofrequency
// falling with height as a dipole's, and the dip angle).
#pragma once

#include <array>

#include "magnetoionic.h"

namespace sndmodel {

inline constexpr double kEarthRadiusKm = 6371.0;

enum class LayerShape {
  Chapman,    // alpha-Chapman: fN^2 = fc^2 exp((1 - z - e^-z) / 2), z = (h - hm) / (ym / 2)
  Parabolic,  // fN^2 = fc^2 (1 - ((h - hm) / ym)^2) within ym of the peak, 0 outside
};

enum class LayerId { E = 0, F1 = 1, F2 = 2 };
inline constexpr int kLayerCount = 3;
const char* layer_name(LayerId id);

// One layer: critical frequency, peak height and semi-thickness (for the Chapman shape the
// semi-thickness of the parabola that fits its peak, twice the scale height).
struct Layer {
  bool present = false;
  LayerShape shape = LayerShape::Parabolic;
  double fc_mhz = 0;
  double hm_km = 0;
  double ym_km = 0;

  double fn2(double h_km) const;
};

struct MagneticField {
  double gyro_ground_mhz = 0;  // electron gyrofrequency at the ground
  double dip_deg = 90;         // dip (inclination) angle, sign ignored

  // Gyrofrequency at height h: the ground value times (Re / (Re + h))^3.
  double gyro_mhz(double h_km) const;
};

class Profile {
 public:
  Profile(const std::array<Layer, kLayerCount>& layers, const MagneticField& field);

  // Plasma frequency squared at height h, MHz^2.
  double fn2(double h_km) const;
  // The layer whose density is the largest at h (E below any ionisation).
  LayerId dominant(double h_km) const;
  // Whether a layer's peak is a maximum of the whole profile (its critical frequency a cusp of
  // the ionogram with a valley above it).
  bool peak_shows(LayerId id) const;

  const Layer& layer(LayerId id) const { return layers_[static_cast<int>(id)]; }
  const MagneticField& field() const { return field_; }
  FieldAngle angle() const { return angle_; }
  double gyro_mhz(double h_km) const { return field_.gyro_mhz(h_km); }

 private:
  std::array<Layer, kLayerCount> layers_;
  MagneticField field_;
  FieldAngle angle_;
};

}  // namespace sndmodel
