// Virtual ranges of a model ionosphere (see ionosphere.h).
#include "ionosphere.h"

#include <algorithm>
#include <cmath>

namespace sndsynth {
namespace {

// Group retardation shape of a parabolic layer: 0 far from the critical frequency, rising without
// bound as x = f / fc approaches 1.
double retardation(double x) {
  x = std::clamp(x, 0.0, 0.9995);
  return 0.5 * x * std::log((1.0 + x) / (1.0 - x));
}

// Virtual range of an ordinary wave of frequency f, or a negative value when it escapes.
double ordinary_range(const Ionosphere& ion, double f) {
  for (int k = 0; k < 3; ++k) {
    const Layer& l = ion.layers[k];
    if (f >= l.critical_hz) continue;
    double h = l.base_km + l.thickness_km * retardation(f / l.critical_hz);
    for (int below = 0; below < k; ++below) {
      const Layer& b = ion.layers[below];
      h += b.thickness_km * retardation(b.critical_hz / f);
    }
    return h;
  }
  return -1.0;
}

int reflecting_layer(const Ionosphere& ion, double f) {
  for (int k = 0; k < 3; ++k) {
    if (f < ion.layers[k].critical_hz) return k;
  }
  return -1;
}

}  // namespace

Ionosphere ionosphere_at(double hours) {
  // A morning: foF2 from about 6.4 to 7.6 MHz over the first hours of the day.
  const double day = std::clamp(hours / 6.0, 0.0, 1.0);
  Ionosphere ion;
  ion.layers[kLayerE] = {2.6e6 + 0.6e6 * day, 100.0, 18.0};
  ion.layers[kLayerF1] = {4.2e6 + 0.5e6 * day, 160.0, 45.0};
  ion.layers[kLayerF2] = {6.4e6 + 1.2e6 * day, 215.0, 95.0};
  ion.gyro_hz = 1.3e6;
  return ion;
}

std::vector<Trace> traces_at(const Ionosphere& ion, double freq_hz, double max_range_km) {
  std::vector<Trace> out;
  auto add = [&](double f, bool x) {
    const int layer = reflecting_layer(ion, f);
    if (layer < 0 || f <= 0.0) return;
    const double h = ordinary_range(ion, f);
    if (h > 0.0 && h < max_range_km) out.push_back({LayerId(layer), x, 1, h});
    if (layer == kLayerF2 && !x && 2.0 * h < max_range_km) {
      out.push_back({kLayerF2, false, 2, 2.0 * h});
    }
  };
  add(freq_hz, false);
  add(freq_hz - 0.5 * ion.gyro_hz, true);
  std::sort(out.begin(), out.end(),
            [](const Trace& a, const Trace& b) { return a.range_km < b.range_km; });
  return out;
}

double absorption_factor(double freq_hz) {
  const double f = freq_hz / 1e6 - 0.8;
  if (f <= 0.0) return 0.0;
  return 1.0 - std::exp(-(f * f) / 1.2);
}

}  // namespace sndsynth
