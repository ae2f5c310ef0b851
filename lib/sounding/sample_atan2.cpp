// atan2 of the eight samples of an echo record in SSE2 or AVX2 (see sample_atan2.h).
#include "sample_atan2.h"

#include <bit>
#include <cmath>

#include "sample_atan2_table.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SND_SAMPLE_ATAN2_AVX2 1
#endif

namespace snd {
namespace {

// What a kernel tells of the eight samples beside their angles: those too near a midpoint to
// be taken, and those on the negative I axis.
struct Marks {
  unsigned ambiguous = 0, negative_axis = 0;
};

double library_atan2(std::span<const int16_t, 16> iq, int j) {
  return std::atan2(static_cast<double>(iq[2 * j + 1]), static_cast<double>(iq[2 * j]));
}

// How far from a midpoint between two doubles an angle may lie and still be taken as rounded.
[[maybe_unused]] constexpr double kMidpointMargin = 0.04;
// pi / 2 and pi as double-double, the bases of the quadrants.
[[maybe_unused]] constexpr double kHalfPiHi = 0x1.921fb54442d18p+0,
                                  kHalfPiLo = 0x1.1a62633145c07p-54;
[[maybe_unused]] constexpr double kPiHi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
// The biased exponent of 1 / ulp(r) is this minus r's (1023 + 52 + 1023).
[[maybe_unused]] constexpr int64_t kInverseUnitExponent = 2098;
[[maybe_unused]] constexpr int64_t kMantissaBits = (int64_t{1} << 52) - 1;

#ifdef __SSE2__

// 64-bit lane masks of int32 lanes 0, 1 (half 0) or 2, 3 (half 1) of m.
template <int Half>
__m128d lane_masks(__m128i m) {
  return _mm_castsi128_pd(Half == 0 ? _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 1, 0, 0))
                                    : _mm_shuffle_epi32(m, _MM_SHUFFLE(3, 3, 2, 2)));
}

// The same int32 lanes as doubles.
template <int Half>
__m128d lane_doubles(__m128i v) {
  return _mm_cvtepi32_pd(Half == 0 ? v : _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)));
}

// s + e == a + b exactly.
inline void two_sum(__m128d a, __m128d b, __m128d& s, __m128d& e) {
  s = _mm_add_pd(a, b);
  const __m128d b_part = _mm_sub_pd(s, a);
  e = _mm_add_pd(_mm_sub_pd(a, _mm_sub_pd(s, b_part)), _mm_sub_pd(b, b_part));
}

inline __m128d abs_pd(__m128d x) {
  return _mm_andnot_pd(_mm_set1_pd(-0.0), x);
}

// The octant of a sample (|i|, |q|): num = min, den = max (at least 1), k = the step nearest
// 256 num / den, and the masks steep (|q| > |i|), i < 0 and q < 0, for four samples.
struct Octants {
  __m128i num, den, k, steep, neg_i, neg_q;
  int negative_axis;  // bits of the samples with q = 0, i < 0
};

Octants octants_of(__m128i words) {
  // Each 32-bit lane is one sample: I in the low half, Q in the high half.
  const __m128i i = _mm_srai_epi32(_mm_slli_epi32(words, 16), 16);
  const __m128i q = _mm_srai_epi32(words, 16);
  Octants o;
  o.neg_i = _mm_srai_epi32(i, 31);
  o.neg_q = _mm_srai_epi32(q, 31);
  o.negative_axis = _mm_movemask_ps(
      _mm_castsi128_ps(_mm_and_si128(_mm_cmpeq_epi32(q, _mm_setzero_si128()), o.neg_i)));
  const __m128i ax = _mm_sub_epi32(_mm_xor_si128(i, o.neg_i), o.neg_i);
  const __m128i ay = _mm_sub_epi32(_mm_xor_si128(q, o.neg_q), o.neg_q);
  const __m128i diff = _mm_sub_epi32(ax, ay);
  o.steep = _mm_srai_epi32(diff, 31);
  o.num = _mm_add_epi32(ay, _mm_and_si128(diff, o.steep));
  const __m128i den = _mm_sub_epi32(ax, _mm_and_si128(diff, o.steep));
  // (0, 0) divides by 1 instead: its angle 0 is left to the library below.
  o.den = _mm_sub_epi32(den, _mm_cmpeq_epi32(den, _mm_setzero_si128()));
  const __m128 ratio =
      _mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(o.num), _mm_set1_ps(256.0f)), _mm_cvtepi32_ps(o.den));
  o.k = _mm_cvttps_epi32(_mm_add_ps(ratio, _mm_set1_ps(0.5f)));
  return o;
}

