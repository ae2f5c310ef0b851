// Eight-point Gauss-Legendre quadrature over an interval, the rule every path integral here uses.
#pragma once

#include <array>

namespace snd::trueheight {

inline constexpr std::array<double, 4> kGaussNodes8 = {0.1834346424956498, 0.5255324099163290,
                                                       0.7966664774136267, 0.9602898564975363};
inline constexpr std::array<double, 4> kGaussWeights8 = {0.3626837833783620, 0.3137066458778873,
                                                         0.2223810344533745, 0.1012285362903763};

// The integral of fn over [a, b].
template <typename Fn>
double gauss8(double a, double b, Fn&& fn) {
  const double mid = 0.5 * (a + b);
  const double half = 0.5 * (b - a);
  double sum = 0.0;
  for (std::size_t i = 0; i < kGaussNodes8.size(); ++i) {
    const double dx = half * kGaussNodes8[i];
    sum += kGaussWeights8[i] * (fn(mid - dx) + fn(mid + dx));
  }
  return sum * half;
}

}  // namespace snd::trueheight
