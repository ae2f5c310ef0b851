// The data-file choice in text mode: directory question, then the keyboard file picker.
#include <cstdlib>

#include "platform/gfx.h"
#include "screens.h"
#include "sndgio.h"

namespace tracepen {

namespace {

// Window 1 over the whole screen and window 2 at the given rows.
void open_choice_windows(int16_t rows, int16_t top2, int16_t bottom2) {
  snd::winspec whole{1, 1, rows, 80, 5, 7, 0, ""};
  snd::winspec inner{top2, 10, bottom2, 70, 5, 7, 0, ""};
  snd::wcloseall();
  snd::wopen(1, &whole);
  snd::wopen(2, &inner);
}

}  // namespace

std::optional<std::string> choose_data_file() {
  const int16_t rows = gfx::setvideomoderows(gfx::kTextC80, gfx::kMaxTextRows);
  for (;;) {
    open_choice_windows(rows, 5, 7);
    snd::wprintf(" Data directory ? > ");
    const char* env = std::getenv("DATADIR");
    const char* answer = snd::lineinput(env != nullptr ? env : "./");
    if (answer == nullptr) return std::nullopt;
    std::string directory = answer;
    if (directory.empty() || directory.back() != '/') directory += '/';

    open_choice_windows(rows, 7, static_cast<int16_t>(rows - 6));
    const std::string pattern = directory + "*" + ".*";
    const char* name = snd::pickfile_keys(pattern.c_str());
    if (name == nullptr) continue;
    return directory + name;
  }
}

}  // namespace tracepen
