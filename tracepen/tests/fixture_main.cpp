// Writes a test sounding: fixture PATH [SETS [ECHOES]].
#include <cstdlib>

#include "fixture.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  tracepen_test::write_fixture(argv[1], argc > 2 ? std::atoi(argv[2]) : 40,
                               argc > 3 ? std::atoi(argv[3]) : 50);
  return 0;
}
