// inotify on one folder, its events decoded from the queue's records.
#include "folder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sndexport {

namespace {

// IN_MODIFY too, so that a file rewritten while its export runs supersedes it at once.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY;
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::add_watch() {
  watch_ = ::inotify_add_watch(fd_, dir_.c_str(),
                               kFileEvents | kFolderEvents | IN_ONLYDIR | IN_EXCL_UNLINK);
  return watch_ >= 0;
}

bool FolderWatch::open(const std::string& dir, std::string& error) {
  dir_ = dir;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0 || !add_watch()) {
    error = "cannot watch " + dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

FolderWatch::Events FolderWatch::read() {
  Events out;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      inotify_event ev;
      std::memcpy(&ev, buffer + at, sizeof ev);
      const char* name = buffer + at + sizeof(inotify_event);
      at += ssize_t(sizeof(inotify_event) + ev.len);
      if (ev.mask & IN_Q_OVERFLOW) {
        out.overflow = true;
        continue;
      }
      if (ev.wd != watch_ || watch_ < 0) continue;  // a watch given up before
      if (ev.mask & (kFolderEvents | IN_IGNORED)) {
        // A folder moved away is still watched where it went: that is not the folder named.
        ::inotify_rm_watch(fd_, watch_);
        watch_ = -1;
        out.gone = true;
        continue;
      }
      if (ev.len == 0 || (ev.mask & IN_ISDIR)) continue;
      out.names.emplace_back(name);
    }
  }
  return out;
}

bool FolderWatch::watch_again() {
  struct stat st {};
  if (::stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return add_watch();
}

}  // namespace sndexport