// The angles of two of the four samples (Half 0: the first two), and in *ambiguous a bit for
// each one too near a midpoint to be taken.
template <int Half>
__m128d two_angles(const Octants& o, const int32_t (&k)[4], int& ambiguous) {
  const __m128d num = lane_doubles<Half>(o.num), den = lane_doubles<Half>(o.den);
  const __m128d kd = lane_doubles<Half>(o.k);
  const __m128d c256 = _mm_set1_pd(256.0);
  // a = atan(k / 256) + atan(d), d = n / dd, both exact integers below 2^25, |d| <= 2^-9 or so.
  const __m128d n = _mm_sub_pd(_mm_mul_pd(c256, num), _mm_mul_pd(kd, den));
  const __m128d dd = _mm_add_pd(_mm_mul_pd(c256, den), _mm_mul_pd(kd, num));
  const __m128d reciprocal = _mm_div_pd(_mm_set1_pd(1.0), dd);
  const __m128d dh = _mm_mul_pd(n, reciprocal);
  // n - dh dd exactly, dh split into halves of 26 and 27 bits whose products with dd are exact.
  const __m128d spread = _mm_mul_pd(_mm_set1_pd(134217729.0), dh);
  const __m128d high = _mm_sub_pd(spread, _mm_sub_pd(spread, dh));
  const __m128d low = _mm_sub_pd(dh, high);
  const __m128d remainder = _mm_sub_pd(_mm_sub_pd(n, _mm_mul_pd(high, dd)), _mm_mul_pd(low, dd));
  const __m128d d2 = _mm_mul_pd(dh, dh);
  // atan(d) - dh: the series to d^7 (the next term is below 2^-72 of d) and the quotient's tail.
  __m128d series = _mm_sub_pd(_mm_set1_pd(1.0 / 5.0), _mm_mul_pd(d2, _mm_set1_pd(1.0 / 7.0)));
  series = _mm_add_pd(_mm_set1_pd(-1.0 / 3.0), _mm_mul_pd(d2, series));
  const __m128d tail =
      _mm_add_pd(_mm_mul_pd(_mm_mul_pd(dh, d2), series), _mm_mul_pd(remainder, reciprocal));

  // The angle is base + a or base - a: base 0, pi/2 when steep, pi when i < 0 and not steep.
  const __m128d steep = lane_masks<Half>(o.steep), neg_i = lane_masks<Half>(o.neg_i);
  const __m128d sign = _mm_and_pd(_mm_xor_pd(steep, neg_i), _mm_set1_pd(-0.0));
  const __m128d base_hi = _mm_or_pd(_mm_and_pd(steep, _mm_set1_pd(kHalfPiHi)),
                                    _mm_andnot_pd(steep, _mm_and_pd(neg_i, _mm_set1_pd(kPiHi))));
  const __m128d base_lo = _mm_or_pd(_mm_and_pd(steep, _mm_set1_pd(kHalfPiLo)),
                                    _mm_andnot_pd(steep, _mm_and_pd(neg_i, _mm_set1_pd(kPiLo))));
  const __m128d step0 = _mm_loadu_pd(&detail::kAtanSteps[static_cast<uint32_t>(k[2 * Half])].hi);
  const __m128d step1 =
      _mm_loadu_pd(&detail::kAtanSteps[static_cast<uint32_t>(k[2 * Half + 1])].hi);
  const __m128d step_hi = _mm_unpacklo_pd(step0, step1), step_lo = _mm_unpackhi_pd(step0, step1);

  __m128d s1, e1, s2, e2;
  two_sum(base_hi, _mm_xor_pd(step_hi, sign), s1, e1);
  two_sum(s1, _mm_xor_pd(dh, sign), s2, e2);
  const __m128d lo = _mm_add_pd(_mm_add_pd(_mm_add_pd(e1, e2), base_lo),
                                _mm_xor_pd(_mm_add_pd(step_lo, tail), sign));
  const __m128d r = _mm_add_pd(s2, lo);
  const __m128d beyond = _mm_add_pd(_mm_sub_pd(s2, r), lo);  // angle - r, to about 2^-70

  // beyond in units in the last place of r (every angle here is below 4 and 0 or normal).
  const __m128i bits = _mm_castpd_si128(r);
  const __m128i exponent = _mm_srli_epi64(bits, 52);
  const __m128d per_unit = _mm_castsi128_pd(
      _mm_slli_epi64(_mm_sub_epi64(_mm_set1_epi64x(kInverseUnitExponent), exponent), 52));
  const __m128d from_midpoint =
      abs_pd(_mm_sub_pd(abs_pd(_mm_mul_pd(beyond, per_unit)), _mm_set1_pd(0.5)));
  __m128d unsure = _mm_cmplt_pd(from_midpoint, _mm_set1_pd(kMidpointMargin));
  // At a power of two (and at 0) the doubles below are closer: left to the library as well.
  const __m128i mantissa = _mm_and_si128(bits, _mm_set1_epi64x(kMantissaBits));
  const __m128i zero32 = _mm_cmpeq_epi32(mantissa, _mm_setzero_si128());
  const __m128i zero64 = _mm_and_si128(zero32, _mm_shuffle_epi32(zero32, _MM_SHUFFLE(2, 3, 0, 1)));
  unsure = _mm_or_pd(unsure, _mm_castsi128_pd(zero64));
  ambiguous = _mm_movemask_pd(unsure);
  const __m128d neg_q = lane_masks<Half>(o.neg_q);
  return _mm_xor_pd(r, _mm_and_pd(neg_q, _mm_set1_pd(-0.0)));
}

