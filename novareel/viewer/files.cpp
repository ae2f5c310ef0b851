// The file list of the data directory, the moves of the current file through it, and the skip
// list of file extensions the loader passes over.
#include <algorithm>
#include <array>

#include "viewer.h"

namespace nr {

namespace {
// Makes entry `index` (1-based, within the list) the current file.
int16_t make_current(ViewerCore& v, int index) {
  CurrentFile& cf = v.current_file;
  cf.current_index = static_cast<int16_t>(index);
  cf.current_name = v.file_list[static_cast<std::size_t>(index - 1)];
  return EV_DRAW;
}
}  // namespace

int16_t file_count(const ViewerCore& v) {
  return static_cast<int16_t>(std::min<std::size_t>(v.file_list.size(), kMaxFiles));
}

int16_t next_file(ViewerCore& v, int16_t step) {
  const int count = file_count(v);
  if (count == 0) return EV_DRAW;
  int index = v.current_file.current_index + step;
  if (index > count || index < 1) index = 1;
  return make_current(v, index);
}

int16_t previous_file(ViewerCore& v, int16_t step) {
  const int count = file_count(v);
  if (count == 0) return EV_DRAW;
  int index = v.current_file.current_index - step;
  if (index <= 0 || index > count) index = count;
  return make_current(v, index);
}

bool on_skip_list(const SkipList& skip_list, const std::string& path) {
  const std::string tail = path.size() > 3 ? path.substr(path.size() - 3) : path;
  std::array<const char*, kSkipEntries + 1> keywords{};
  for (std::size_t i = 0; i < kSkipEntries; ++i) keywords[i] = skip_list[i].c_str();
  return snd::matchkw_underscore(keywords.data(), tail.c_str()) >= 0;
}

}  // namespace nr
