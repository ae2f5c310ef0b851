// atan2 of the eight I/Q samples of an echo record, bit for bit what std::atan2 gives for each,
// four samples at a time in AVX2 where the processor has it, else two at a time in SSE2.
//
// Each angle is found to about 2^-70 of itself in double-double arithmetic, from atan(k / 256)
// and the arctangent series of the small remainder; its nearest double is then what the C
// library gives, except where the angle lies so near the midpoint of two doubles that the
// library's own rounding may take the other one: there (about one sample in twelve) the library
// is asked. Over all 2^32 pairs of words the library's variants (with and without FMA) err only
// within 0.031 of a unit in the last place of a midpoint; the margin used is 0.04, and a test
// compares every pair with each kernel. Without SSE2 every angle is the library's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace snd {

// out[j] = std::atan2(iq[2j + 1], iq[2j]) for each bit j of wanted, 0 for the others. Returns
// the bits of the wanted samples on the negative I axis (q = 0, i < 0), where atan2 gives pi.
unsigned sample_atan2s(std::span<const int16_t, 16> iq, unsigned wanted, double (&out)[8]);

namespace detail {
// The kernels, for the tests: the library alone, SSE2, AVX2 with FMA.
enum class Atan2Kernel { Library, Sse2, Avx2 };
// Those this processor runs.
std::vector<Atan2Kernel> usable_atan2_kernels();
// sample_atan2s by one of them.
unsigned sample_atan2s_by(Atan2Kernel kernel, std::span<const int16_t, 16> iq, unsigned wanted,
                          double (&out)[8]);
}  // namespace detail

}  // namespace snd