// The wanted angles in *out (and perhaps some others) and the marks of the samples; pairs of
// samples none of which is wanted are passed over.
Marks angles_sse2(std::span<const int16_t, 16> iq, unsigned wanted, double (&out)[8]) {
  Marks marks;
  for (int group = 0; group < 2; ++group) {
    const unsigned pairs = wanted >> (4 * group);
    if ((pairs & 0xF) == 0) continue;
    const Octants o =
        octants_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(iq.data() + 8 * group)));
    alignas(16) int32_t k[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(k), o.k);
    int first = 0, second = 0;
    if (pairs & 0x3) _mm_storeu_pd(out + 4 * group, two_angles<0>(o, k, first));
    if (pairs & 0xC) _mm_storeu_pd(out + 4 * group + 2, two_angles<1>(o, k, second));
    marks.ambiguous |= static_cast<unsigned>(first | second << 2) << (4 * group);
    marks.negative_axis |= static_cast<unsigned>(o.negative_axis) << (4 * group);
  }
  return marks;
}

#endif

#ifdef SND_SAMPLE_ATAN2_AVX2

// The same in AVX2 with FMA: eight samples at once, four angles at a time, the remainder of the
// quotient in one fused step.
#define SND_AVX2 __attribute__((target("avx2,fma")))

SND_AVX2 __m256d abs_pd4(__m256d x) {
  return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
}

SND_AVX2 __m256d masks4(__m128i m) {
  return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(m));
}

SND_AVX2 void two_sum4(__m256d a, __m256d b, __m256d& s, __m256d& e) {
  s = _mm256_add_pd(a, b);
  const __m256d b_part = _mm256_sub_pd(s, a);
  e = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, b_part)), _mm256_sub_pd(b, b_part));
}

