// Writes one small sounding file for the terminal test: pulsview_sample PATH.
#include <cstdio>

#include "fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pulsview_sample PATH\n");
    return 2;
  }
  pvtest::Sounding snd;
  snd.add_set(25000, 3);
  snd.add_set(26000, 2);
  snd.write(argv[1]);
  return 0;
}
