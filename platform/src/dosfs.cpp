// DOS file services on Linux: directory search with attribute mask and DOS wildcards (sorted by
// name, case-insensitive match), current directory, free space and the Ctrl-Break flag.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "context.h"
#include "platform/dos.h"

namespace dos {

namespace {

constexpr unsigned kErrPathNotFound = 3;
constexpr unsigned kErrNoMoreFiles = 18;

bool same_char(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// '*' any run of characters, '?' any one character, others without regard to case.
bool wild_match(const char* p, const char* n) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && same_char(*p, *n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// DOS semantics: "*.*" is every name, and "NAME.*" also matches "NAME" without an extension.
bool dos_match(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (wild_match(pattern.c_str(), name.c_str())) return true;
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return wild_match(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

}  // namespace

unsigned findfirst(const char* pattern, unsigned attrib, FindData* found) {
  if (!found) return kErrNoMoreFiles;
  found->pending.clear();
  found->next = 0;
  const std::string full = pattern ? pattern : "";
  const size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? "." : full.substr(0, slash + 1);
  const std::string wild = slash == std::string::npos ? full : full.substr(slash + 1);
  if (wild.empty()) return kErrNoMoreFiles;
  DIR* d = opendir(dir.c_str());
  if (!d) return kErrPathNotFound;
  const unsigned exclusive = kAttrHidden | kAttrSystem | kAttrSubdir;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!dos_match(wild, name)) continue;
    const std::string path = (dir.back() == '/' ? dir : dir + "/") + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;
    FindData f;
    f.name = name;
    if (S_ISDIR(st.st_mode))
      f.attrib = kAttrSubdir;
    else if (S_ISREG(st.st_mode))
      f.attrib = kAttrArchive;
    else
      f.attrib = kAttrSystem;
    if (name[0] == '.') f.attrib |= kAttrHidden;
    if (access(path.c_str(), W_OK) != 0) f.attrib |= kAttrReadOnly;
    if ((f.attrib & exclusive & ~attrib) != 0) continue;
    f.size = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
    f.mtime = int64_t(st.st_mtime);
    found->pending.push_back(std::move(f));
  }
  closedir(d);
  std::sort(found->pending.begin(), found->pending.end(), [](const FindData& a, const FindData& b) {
    const int c = strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return findnext(found);
}

unsigned findnext(FindData* found) {
  if (!found || found->next >= found->pending.size()) return kErrNoMoreFiles;
  const FindData& f = found->pending[found->next++];
  found->name = f.name;
  found->attrib = f.attrib;
  found->size = f.size;
  found->mtime = f.mtime;
  return 0;
}

std::string getcwd() {
  std::string buf(4096, '\0');
  if (!::getcwd(buf.data(), buf.size())) return ".";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

int chdir(const char* path) {
  return path && ::chdir(path) == 0 ? 0 : -1;
}

int64_t free_bytes(const char* dir) {
  struct statvfs v {};
  if (!dir || statvfs(*dir ? dir : ".", &v) != 0) return -1;
  return int64_t(v.f_bavail) * int64_t(v.f_frsize);
}

int breakcheck(int on) {
  int& flag = platform::context::current().break_check;
  const int old = flag;
  flag = on ? 1 : 0;
  return old;
}

}  // namespace dos