// Four angles from the int32 lanes of their octants; their unsure bits in *ambiguous.
SND_AVX2 __m256d four_angles(__m128i num_i, __m128i den_i, __m128i k_i, const int32_t* k,
                             __m128i steep_i, __m128i neg_i_i, __m128i neg_q_i, int& ambiguous) {
  const __m256d num = _mm256_cvtepi32_pd(num_i), den = _mm256_cvtepi32_pd(den_i);
  const __m256d kd = _mm256_cvtepi32_pd(k_i);
  const __m256d c256 = _mm256_set1_pd(256.0);
  const __m256d n = _mm256_fnmadd_pd(kd, den, _mm256_mul_pd(c256, num));
  const __m256d dd = _mm256_fmadd_pd(kd, num, _mm256_mul_pd(c256, den));
  const __m256d reciprocal = _mm256_div_pd(_mm256_set1_pd(1.0), dd);
  const __m256d dh = _mm256_mul_pd(n, reciprocal);
  const __m256d remainder = _mm256_fnmadd_pd(dh, dd, n);  // exact
  const __m256d d2 = _mm256_mul_pd(dh, dh);
  __m256d series = _mm256_fnmadd_pd(d2, _mm256_set1_pd(1.0 / 7.0), _mm256_set1_pd(1.0 / 5.0));
  series = _mm256_fmadd_pd(d2, series, _mm256_set1_pd(-1.0 / 3.0));
  const __m256d tail =
      _mm256_fmadd_pd(_mm256_mul_pd(dh, d2), series, _mm256_mul_pd(remainder, reciprocal));

  const __m256d steep = masks4(steep_i), neg_i = masks4(neg_i_i);
  const __m256d sign = _mm256_and_pd(_mm256_xor_pd(steep, neg_i), _mm256_set1_pd(-0.0));
  const __m256d base_hi =
      _mm256_or_pd(_mm256_and_pd(steep, _mm256_set1_pd(kHalfPiHi)),
                   _mm256_andnot_pd(steep, _mm256_and_pd(neg_i, _mm256_set1_pd(kPiHi))));
  const __m256d base_lo =
      _mm256_or_pd(_mm256_and_pd(steep, _mm256_set1_pd(kHalfPiLo)),
                   _mm256_andnot_pd(steep, _mm256_and_pd(neg_i, _mm256_set1_pd(kPiLo))));
  // The steps by four loads of their (hi, lo) pairs, quicker than gathers on many processors.
  const auto step = [&](int lane) {
    return _mm_loadu_pd(&detail::kAtanSteps[static_cast<uint32_t>(k[lane])].hi);
  };
  const __m256d steps02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(step(0)), step(2), 1);
  const __m256d steps13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(step(1)), step(3), 1);
  const __m256d step_hi = _mm256_unpacklo_pd(steps02, steps13);
  const __m256d step_lo = _mm256_unpackhi_pd(steps02, steps13);

  __m256d s1, e1, s2, e2;
  two_sum4(base_hi, _mm256_xor_pd(step_hi, sign), s1, e1);
  two_sum4(s1, _mm256_xor_pd(dh, sign), s2, e2);
  const __m256d lo = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(e1, e2), base_lo),
                                   _mm256_xor_pd(_mm256_add_pd(step_lo, tail), sign));
  const __m256d r = _mm256_add_pd(s2, lo);
  const __m256d beyond = _mm256_add_pd(_mm256_sub_pd(s2, r), lo);

  const __m256i bits = _mm256_castpd_si256(r);
  const __m256i exponent = _mm256_srli_epi64(bits, 52);
  const __m256d per_unit = _mm256_castsi256_pd(
      _mm256_slli_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(kInverseUnitExponent), exponent), 52));
  const __m256d from_midpoint =
      abs_pd4(_mm256_sub_pd(abs_pd4(_mm256_mul_pd(beyond, per_unit)), _mm256_set1_pd(0.5)));
  const __m256d unsure = _mm256_or_pd(
      _mm256_cmp_pd(from_midpoint, _mm256_set1_pd(kMidpointMargin), _CMP_LT_OQ),
      _mm256_castsi256_pd(_mm256_cmpeq_epi64(
          _mm256_and_si256(bits, _mm256_set1_epi64x(kMantissaBits)), _mm256_setzero_si256())));
  ambiguous = _mm256_movemask_pd(unsure);
  return _mm256_xor_pd(r, _mm256_and_pd(masks4(neg_q_i), _mm256_set1_pd(-0.0)));
}

