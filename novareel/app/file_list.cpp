// The data-directory prompt and the file list: the directory's ordinary files, picked with the
// shared keyboard-and-mouse picker, whose view state is kept between visits of the list.
#include <cstdlib>
#include <string>

#include "app.h"
#include "dos.h"
#include "gfx.h"
#include "input.h"
#include "sndgio.h"

namespace nr {

namespace {

bool directory_read = false;  // DATADIR is read at the first prompt only
snd::PickerView list_view;

void build_file_list(const std::string& pattern) {
  std::vector<std::string>& names = file_list();
  names.clear();
  list_view = {};  // no page of the new list is on the screen yet
  constexpr unsigned kAllowed = dos::kAttrReadOnly | dos::kAttrArchive;
  constexpr unsigned kRefused = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrSubdir;
  dos::FindData found;
  for (unsigned rc = dos::findfirst(pattern.c_str(), kAllowed, &found);
       rc == 0 && names.size() < kMaxFiles; rc = dos::findnext(&found)) {
    if ((found.attrib & kRefused) == 0) names.push_back(found.name);
  }
}

}  // namespace

int16_t choose_directory() {
  CurrentFile& cf = current_file();
  if (!directory_read) {
    const char* env = std::getenv("DATADIR");
    cf.data_dir = env != nullptr ? env : "./";
    directory_read = true;
  }
  const ScreenInfo& s = screen_info();
  snd::hide_pointer();
  snd::wcloseall();
  gfx::clearscreen(gfx::kClearScreen);
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kDirWindow, &s.windows[kDirWindow]);
  file_list().clear();

  snd::wselect(kDirWindow);
  snd::wclear(kDirWindow);
  snd::wprintf(" Data directory ? > ");
  const char* answer = snd::lineinput(cf.data_dir.c_str());
  // The pointer hidden above is shown again, so that the file list's own hide and show leave it
  // visible.
  snd::show_pointer();
  if (answer == nullptr) return EV_QUIT;
  cf.data_dir = answer;
  if (cf.data_dir.empty() || cf.data_dir.back() != '/') cf.data_dir += '/';
  build_file_list(cf.data_dir + "*.*");
  return EV_FILE_LIST;
}

int16_t select_file() {
  const ScreenInfo& s = screen_info();
  CurrentFile& cf = current_file();
  snd::hide_pointer();
  snd::wcloseall();
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kFileWindow, &s.windows[kFileWindow]);
  snd::wselect(kFileWindow);
  cf.current_name.clear();
  snd::wclear(kFileWindow);
  const int n = snd::pickentry(file_list(), list_view);
  snd::show_pointer();
  if (n == 0) {
    cf.current_index = 0;
    return EV_CHOOSE_DIR;
  }
  cf.current_name = file_list()[std::size_t(n - 1)];
  cf.current_index = int16_t(n);
  cf.loaded_index = 0;
  return EV_REDRAW_ALL;
}

}  // namespace nr
