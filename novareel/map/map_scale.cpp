// The map's colour scale: 15 bands between the low and high end of the colour parameter, in
// linear or logarithmic steps, and the band of a value.
#include <cmath>

#include "map.h"
#include "map_internal.h"

namespace nr {

namespace {

using map_detail::trunc_i32;

// One fifteenth as the single-precision constant the scale steps are built with.
constexpr float kFifteenth = 0.0666666701f;

void linear_steps(BandLimits& t, int32_t low, int32_t high) {
  const float step = static_cast<float>(static_cast<double>(high) - low) * kFifteenth;
  float v = static_cast<float>(low);
  for (int k = 1; k <= 14; ++k) {
    v = v + step;
    t[k] = trunc_i32(v);
  }
  t[15] = high;
}

void log_steps(BandLimits& t, int32_t low, int32_t high) {
  float a = std::log10(static_cast<float>(low));
  const float step = (std::log10(static_cast<float>(high)) - a) * kFifteenth;
  for (int k = 1; k <= 14; ++k) {
    a = a + step;
    t[k] = trunc_i32(std::pow(10.0, static_cast<double>(a)));
  }
  t[15] = high;
}

}  // namespace

std::optional<BandLimits> map_scale(ViewerCore& v, MapContext& map, const snd::Sct& sct) {
  const char letter = map_detail::mode_letter(sct);
  if (letter == 'P' || map_detail::stepped_mode(sct)) return std::nullopt;
  if (letter != 'I' && letter != 'B' && letter != 'K') return std::nullopt;

  const MapSettings& s = map.settings;
  int32_t low = 0, high = 0;
  int type = 0;
  switch (s.colour_param) {
    case 0:
      low = sct.start_freq;
      high = sct.finish_freq;
      type = s.colour_scaling != 0 ? s.colour_scaling : sct.sweep_type;
      if (letter == 'K') {
        low = 1000000;
        high = 2000000;
      }
      break;
    case 1:
      low = sct.min_range;
      high = sct.max_range;
      type = s.colour_scaling;  // automatic counts as linear
      break;
    case 2: {
      const int ds = s.doppler_scale != 0 ? s.doppler_scale : 1;
      low = -600 / ds;
      high = 600 / ds;
      type = 0;
      break;
    }
    default:
      return std::nullopt;
  }

  BandLimits& t = map.bands;
  t[0] = low;
  if (type == 1 || type == 3) {
    if (low > 0 && high > 0) {
      log_steps(t, low, high);
    } else {
      // No logarithm of a scale end at or below zero: this map gets linear steps.
      show_message(v, "Logarithmic colour scale needs positive limits: linear scale used.", 14);
      linear_steps(t, low, high);
    }
  } else {
    // Linear sweeps (0, 2) and any other sweep type a damaged header holds: the bands are always
    // set for this map, never left from an earlier one.
    linear_steps(t, low, high);
  }
  map_frame(v, map, t, sct);
  return t;
}

int map_band(const BandLimits& t, int32_t value) {
  for (int k = 0; k < 15; ++k) {
    if (value <= t[k + 1]) return k;
  }
  return 14;
}

int16_t map_band_colour(const BandLimits& limits, int32_t value) {
  return kMapColourOrder[map_band(limits, value)];
}

}  // namespace nr