// The same, four samples at a time.
SND_AVX2 Marks angles_avx2(std::span<const int16_t, 16> iq, unsigned wanted, double (&out)[8]) {
  const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(iq.data()));
  const __m256i i = _mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16);
  const __m256i q = _mm256_srai_epi32(words, 16);
  const __m256i neg_i = _mm256_srai_epi32(i, 31), neg_q = _mm256_srai_epi32(q, 31);
  const __m256i ax = _mm256_abs_epi32(i), ay = _mm256_abs_epi32(q);
  const __m256i diff = _mm256_sub_epi32(ax, ay);
  const __m256i steep = _mm256_srai_epi32(diff, 31);
  const __m256i num = _mm256_add_epi32(ay, _mm256_and_si256(diff, steep));
  __m256i den = _mm256_sub_epi32(ax, _mm256_and_si256(diff, steep));
  den = _mm256_sub_epi32(den, _mm256_cmpeq_epi32(den, _mm256_setzero_si256()));
  const __m256 ratio = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(num), _mm256_set1_ps(256.0f)),
                                     _mm256_cvtepi32_ps(den));
  const __m256i k = _mm256_cvttps_epi32(_mm256_add_ps(ratio, _mm256_set1_ps(0.5f)));
  alignas(32) int32_t ks[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(ks), k);
  int first = 0, second = 0;
  if (wanted & 0x0F)
    _mm256_storeu_pd(
        out, four_angles(_mm256_castsi256_si128(num), _mm256_castsi256_si128(den),
                         _mm256_castsi256_si128(k), ks, _mm256_castsi256_si128(steep),
                         _mm256_castsi256_si128(neg_i), _mm256_castsi256_si128(neg_q), first));
  if (wanted & 0xF0)
    _mm256_storeu_pd(
        out + 4, four_angles(_mm256_extracti128_si256(num, 1), _mm256_extracti128_si256(den, 1),
                             _mm256_extracti128_si256(k, 1), ks + 4,
                             _mm256_extracti128_si256(steep, 1), _mm256_extracti128_si256(neg_i, 1),
                             _mm256_extracti128_si256(neg_q, 1), second));
  const __m256i on_axis = _mm256_and_si256(_mm256_cmpeq_epi32(q, _mm256_setzero_si256()), neg_i);
  return {static_cast<unsigned>(first | second << 4),
          static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(on_axis)))};
}

#undef SND_AVX2

#endif

// The eight angles by a kernel, the library asked where the kernel is unsure.
unsigned angles_by(detail::Atan2Kernel kernel, std::span<const int16_t, 16> iq, unsigned wanted,
                   double (&out)[8]) {
  Marks marks{0xFF, 0};
  switch (kernel) {
#ifdef __SSE2__
    case detail::Atan2Kernel::Sse2:
      marks = angles_sse2(iq, wanted, out);
      break;
#endif
#ifdef SND_SAMPLE_ATAN2_AVX2
    case detail::Atan2Kernel::Avx2:
      marks = angles_avx2(iq, wanted, out);
      break;
#endif
    default:
      for (int j = 0; j < 8; ++j)
        marks.negative_axis |= static_cast<unsigned>(iq[2 * j + 1] == 0 && iq[2 * j] < 0) << j;
      break;
  }
  for (unsigned left = marks.ambiguous & wanted; left != 0; left &= left - 1) {
    const int j = std::countr_zero(left);
    out[j] = library_atan2(iq, j);
  }
  for (unsigned unwanted = ~wanted & 0xFFu; unwanted != 0; unwanted &= unwanted - 1)
    out[std::countr_zero(unwanted)] = 0.0;
  return marks.negative_axis & wanted;
}

detail::Atan2Kernel best_kernel() {
#ifdef SND_SAMPLE_ATAN2_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return detail::Atan2Kernel::Avx2;
#endif
#ifdef __SSE2__
  return detail::Atan2Kernel::Sse2;
#else
  return detail::Atan2Kernel::Library;
#endif
}

}  // namespace

namespace detail {

std::vector<Atan2Kernel> usable_atan2_kernels() {
  std::vector<Atan2Kernel> kernels{Atan2Kernel::Library};
#ifdef __SSE2__
  kernels.push_back(Atan2Kernel::Sse2);
#endif
  if (best_kernel() == Atan2Kernel::Avx2) kernels.push_back(Atan2Kernel::Avx2);
  return kernels;
}

unsigned sample_atan2s_by(Atan2Kernel kernel, std::span<const int16_t, 16> iq, unsigned wanted,
                          double (&out)[8]) {
  return angles_by(kernel, iq, wanted, out);
}

}  // namespace detail

unsigned sample_atan2s(std::span<const int16_t, 16> iq, unsigned wanted, double (&out)[8]) {
  static const detail::Atan2Kernel kernel = best_kernel();
  return angles_by(kernel, iq, wanted, out);
}

}  // namespace snd
