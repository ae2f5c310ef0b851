// Prints a sounding's site, its pulse sets and its echoes, read with the installed library.
#include <cstdio>

#include "sounding_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  snd::SoundingReader reader;
  if (reader.open(argv[1]) != snd::OpenStatus::Ok) return 1;
  long echoes = 0;
  for (auto ps = reader.next(); ps.ok(); ps = reader.next()) echoes += ps.echo_count;
  std::printf("%s %u %ld\n", reader.sct().site_code.c_str(), reader.pulse_set_count(), echoes);
  return 0;
}
