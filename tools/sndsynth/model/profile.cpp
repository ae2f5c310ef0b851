// The model profile (see profile.h).
#include "profile.h"

#include <cmath>

namespace sndmodel {

const char* layer_name(LayerId id) {
  switch (id) {
    case LayerId::E:
      return "E";
    case LayerId::F1:
      return "F1";
    default:
      return "F2";
  }
}

double Layer::fn2(double h_km) const {
  if (!present || fc_mhz <= 0.0 || ym_km <= 0.0) return 0.0;
  const double fc2 = fc_mhz * fc_mhz;
  if (shape == LayerShape::Parabolic) {
    const double z = (h_km - hm_km) / ym_km;
    return z * z < 1.0 ? fc2 * (1.0 - z * z) : 0.0;
  }
  const double z = (h_km - hm_km) / (0.5 * ym_km);
  // Far below the peak e^-z overflows the exponent long before it matters.
  if (z < -30.0) return 0.0;
  return fc2 * std::exp(0.5 * (1.0 - z - std::exp(-z)));
}

double MagneticField::gyro_mhz(double h_km) const {
  const double r = kEarthRadiusKm / (kEarthRadiusKm + h_km);
  return gyro_ground_mhz * r * r * r;
}

Profile::Profile(const std::array<Layer, kLayerCount>& layers, const MagneticField& field)
    : layers_(layers), field_(field), angle_(FieldAngle::from_dip_deg(field.dip_deg)) {}

double Profile::fn2(double h_km) const {
  double v = 0.0;
  for (const Layer& l : layers_) v = std::fmax(v, l.fn2(h_km));
  return v;
}

LayerId Profile::dominant(double h_km) const {
  int best = 0;
  double v = -1.0;
  for (int k = 0; k < kLayerCount; ++k) {
    const double x = layers_[k].fn2(h_km);
    if (x > v) {
      v = x;
      best = k;
    }
  }
  return static_cast<LayerId>(best);
}

bool Profile::peak_shows(LayerId id) const {
  const Layer& l = layer(id);
  if (!l.present || l.fc_mhz <= 0.0) return false;
  const double peak = l.fc_mhz * l.fc_mhz;
  // No other layer reaches the peak's density below it (else the wave reflects lower) or at it.
  for (double h = 50.0; h <= l.hm_km; h += 0.5) {
    for (int k = 0; k < kLayerCount; ++k) {
      if (k != static_cast<int>(id) && layers_[k].fn2(h) >= peak) return false;
    }
  }
  return true;
}

}  // namespace sndmodel
