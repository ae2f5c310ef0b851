// snddump: prints a sounding file's header, chain and problems, or its echoes as CSV.
#include <string>
#include <vector>

#include "dump.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return snddump::run(args, stdin, stdout, stderr);
}
