// Prints a sounding's site and the number of its pulse sets, read with the installed library.
#include <cstdio>

#include "sounding.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) return 1;
  snd::Sct sct;
  if (!snd::read_sct(f, sct)) return 1;
  std::printf("%s %d\n", sct.site_code.c_str(), snd::count_chain(f, snd::kSctSize));
  std::fclose(f);
  return 0;
}
