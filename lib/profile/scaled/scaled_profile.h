// The true-height profile of a scaled sounding: the scaler's O traces of E, F1 and F2 (with their
// scaled critical frequencies) and its X traces handed to the inversion with the station's field.
#pragma once

#include <optional>

#include "scaler.h"
#include "trueheight.h"

namespace snd::trueheight {

// Where no field is set for the station, the scaler's gyrofrequency (its setting or the O-X
// spacing it measured) at this height, and this dip, are assumed.
inline constexpr double kScalerGyroHeightKm = 300.0;
inline constexpr double kAssumedDipDeg = 60.0;

// By day with no E scaled a model E is laid under the first echo, its critical frequency from the
// sun's zenith angle, foE = 0.9 [(180 + 1.44 R) cos chi]^0.25 MHz, for this sunspot number R
// (a mid-cycle value) and when the sun is at least this high (cosine).
inline constexpr double kModelESunspots = 100.0;
inline constexpr double kModelESunCosine = 0.05;
// foE of the model, or none at night or without the site's position.
std::optional<double> model_e_critical(double sun_zenith_cos);

// The inversion's input from the scaled traces.
TraceSet traces_of(const snd::scaler::ScaleResult& result);

// The station's field, or the one assumed from the scaler's result (none when it has no
// gyrofrequency either); `assumed` says which.
Field field_for(const snd::scaler::ScaleResult& result, const std::optional<Field>& station,
                bool* assumed);

// The profile of the scaled sounding; the assumed field, if any, is noted with the assumptions
// and the field used is given in `used`.
TrueHeightProfile profile_of(const snd::scaler::ScaleResult& result,
                             const std::optional<Field>& station, InversionSettings settings = {},
                             Field* used = nullptr);

}  // namespace snd::trueheight
