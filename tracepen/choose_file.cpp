// The data-file choice in text mode: directory question, then the keyboard file picker.
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/gfx.h"
#include "screens.h"
#include "sndgio.h"

namespace tracepen {

namespace {

constexpr int16_t kNoticeColour = 12;  // light red, as the program's warnings

// Window 1 over the whole screen and window 2 at the given rows.
void open_choice_windows(int16_t rows, int16_t top2, int16_t bottom2) {
  snd::winspec whole{1, 1, rows, 80, 5, 7, 0, ""};
  snd::winspec inner{top2, 10, bottom2, 70, 5, 7, 0, ""};
  snd::wcloseall();
  snd::wopen(1, &whole);
  snd::wopen(2, &inner);
}

}  // namespace

std::optional<std::string> choose_data_file(ChoiceStart& start) {
  if (start.file) {
    const std::string path = start.directory + *start.file;
    start.file.reset();
    return path;
  }
  const int16_t rows = gfx::setvideomoderows(gfx::kTextC80, gfx::kMaxTextRows);
  std::string notice;  // why the last answer was not taken
  bool answered = std::exchange(start.at_directory, false);
  for (;;) {
    std::string directory = start.directory;
    if (!answered) {
      open_choice_windows(rows, 5, 7);
      if (!notice.empty()) {
        snd::wselect(1);
        gfx::settextposition(9, 10);
        const int16_t kept = gfx::settextcolor(kNoticeColour);
        snd::wprintf("%s", notice.c_str());
        gfx::settextcolor(kept);
        snd::wselect(2);
      }
      snd::wprintf(" Data directory ? > ");
      const char* env = std::getenv("DATADIR");
      const std::string offered = !start.directory.empty() ? start.directory
                                  : env != nullptr         ? env
                                                           : "./";
      const char* answer = snd::lineinput(offered.c_str());
      if (answer == nullptr) return std::nullopt;
      directory = answer;
      if (directory.empty() || directory.back() != '/') directory += '/';
    }
    answered = false;
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
      notice = "No such directory: " + directory.substr(0, directory.size() - 1);
      continue;
    }
    notice.clear();

    open_choice_windows(rows, 7, static_cast<int16_t>(rows - 6));
    const std::string pattern = directory + "*" + ".*";
    const char* name = snd::pickfile_keys(pattern.c_str());
    if (name == nullptr) continue;
    return directory + name;
  }
}

}  // namespace tracepen
