// Known profiles for the tests: parabolic and Chapman layers, their combination, tabulated finely.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "forward_model.h"

namespace snd::trueheight::testing {

struct Parabola {
  double fc, hm, ym;
  double fn2(double h) const {
    const double d = (h - hm) / ym;
    return std::max(0.0, fc * fc * (1.0 - d * d));
  }
  // The height of plasma frequency f on the underside.
  double height_of(double f) const { return hm - ym * std::sqrt(1.0 - f * f / (fc * fc)); }
  // Virtual height without field, closed form.
  double virtual_height(double f) const {
    const double x = f / fc;
    return hm - ym + 0.5 * ym * x * std::log((1.0 + x) / (1.0 - x));
  }
};

struct Chapman {
  double fc, hm, scale_h;
  double fn2(double h) const {
    const double z = (h - hm) / scale_h;
    return fc * fc * std::exp(0.5 * (1.0 - z - std::exp(-z)));
  }
};

inline TabulatedProfile tabulate(const std::function<double(double)>& fn2, double step_km = 0.05,
                                 double from_km = 50.0, double to_km = 700.0) {
  TabulatedProfile p;
  for (double h = from_km; h <= to_km; h += step_km) {
    p.height_km.push_back(h);
    p.plasma_mhz.push_back(std::sqrt(std::max(0.0, fn2(h))));
  }
  return p;
}

// The first height at which a tabulated profile reaches plasma frequency f.
inline double tabulated_height_of(const TabulatedProfile& p, double f) {
  for (std::size_t i = 1; i < p.height_km.size(); ++i) {
    if (p.plasma_mhz[i] >= f) {
      const double a = p.plasma_mhz[i - 1] * p.plasma_mhz[i - 1];
      const double b = p.plasma_mhz[i] * p.plasma_mhz[i];
      const double t = b > a ? (f * f - a) / (b - a) : 1.0;
      return p.height_km[i - 1] + t * (p.height_km[i] - p.height_km[i - 1]);
    }
  }
  return NAN;
}

}  // namespace snd::trueheight::testing
