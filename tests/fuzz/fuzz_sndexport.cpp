// libFuzzer target: sndexport's export of one file, in-process: the input as a sounding file
// drawn by a worker's renderer as the ionogram and the map, and both pictures encoded (tEXt
// chunks from the sounding's header included) and written to /dev/null, as a worker writes them
// to their temporaries.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "draw.h"
#include "fuzz_harness.h"

namespace {

struct Worker {
  fuzzing::InputFile input{"FUZZ.SND"};
  nr::SoundingRenderer renderer;
  int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

  Worker() {
    std::string error;
    if (!sndexport::check_viewer_setup(renderer, error)) {
      std::fprintf(stderr, "fuzz_sndexport: %s\n", error.c_str());
      std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Worker w;
  w.input.write(data, size);
  sndexport::PictureFiles files;
  files.ionogram = ::dup(w.sink);
  files.map = ::dup(w.sink);
  files.names = {"/dev/null/FUZZ.SND.png", "/dev/null/FUZZ.SND-map.png"};
  sndexport::draw_sounding(w.renderer, {w.input.dir(), "FUZZ.SND"}, files);
  ::close(files.ionogram);
  ::close(files.map);
  return 0;
}
