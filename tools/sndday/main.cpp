// sndday: a day (or any span) of soundings at a glance.
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "render.h"
#include "run.h"

namespace {

// novareel's ionogram of a sounding as RGB rows, or nothing when novareel passes it over.
std::vector<uint8_t> ionogram_rgb(const std::string& path) {
  const nr::RenderResult r = nr::render_sounding(path, nr::RenderKind::Ionogram);
  const nr::RenderedPicture* pic = r.picture(nr::RenderKind::Ionogram);
  if (pic == nullptr) return {};
  std::vector<uint8_t> rgb;
  rgb.reserve(pic->pixels.size() * 3);
  for (uint8_t index : pic->pixels) {
    const uint32_t c = pic->rgb(index & 15);
    rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto o = sndday::parse_options(args, error);
  if (!o) {
    std::fprintf(stderr, "sndday: %s\n%s\n", error.c_str(),
                 "usage: sndday [options] FILE|DIR...  (sndday --help tells more)");
    return 2;
  }
  if (o->help) {
    std::puts(sndday::kHelp);
    return 0;
  }
  if (o->version) {
    std::printf("sndday %s\n", SND_SUITE_VERSION);
    return 0;
  }
  const sndday::IonogramRenderer render = ionogram_rgb;
  return o->watch ? sndday::run_watch(*o, render, stdout, stderr)
                  : sndday::run_batch(*o, render, stdout, stderr);
}
