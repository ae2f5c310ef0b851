// Gauss-Legendre quadrature over an interval (eight points, and four or two where the integrand
// is nearly constant), the rules the path integrals use.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace snd::trueheight {

inline constexpr std::array<double, 4> kGaussNodes8 = {0.1834346424956498, 0.5255324099163290,
                                                       0.7966664774136267, 0.9602898564975363};
inline constexpr std::array<double, 4> kGaussWeights8 = {0.3626837833783620, 0.3137066458778873,
                                                         0.2223810344533745, 0.1012285362903763};

inline constexpr std::array<double, 2> kGaussNodes4 = {0.3399810435848563, 0.8611363115940526};
inline constexpr std::array<double, 2> kGaussWeights4 = {0.6521451548625461, 0.3478548451374538};

template <typename Fn, std::size_t N>
double gauss_rule(double a, double b, const std::array<double, N>& nodes,
                  const std::array<double, N>& weights, Fn&& fn) {
  const double mid = 0.5 * (a + b);
  const double half = 0.5 * (b - a);
  double sum = 0.0;
  for (std::size_t i = 0; i < N; ++i) {
    const double dx = half * nodes[i];
    sum += weights[i] * (fn(mid - dx) + fn(mid + dx));
  }
  return sum * half;
}

inline constexpr std::array<double, 1> kGaussNodes2 = {0.5773502691896258};
inline constexpr std::array<double, 1> kGaussWeights2 = {1.0};

// The integral of fn over [a, b], eight points.
template <typename Fn>
double gauss8(double a, double b, Fn&& fn) {
  return gauss_rule(a, b, kGaussNodes8, kGaussWeights8, fn);
}

// Two points, for integrands that are all but constant.
template <typename Fn>
double gauss2(double a, double b, Fn&& fn) {
  return gauss_rule(a, b, kGaussNodes2, kGaussWeights2, fn);
}

// Four points, for integrands that are nearly constant.
template <typename Fn>
double gauss4(double a, double b, Fn&& fn) {
  return gauss_rule(a, b, kGaussNodes4, kGaussWeights4, fn);
}

// The nodes of one or more rules over t, each as e^t, e^-t and its weight (times the half-width
// of its interval), for integrands evaluated over all nodes at once; the symmetric nodes
// mid -+ dx share e^mid and e^dx.
struct ExpNodes {
  static constexpr std::size_t kCapacity = 16;
  std::array<double, kCapacity> e{}, inv_e{}, weight{};
  std::size_t size = 0;

  template <std::size_t N>
  void add(double a, double b, const std::array<double, N>& nodes,
           const std::array<double, N>& weights) {
    static_assert(2 * N <= kCapacity);
    const double mid = 0.5 * (a + b);
    const double half = 0.5 * (b - a);
    const double e_mid = std::exp(mid), inv_e_mid = 1.0 / e_mid;
    for (std::size_t i = 0; i < N && size + 2 <= kCapacity; ++i) {
      const double e_dx = std::exp(half * nodes[i]), inv_e_dx = 1.0 / e_dx;
      push(e_mid * inv_e_dx, inv_e_mid * e_dx, weights[i] * half);
      push(e_mid * e_dx, inv_e_mid * inv_e_dx, weights[i] * half);
    }
  }

 private:
  void push(double ev, double inv_ev, double w) {
    e[size] = ev;
    inv_e[size] = inv_ev;
    weight[size] = w;
    ++size;
  }
};

}  // namespace snd::trueheight
