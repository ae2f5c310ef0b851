// Echo record reading and the sample values.
#include "samples.h"

#include <cmath>

namespace tracepen {

namespace {
constexpr double kSquare = 2.0;
constexpr double kPi = 3.142;
constexpr double kTwoPi = 6.284;
constexpr double kDegreesPerRadian = 57.296;
}  // namespace

void EchoRecord::read(FILE* file) {
  const size_t got = std::fread(bytes_.data(), 2, words_.size(), file);
  for (size_t i = 0; i < got; ++i) {
    words_[i] = static_cast<int16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
  }
}

double msval(int16_t x, int16_t y) {
  return std::pow(x, kSquare) + std::pow(y, kSquare);
}

double rmsval(int16_t x, int16_t y) {
  const double s = msval(x, y);
  return s > 0.0 ? std::sqrt(s) : 0.0;
}

double phaseval(int16_t x, int16_t y) {
  if (x == 0 && y == 0) return 0.0;
  double a = std::atan2(static_cast<double>(y), static_cast<double>(x));
  if (a > kPi) a -= kTwoPi;
  if (a < -kPi) a += kTwoPi;
  return kDegreesPerRadian * a;
}

}  // namespace tracepen
