// The data-directory prompt and the file list: the directory's ordinary files, picked with the
// shared keyboard-and-mouse picker, whose view state is kept between visits of the list.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "app.h"
#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace {

bool directory_read = false;  // DATADIR is read at the first prompt only
snd::PickerView list_view;
std::size_t files_found = 0;  // ordinary files of the directory, listed or not
std::string notice;           // shown by the next directory prompt

void build_file_list(const std::string& pattern) {
  std::vector<std::string>& names = file_list();
  names.clear();
  files_found = 0;
  list_view = {};  // no page of the new list is on the screen yet
  constexpr unsigned kAllowed = dos::kAttrReadOnly | dos::kAttrArchive;
  constexpr unsigned kRefused = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrSubdir;
  dos::FindData found;
  for (unsigned rc = dos::findfirst(pattern.c_str(), kAllowed, &found); rc == 0;
       rc = dos::findnext(&found)) {
    if ((found.attrib & kRefused) != 0) continue;
    ++files_found;
    if (names.size() < kMaxFiles) names.push_back(found.name);
  }
}

std::string with_commas(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

int16_t start_at(const std::string& directory, const std::optional<std::string>& file) {
  CurrentFile& cf = current_file();
  cf.data_dir = directory;
  if (cf.data_dir.empty() || cf.data_dir.back() != '/') cf.data_dir += '/';
  directory_read = true;
  build_file_list(cf.data_dir + "*.*");
  if (!file) return EV_FILE_LIST;
  const std::vector<std::string>& names = file_list();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != *file) continue;
    cf.current_name = names[i];
    cf.current_index = static_cast<int16_t>(i + 1);
    cf.loaded_index = 0;
    return EV_REDRAW_ALL;
  }
  return EV_FILE_LIST;  // not an ordinary file of the list (hidden, say): the list to choose from
}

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
  if (!notice.empty()) show_message(std::exchange(notice, std::string()).c_str(), 12);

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
  // A directory that is not there is said so and asked for again, not shown as an empty list.
  if (!is_directory(cf.data_dir)) {
    notice = std::string("No such directory: ") + answer;
    return EV_CHOOSE_DIR;
  }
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
  if (files_found > file_list().size()) {
    const std::string text = "The list holds the first " + with_commas(file_list().size()) +
                             " of the directory's " + with_commas(files_found) + " files.";
    show_message(text.c_str(), 14);
  }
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
