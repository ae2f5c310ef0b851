// sample_atan2s against the C library's atan2 for every pair of sample words, and its table of
// steps against quadruple precision.
#include "sample_atan2.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include "sample_atan2_table.h"

namespace snd::detail {
void PrintTo(Atan2Kernel kernel, std::ostream* os) {
  *os << (kernel == Atan2Kernel::Avx2 ? "AVX2" : kernel == Atan2Kernel::Sse2 ? "SSE2" : "library");
}
}  // namespace snd::detail

namespace {

TEST(SampleAtan2, StepsAreAtanOfEachStepInQuadruplePrecision) {
  for (size_t k = 0; k < snd::detail::kAtanSteps.size(); ++k) {
    const __float128 exact = atanq(static_cast<__float128>(k) / 256);
    const auto hi = static_cast<double>(exact);
    EXPECT_EQ(snd::detail::kAtanSteps[k].hi, hi) << k;
    EXPECT_EQ(snd::detail::kAtanSteps[k].lo, static_cast<double>(exact - hi)) << k;
  }
}

// The angles of the eight samples i[j] + i q[j], each the library's, by every kernel, and the
// marks of those on the negative I axis.
void expect_library_angles(const int16_t (&q)[8], const int16_t (&i)[8], unsigned wanted) {
  int16_t iq[16];
  for (int j = 0; j < 8; ++j) iq[2 * j] = i[j], iq[2 * j + 1] = q[j];
  unsigned negative_axis = 0;
  for (int j = 0; j < 8; ++j) negative_axis |= unsigned{q[j] == 0 && i[j] < 0} << j;
  double out[8];
  EXPECT_EQ(snd::sample_atan2s(iq, wanted, out), negative_axis & wanted);
  for (const auto kernel : snd::detail::usable_atan2_kernels()) {
    double by_kernel[8];
    EXPECT_EQ(snd::detail::sample_atan2s_by(kernel, iq, wanted, by_kernel), negative_axis & wanted)
        << "kernel " << static_cast<int>(kernel);
    for (int j = 0; j < 8; ++j)
      EXPECT_EQ(std::bit_cast<uint64_t>(by_kernel[j]), std::bit_cast<uint64_t>(out[j]))
          << "kernel " << static_cast<int>(kernel) << ", sample " << j;
  }
  for (int j = 0; j < 8; ++j) {
    const double want =
        (wanted >> j & 1) ? std::atan2(static_cast<double>(q[j]), static_cast<double>(i[j])) : 0.0;
    EXPECT_EQ(std::bit_cast<uint64_t>(out[j]), std::bit_cast<uint64_t>(want))
        << "sample " << j << ": q = " << q[j] << ", i = " << i[j];
  }
}

TEST(SampleAtan2, AxesCornersAndUnwantedSamples) {
  const int16_t q1[8] = {0, 0, 0, 1, -1, 1, -1, 32767};
  const int16_t i1[8] = {0, 1, -1, 0, 0, 1, -1, 1};
  const int16_t q2[8] = {-32768, -32768, 2012, 1, -1, 32767, 7, -7};
  const int16_t i2[8] = {-32768, 32767, 18216, 32767, -32768, -32768, -7, 7};
  for (unsigned wanted : {0xFFu, 0x00u, 0xF3u, 0x5Au, 0x0Fu, 0x30u, 0x81u}) {
    expect_library_angles(q1, i1, wanted);
    expect_library_angles(q2, i2, wanted);
  }
}

// Every pair, bit for bit, by each kernel this processor runs (one row of q in 31 in the
// sanitizer build, where it is slower).
class EveryPair : public testing::TestWithParam<snd::detail::Atan2Kernel> {};

TEST_P(EveryPair, IsTheLibrarysAtan2) {
  const auto kernels = snd::detail::usable_atan2_kernels();
  if (std::find(kernels.begin(), kernels.end(), GetParam()) == kernels.end())
    GTEST_SKIP() << "this processor lacks the instructions";
#ifdef __SANITIZE_ADDRESS__
  constexpr int kRowStep = 31;
#else
  constexpr int kRowStep = 1;
#endif
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<int> next_row{-32768};
  std::atomic<uint64_t> differing{0};
  std::atomic<int> first_q{0}, first_i{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int q; (q = next_row.fetch_add(kRowStep)) <= 32767;) {
        uint64_t row_differing = 0;
        for (int i0 = -32768; i0 <= 32767; i0 += 8) {
          int16_t iq[16];
          for (int j = 0; j < 8; ++j) {
            iq[2 * j] = static_cast<int16_t>(i0 + j);
            iq[2 * j + 1] = static_cast<int16_t>(q);
          }
          double out[8];
          snd::detail::sample_atan2s_by(GetParam(), iq, 0xFF, out);
          for (int j = 0; j < 8; ++j) {
            const double want = std::atan2(static_cast<double>(q), static_cast<double>(i0 + j));
            if (std::bit_cast<uint64_t>(out[j]) != std::bit_cast<uint64_t>(want) &&
                row_differing++ == 0 && differing == 0)
              first_q = q, first_i = i0 + j;
          }
        }
        differing += row_differing;
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(differing.load(), 0u) << "first at q = " << first_q << ", i = " << first_i;
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryPair,
                         testing::Values(snd::detail::Atan2Kernel::Sse2,
                                         snd::detail::Atan2Kernel::Avx2),
                         [](const auto& info) {
                           return info.param == snd::detail::Atan2Kernel::Sse2 ? "Sse2" : "Avx2";
                         });

}  // namespace
