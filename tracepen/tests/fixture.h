// Test sounding files with known samples.
#pragma once

#include <string>

namespace tracepen_test {

// A sounding of `sets` pulse sets of `echoes` echoes, two receivers, four pulses per set.
// Receiver 0 traces a circle of radius 1500, receiver 1 one of radius 1000 (25 echoes a turn),
// so every plot mode has a trace that reaches across its area. Pulse set k has index k, base
// frequency 12345 + k (100 Hz units), tik 100000 + k, attenuations 10 and 20 dB.
void write_fixture(const std::string& path, int sets = 40, int echoes = 50);

}  // namespace tracepen_test
