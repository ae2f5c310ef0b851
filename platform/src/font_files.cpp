// Directory search for font files by DOS wildcard patterns.
#include "font_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fonts {
namespace {

bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  // Iterative glob match with backtracking to the last '*'.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same_letter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> find_font_files(const std::string& pattern) {
  namespace fs = std::filesystem;
  const size_t slash = pattern.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<std::string> found;
  if (name.empty()) return found;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::string leaf = it->path().filename().string();
    if (dos_wildcard_match(name, leaf)) found.push_back(leaf);
  }
  std::sort(found.begin(), found.end());
  for (auto& leaf : found) leaf = (slash == std::string::npos ? std::string() : dir) + leaf;
  return found;
}

}  // namespace fonts
