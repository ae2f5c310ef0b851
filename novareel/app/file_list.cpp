// The data-directory prompt and the file list: the directory's ordinary files, picked with the
// shared keyboard-and-mouse picker, whose view state is kept between visits of the list.
#include <cstdlib>
#include <string>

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
  ctx.list_view = {};  // no page of the new list is on the screen yet
  constexpr unsigned kAllowed = dos::kAttrReadOnly | dos::kAttrArchive;
  constexpr unsigned kRefused = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrSubdir;
  dos::FindData found;
  for (unsigned rc = dos::findfirst(pattern.c_str(), kAllowed, &found);
       rc == 0 && names.size() < kMaxFiles; rc = dos::findnext(&found)) {
    if ((found.attrib & kRefused) == 0) names.push_back(found.name);
  }
}

}  // namespace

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
