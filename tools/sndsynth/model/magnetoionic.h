// The Appleton-Hartree refractive index of a cold, collisionless magnetoplasma for vertical
// propagation, and the group refractive index that sets the virtual height of an echo.
#pragma once

namespace sndmodel {

enum class Mode { Ordinary, Extraordinary };

// Direction of the geomagnetic field relative to the vertical wave normal: the dip angle I
// gives YL = Y sin I (along the wave normal) and YT = Y cos I (across it).
struct FieldAngle {
  double sin_dip;
  double cos_dip;
  static FieldAngle from_dip_deg(double dip_deg);
};

struct WaveIndex {
  double n2;         // square of the phase refractive index
  double numerator;  // group index times n: mu' = numerator / n, finite at reflection
  // The group refractive index mu' = d(f n)/df (infinite at reflection).
  double group() const;
};

// x = fN^2 / f^2, y = fH / f. Full formula (no quasi-longitudinal or transverse limit), written so
// that it stays accurate as the ordinary wave nears X = 1 and the extraordinary X = 1 - Y. Valid
// below the wave's reflection level (x < 1 for O, x < 1 - y for X with y < 1).
WaveIndex appleton_hartree(Mode mode, double x, double y, FieldAngle field);

}  // namespace sndmodel
