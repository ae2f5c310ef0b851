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

void build_file_list(ViewerContext& ctx, const std::string& pattern) {
  std::vector<std::string>& names = ctx.file_list;
  names.clear();
  ctx.files_found = 0;
  ctx.list_view = {};  // no page of the new list is on the screen yet
  constexpr unsigned kAllowed = dos::kAttrReadOnly | dos::kAttrArchive;
  constexpr unsigned kRefused = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrSubdir;
  dos::FindData found;
  for (unsigned rc = dos::findfirst(pattern.c_str(), kAllowed, &found); rc == 0;
       rc = dos::findnext(&found)) {
    if ((found.attrib & kRefused) != 0) continue;
    ++ctx.files_found;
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

int16_t start_at(ViewerContext& ctx, const std::string& directory,
                 const std::optional<std::string>& file) {
  CurrentFile& cf = ctx.current_file;
  cf.data_dir = directory;
  if (cf.data_dir.empty() || cf.data_dir.back() != '/') cf.data_dir += '/';
  ctx.directory_read = true;
  build_file_list(ctx, cf.data_dir + "*.*");
  if (!file) return EV_FILE_LIST;
  const std::vector<std::string>& names = ctx.file_list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != *file) continue;
    cf.current_name = names[i];
    cf.current_index = static_cast<int16_t>(i + 1);
    cf.loaded_index = 0;
    return EV_REDRAW_ALL;
  }
  return EV_FILE_LIST;  // not an ordinary file of the list (hidden, say): the list to choose from
}

int16_t choose_directory(ViewerContext& ctx) {
  CurrentFile& cf = ctx.current_file;
  if (!ctx.directory_read) {
    const char* env = std::getenv("DATADIR");
    cf.data_dir = env != nullptr ? env : "./";
    ctx.directory_read = true;
  }
  const ScreenInfo& s = ctx.screen;
  snd::hide_pointer();
  snd::wcloseall();
  gfx::clearscreen(gfx::kClearScreen);
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kDirWindow, &s.windows[kDirWindow]);
  ctx.file_list.clear();
  if (!ctx.notice.empty()) show_message(ctx, std::exchange(ctx.notice, std::string()).c_str(), 12);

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
    ctx.notice = std::string("No such directory: ") + answer;
    return EV_CHOOSE_DIR;
  }
  build_file_list(ctx, cf.data_dir + "*.*");
  return EV_FILE_LIST;
}

int16_t select_file(ViewerContext& ctx) {
  const ScreenInfo& s = ctx.screen;
  CurrentFile& cf = ctx.current_file;
  snd::hide_pointer();
  snd::wcloseall();
  snd::wopen(kMessageWindow, &s.windows[kMessageWindow]);
  snd::wopen(kFileWindow, &s.windows[kFileWindow]);
  snd::wselect(kFileWindow);
  if (ctx.files_found > ctx.file_list.size()) {
    const std::string text = "The list holds the first " + with_commas(ctx.file_list.size()) +
                             " of the directory's " + with_commas(ctx.files_found) + " files.";
    show_message(ctx, text.c_str(), 14);
  }
  cf.current_name.clear();
  snd::wclear(kFileWindow);
  const int n = snd::pickentry(ctx.file_list, ctx.list_view);
  snd::show_pointer();
  if (n == 0) {
    cf.current_index = 0;
    return EV_CHOOSE_DIR;
  }
  cf.current_name = ctx.file_list[std::size_t(n - 1)];
  cf.current_index = int16_t(n);
  cf.loaded_index = 0;
  return EV_REDRAW_ALL;
}

}  // namespace nr
