// The file list of the data directory, the moves of the current file through it, and the skip
// list of file extensions the loader passes over.
#include <algorithm>
#include <array>

#include "viewer.h"

namespace nr {

namespace {
std::vector<std::string> the_list;
std::array<std::string, kSkipEntries> the_skip_list{"IRG", "PRG", "BPG", "ILG", "XXX",
                                                    "XXX", "XXX", "XXX", "XXX", "XXX"};

// Makes entry `index` (1-based, within the list) the current file.
int16_t make_current(int index) {
  CurrentFile& cf = current_file();
  cf.current_index = static_cast<int16_t>(index);
  cf.current_name = the_list[static_cast<std::size_t>(index - 1)];
  return EV_DRAW;
}
}  // namespace

std::vector<std::string>& file_list() {
  return the_list;
}

int16_t file_count() {
  return static_cast<int16_t>(std::min<std::size_t>(the_list.size(), kMaxFiles));
}

int16_t next_file(int16_t step) {
  const int count = file_count();
  if (count == 0) return EV_DRAW;
  int index = current_file().current_index + step;
  if (index > count || index < 1) index = 1;
  return make_current(index);
}

int16_t previous_file(int16_t step) {
  const int count = file_count();
  if (count == 0) return EV_DRAW;
  int index = current_file().current_index - step;
  if (index <= 0 || index > count) index = count;
  return make_current(index);
}

std::array<std::string, kSkipEntries>& skip_list() {
  return the_skip_list;
}

bool on_skip_list(const std::string& path) {
  const std::string tail = path.size() > 3 ? path.substr(path.size() - 3) : path;
  std::array<const char*, kSkipEntries + 1> keywords{};
  for (std::size_t i = 0; i < kSkipEntries; ++i) keywords[i] = the_skip_list[i].c_str();
  return snd::matchkw_underscore(keywords.data(), tail.c_str()) >= 0;
}

}  // namespace nr
