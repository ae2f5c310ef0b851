// The scaler's traces and values as the inversion's input.
#include "scaled_profile.h"

#include <cmath>
#include <cstdio>

namespace snd::trueheight {

namespace {

using snd::scaler::Characteristic;
using snd::scaler::Polarization;

std::optional<Layer> layer_of(snd::scaler::Layer layer) {
  switch (layer) {
    case snd::scaler::Layer::E: return Layer::E;
    case snd::scaler::Layer::F1: return Layer::F1;
    case snd::scaler::Layer::F2: return Layer::F2;
    case snd::scaler::Layer::Es: return std::nullopt;  // sporadic E is not a layer of the profile
  }
  return std::nullopt;
}

std::optional<double> critical_of(const snd::scaler::ScaleResult& r, Layer layer) {
  const Characteristic c = layer == Layer::E    ? Characteristic::foE
                           : layer == Layer::F1 ? Characteristic::foF1
                                                : Characteristic::foF2;
  if (!r[c].has()) return std::nullopt;
  return r[c].value;
}

}  // namespace

std::optional<double> model_e_critical(double sun_zenith_cos) {
  if (!(sun_zenith_cos >= kModelESunCosine)) return std::nullopt;
  return 0.9 * std::pow((180.0 + 1.44 * kModelESunspots) * sun_zenith_cos, 0.25);
}

TraceSet traces_of(const snd::scaler::ScaleResult& result) {
  TraceSet set;
  for (const snd::scaler::Trace& t : result.traces) {
    const auto layer = layer_of(t.layer);
    if (!layer) continue;
    LayerTrace lt;
    lt.layer = *layer;
    for (const snd::scaler::TracePoint& p : t.points) {
      lt.freq_mhz.push_back(p.freq_mhz);
      lt.virtual_km.push_back(p.range_km);
    }
    if (t.polarization == Polarization::O) {
      lt.critical_mhz = critical_of(result, *layer);
      set.ordinary.push_back(std::move(lt));
    } else {
      set.extraordinary.push_back(std::move(lt));
    }
  }
  return set;
}

Field field_for(const snd::scaler::ScaleResult& result, const std::optional<Field>& station,
                bool* assumed) {
  *assumed = !station;
  if (station) return *station;
  Field f;
  if (std::isfinite(result.gyro_mhz) && result.gyro_mhz > 0.0) {
    f.gyro_mhz = result.gyro_mhz;
    f.gyro_height_km = kScalerGyroHeightKm;
  }
  f.dip_deg = kAssumedDipDeg;
  return f;
}

TrueHeightProfile profile_of(const snd::scaler::ScaleResult& result,
                             const std::optional<Field>& station, InversionSettings settings,
                             Field* used) {
  bool assumed = false;
  settings.field = field_for(result, station, &assumed);
  if (used) *used = settings.field;
  if (!settings.model_e_mhz && !result.trace(snd::scaler::Layer::E, Polarization::O) &&
      !critical_of(result, Layer::E))
    settings.model_e_mhz = model_e_critical(result.sun_zenith_cos);
  TrueHeightProfile p = invert(traces_of(result), settings);
  if (assumed && settings.field.gyro_mhz > 0.0) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "field assumed (none set for the station): the scaler's gyrofrequency %.3f MHz "
                  "at %.0f km, dip %.0f deg",
                  settings.field.gyro_mhz, kScalerGyroHeightKm, kAssumedDipDeg);
    p.assumptions.notes.push_back(buf);
  }
  return p;
}

}  // namespace snd::trueheight
